/*
 * Turns a matcher's search of one text into a search of a whole message, top line first.
 */
#include "scan/match/name_matcher.hpp"

namespace scan {

bool first_line_by_lines(NameMatcher& matcher, std::string_view joined, std::span<const std::uint32_t> starts,
                         bool case_check, std::vector<Hit>& hits, LineHit& result) {
  // The last entry only closes the last line: starts {0, 4, 9} gives two lines, an empty starts
  // none.
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    // Line i without the blank that follows it.
    const std::string_view line = joined.substr(starts[i], starts[i + 1] - starts[i] - 1);
    matcher.search(line, case_check, true, hits);
    if (hits.empty()) continue;
    result.line = i;
    result.hit = hits.front();
    return true;
  }
  // Here result is still as the caller passed it.
  return false;
}

}  // namespace scan
