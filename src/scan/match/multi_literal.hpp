// Name matching in one pass over a search text. Every occurrence of every
// name is found at once, overlapping and nested ones too (ANN inside ANNE),
// and only those candidates go through the whole-word test and the
// upper-case check. Each name keeps its first accepted occurrence; the hits
// come out in list order, as ReferenceMatcher gives them.
//
// The engine is VectorscanMatcher, the literal-set matcher of the vectorscan
// library (caseless for a..z only, the fold of base/bytes.hpp); for long lists the scan takes the word set
// (scan/match/word_set.hpp) instead, as scan/match/fast_matcher.hpp chooses.
// PatternSet and CandidateSink are what any such engine needs around its
// finding.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/match/name_matcher.hpp"

namespace scan {

// The names that can be found, grouped by their text: the names as listed,
// folded by `fold` when there is one. An empty name, or one with a small
// letter (which no upper-cased text holds), is left out, and names with the
// same text share one pattern.
class PatternSet {
 public:
  explicit PatternSet(const std::vector<std::string>& names, const base::Fold* fold = nullptr);

  std::size_t size() const { return texts_.size(); }
  const std::string& text(std::size_t p) const { return texts_[p]; }
  // The names of pattern p, in list order.
  const std::uint32_t* names_begin(std::size_t p) const { return members_.data() + first_[p]; }
  const std::uint32_t* names_end(std::size_t p) const { return members_.data() + first_[p + 1]; }
  std::size_t name_count() const { return name_count_; }

 private:
  void place(const std::vector<std::string>& names);

  std::vector<std::string> texts_;
  std::vector<std::uint32_t> first_;    // per pattern, into members_; one more at the end
  std::vector<std::uint32_t> members_;  // name indices grouped by pattern
  std::size_t name_count_ = 0;
};

// What both engines share: the candidate test and the per-name bookkeeping.
class CandidateSink {
 public:
  explicit CandidateSink(const PatternSet& patterns, const base::Fold* fold = nullptr);
  void begin(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits);
  // Pattern p occurs at [start, start + length).
  void candidate(std::uint32_t p, std::size_t start, std::size_t length);
  // Puts the hits in list order (and keeps only the first with first_only).
  void finish();

 private:
  const PatternSet& patterns_;
  const base::Fold* fold_;
  std::vector<std::uint32_t> stamp_;  // per name: the search that found it
  std::vector<std::uint32_t> slot_;   // per name: its place in the hits
  std::uint32_t epoch_ = 0;
  std::string_view text_;
  bool case_check_ = false;
  bool first_only_ = false;
  std::vector<Hit>* hits_ = nullptr;
};

// Whether the compiled set is filled up with literals that no search text
// holds. The library scans a caseless set of 97 to some 222 literals two to
// three times slower than a smaller or a larger one (it picks another engine
// for it; bench/matcher_bench), so such a set is padded to 300 by default. The padding literals hold a NUL byte,
// which the line reader drops, and their ids lie past the patterns, so that
// even a match of one would be passed over.
enum class Padding {
  by_size,  // pad the sizes that scan slowly
  none,
  always,   // pad whatever the size (for the tests)
};

// FIRST mode is one pass over the whole message, which keeps the topmost
// line, the first name of the list on it and its first accepted occurrence.
class VectorscanMatcher : public NameMatcher {
 public:
  // `names` are the upper-cased names in list order. With a `fold`, they
  // are folded by it, and the text is folded into scratch space before it
  // is scanned (the library's caseless literals know a..z alone).
  explicit VectorscanMatcher(const std::vector<std::string>& names, Padding padding = Padding::by_size,
                             const base::Fold* fold = nullptr);
  ~VectorscanMatcher() override;
  VectorscanMatcher(const VectorscanMatcher&) = delete;
  VectorscanMatcher& operator=(const VectorscanMatcher&) = delete;
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  // Shares the compiled set; the scratch space is a clone of this one's.
  std::unique_ptr<NameMatcher> clone() const override;
  // Bytes held by the compiled set and the scratch space.
  std::size_t memory_size() const;

 private:
  struct Set;
  struct Engine;
  // With a `prototype`, the scratch space is a clone of its own.
  VectorscanMatcher(std::shared_ptr<const Set> set, const VectorscanMatcher* prototype);
  static std::shared_ptr<const Set> compile(const std::vector<std::string>& names, Padding padding,
                                            const base::Fold* fold);
  // The NUL bytes behind every text the library scans (see guarded).
  static constexpr std::size_t guard_bytes = 64;
  // `text` (folded, with a fold) and the guard, in padded_.
  std::string_view guarded(std::string_view text);
  // Calls found(pattern, end) for each occurrence in `scanned` of a
  // pattern the library does not hold.
  template <class Found>
  void find_unlisted(std::string_view scanned, Found&& found) const;

  std::shared_ptr<const Set> set_;
  const PatternSet& patterns_;
  CandidateSink sink_;
  std::unique_ptr<Engine> engine_;
  std::string padded_;  // the text (folded, with a fold) and the guard
};

}  // namespace scan
