// Near misses (--fuzzy=K): a whole word of the text within K edits of a
// name is an approximate hit of it. An edit inserts, deletes or substitutes
// one letter, or swaps two neighbours (each letter takes part in one swap
// at most). Letters are compared as the exact search compares them: by the
// fold of -i (a UTF-8 letter is one letter, whatever its bytes), else a..z
// with A..Z.
//
// - Only names made of letters and blanks have near misses; the others,
//   and every name whose words are all shorter than the least length of K
//   (near_miss_least_length), are found exactly or not at all. A word of a
//   name that is shorter than that length must stand in the text as it is.
// - A name with blanks is matched word by word: each of its words within K
//   edits of one whole word of the text, the text's words separated by the
//   bytes that separate the name's.
// - An exact hit of a name beats its near misses: a name that the exact
//   search finds has no approximate hit. A text word that is itself a name of
//   the list (of one word) is no near miss of another such name.
// - The occurrence passes the word test and the upper-case check as an
//   exact one does (name_matcher.hpp), at its first letter.
// - ALL mode takes each name once, at its exact hit or else its first near
//   miss; FIRST mode takes the topmost line with a hit of either kind and on
//   it the first name of the list, exact where that name stands exactly.
//
// The engine keeps, for the first word of every such name, every spelling
// left by deleting up to K of its letters, hashed; a text word is looked up
// by its own deletions (two strings within K edits leave a common one by at
// most K deletions each) and every name so met is checked by the bounded
// programme of within_edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fold.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

// The least letters a word of a name needs for near misses at K edits.
constexpr std::size_t near_miss_least_length(int k) { return k <= 1 ? 4 : 7; }
// Words of more letters than this stay exact (the engine's room for one word).
inline constexpr std::size_t near_miss_most_length = 48;

// Whether `a` and `b` are within `k` edits (as above); letters as numbers.
bool within_edits(std::u32string_view a, std::u32string_view b, int k);

struct NearMissIndex;
struct NearMissRoom;

// The exact matcher `exact` (over the same names) with near misses beside it.
class NearMissMatcher final : public NameMatcher {
 public:
  NearMissMatcher(const std::vector<std::string>& upper_names, const base::Fold* fold, int k,
                  std::unique_ptr<NameMatcher> exact);
  ~NearMissMatcher() override;
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  std::unique_ptr<NameMatcher> clone() const override;

 private:
  NearMissMatcher(std::shared_ptr<const NearMissIndex> index, std::unique_ptr<NameMatcher> exact);
  // Appends the first near miss of every name not marked in `exact_found`
  // to `hits`, in any order.
  void near_misses(std::string_view text, bool case_check, std::vector<Hit>& hits);

  std::shared_ptr<const NearMissIndex> index_;
  std::unique_ptr<NameMatcher> exact_;
  std::unique_ptr<NearMissRoom> room_;  // the searches' scratch space
  std::vector<Hit> exact_hits_;
  std::vector<Hit> first_hits_;
};

}  // namespace scan
