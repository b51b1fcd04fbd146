#include "scan/match/fast_matcher.hpp"

#include <cstddef>

#include "scan/match/multi_literal.hpp"
#include "scan/match/word_set.hpp"

namespace scan {

namespace {

// From this many names on, the word set is built. The library's set takes
// time and memory out of proportion to the list to compile (0.2 s for 10,000
// names, 3 s and over 200 MB for 100,000, 38 s and 1.8 GB for 1,000,000);
// the word set builds in proportion to the list and scans at some 0.5 GB/s
// on one thread whatever its size. A whole run of a 200 MB capture is
// faster with the library's set at 7,000 names and with the word set at
// 10,000, on one thread and on several.
constexpr std::size_t word_set_from = 10000;

}  // namespace

std::unique_ptr<NameMatcher> make_fast_matcher(const std::vector<std::string>& upper_names) {
  if (upper_names.size() >= word_set_from) return std::make_unique<WordSetMatcher>(upper_names);
  return std::make_unique<VectorscanMatcher>(upper_names);
}

std::vector<std::unique_ptr<NameMatcher>> make_fast_matchers(const std::vector<std::string>& upper_names,
                                                             int count) {
  std::vector<std::unique_ptr<NameMatcher>> matchers;
  if (count < 1) return matchers;
  matchers.reserve(static_cast<std::size_t>(count));
  matchers.push_back(make_fast_matcher(upper_names));
  for (int i = 1; i < count; ++i) matchers.push_back(matchers.front()->clone());
  return matchers;
}

}  // namespace scan
