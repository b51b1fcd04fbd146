#include "scan/match/fast_matcher.hpp"

#include <cstddef>

#include "scan/match/multi_literal.hpp"
#include "scan/match/word_set.hpp"

namespace scan {

namespace {

// From this many names on, the word set is built. The library's set takes
// time and memory out of proportion to the list to compile, while the word
// set builds in proportion to the list and scans at about one speed
// whatever its size; a whole run is faster with the library's set below
// this count and with the word set from it, on one thread and on several
// (the figures: bench/RESULTS.md).
constexpr std::size_t word_set_from = 10000;
// When the set must be ready soon, the word set from this many names on:
// below it the library compiles its set about as soon as the word set is
// built, and from it on many times later (the figures: bench/RESULTS.md).
constexpr std::size_t soon_word_set_from = 100;
// With the upper-case check on and no fold, the word set looks up only the
// runs of letters that begin with a capital, and outruns the library's set
// from this many names on, on either choice (the figures: bench/RESULTS.md).
constexpr std::size_t capitals_word_set_from = 20;

}  // namespace

std::unique_ptr<NameMatcher> make_fast_matcher(const std::vector<std::string>& upper_names,
                                               const base::Fold* fold, SetChoice choice, bool case_check) {
  std::size_t from = choice == SetChoice::ready_soon ? soon_word_set_from : word_set_from;
  if (case_check && fold == nullptr) from = capitals_word_set_from;
  if (upper_names.size() >= from) return std::make_unique<WordSetMatcher>(upper_names, fold);
  return std::make_unique<VectorscanMatcher>(upper_names, Padding::by_size, fold);
}

std::vector<std::unique_ptr<NameMatcher>> make_fast_matchers(const std::vector<std::string>& upper_names,
                                                             int count, const base::Fold* fold) {
  std::vector<std::unique_ptr<NameMatcher>> matchers;
  if (count < 1) return matchers;
  matchers.reserve(static_cast<std::size_t>(count));
  matchers.push_back(make_fast_matcher(upper_names, fold));
  for (int i = 1; i < count; ++i) matchers.push_back(matchers.front()->clone());
  return matchers;
}

}  // namespace scan
