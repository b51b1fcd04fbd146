// Name matching for long lists, with a set that builds in time linear in the
// list. An accepted occurrence of a name that begins with a letter starts
// where a run of letters of the text starts (the byte before it is no
// letter), and the name's first run of letters must then be that whole run:
// the byte after it in the name is no letter, or the name ends there, and
// the text must hold the same byte, or, at the name's end, no letter. So the
// names are kept in a hash table by their first run of letters, and the
// search looks up each run of letters of the text (after a small bitmap that
// stays in the cache has let most of them pass), compares the rest of each
// name found there with the text (a..z folded to A..Z), and tests the
// occurrence as every engine does. With the upper-case check on and no
// fold, an accepted occurrence begins with a capital A..Z (the name's first
// byte is one, and a small letter in its place is refused), so only the
// runs that begin with a capital are looked up: in running text a small
// share of them.
//
// The few names that begin with anything but a letter (a blank, a digit, a
// punctuation mark, a byte from 128 up) go to the library's set, and its hits
// are merged with the table's. The hits are those of the other engines: each
// name at its first accepted occurrence, in list order; FIRST mode over a
// whole message as NameMatcher says.
//
// With a fold (-i), the names come folded, the text is folded into scratch
// space and its runs of letters a..z, A..Z are looked up there, while the
// word test and the case check read the text as read with the fold's
// letters. The rule above holds as it is: the fold's letters include a..z
// and A..Z, the folded text and names agree byte for byte, and a byte the
// fold counts a letter beyond them sits inside the name (where it is
// compared) or next to it (where the word test refuses it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/match/multi_literal.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

class WordSetMatcher : public NameMatcher {
 public:
  // `names` are the upper-cased names in list order (as listed; with a fold, the matcher folds them).
  explicit WordSetMatcher(const std::vector<std::string>& names, const base::Fold* fold = nullptr);
  ~WordSetMatcher() override;
  WordSetMatcher(const WordSetMatcher&) = delete;
  WordSetMatcher& operator=(const WordSetMatcher&) = delete;
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  // Shares the table and the library's compiled set of the other names.
  std::unique_ptr<NameMatcher> clone() const override;
  // Bytes held by the table, the library's set and the scratch space.
  std::size_t memory_size() const;

 private:
  struct Table;
  WordSetMatcher(std::shared_ptr<const Table> table, const WordSetMatcher* prototype);
  // Marks the letters of `text` in letters_, one bit a byte, and with
  // `capitals` its capitals A..Z in capitals_.
  void classify(std::string_view text, bool capitals);
  // The runs of letters of the first `size` bytes of `text` whose hash the
  // table's filter lets pass, in text order, into run_start_, run_end_ and
  // run_hash_; returns their count. With `capitals_only`, only the runs
  // that begin with a capital A..Z.
  std::size_t candidate_runs(std::string_view text, std::size_t size, bool capitals_only);
  // Calls found(pattern, start) for each name of the table that `text`
  // holds at candidate run r, whole word and case check aside; `limit` is
  // where the name must end by.
  template <class Found>
  void look_up(std::string_view text, std::size_t r, std::size_t limit, Found&& found) const;

  std::shared_ptr<const Table> table_;
  std::unique_ptr<VectorscanMatcher> others_;  // the names that begin with no letter, or none
  std::vector<std::uint32_t> stamp_;           // per pattern: the search that found it
  std::uint32_t epoch_ = 0;
  std::vector<std::uint64_t> letters_;
  std::vector<std::uint64_t> capitals_;
  std::vector<std::uint32_t> run_start_;
  std::vector<std::uint32_t> run_end_;
  std::vector<std::uint64_t> run_hash_;
  std::vector<Hit> other_hits_;
  std::string folded_;
};

}  // namespace scan
