// A name list in which a name stands for several spellings (--variants,
// --translit): the engine searches the spellings, and a hit on spelling s
// is reported as the name of(s), with the rank of s among that name's
// spellings. The spellings come in list order of their
// names (of is nondecreasing), so that the first name of the list found is
// the name of the first spelling found. Each name is reported once, at the
// first accepted occurrence of any of its spellings (of two that begin at
// one place, the one that comes first); FIRST mode's choice is
// the topmost line that holds a spelling, on it the first name of the list
// of which a spelling stands there, and that name's first occurrence on it:
// exactly the choice of a list whose names were searched each by themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scan/match/name_matcher.hpp"

namespace scan {

class SpellingMatcher final : public NameMatcher {
 public:
  // `engine` searches the spellings; `of` gives each spelling's name.
  SpellingMatcher(std::unique_ptr<NameMatcher> engine, std::shared_ptr<const std::vector<std::uint32_t>> of);

  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  std::unique_ptr<NameMatcher> clone() const override;

 private:
  // The hits on spellings in `hits` as hits on their names, in list order.
  void as_names(std::vector<Hit>& hits, bool first_only) const;

  std::unique_ptr<NameMatcher> engine_;
  std::shared_ptr<const std::vector<std::uint32_t>> of_;
  std::vector<std::uint32_t> first_;  // for each name, the index of its first spelling
  std::vector<Hit> line_hits_;  // scratch: the hits on FIRST mode's line
};

}  // namespace scan
