// The matcher the scan uses, chosen by the length of the name list: the
// library's literal set (scan/match/multi_literal.hpp) up to 9,999 names,
// the word set (scan/match/word_set.hpp) from 10,000 on (from 100 on when
// the set must be ready soon); with the upper-case check on and no fold,
// the word set from 20 names on. Every engine gives the same hits, with the
// check on or off; the choice is one of speed and of the time and memory the
// list takes to prepare.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scan/match/name_matcher.hpp"

namespace scan {

// What the set is chosen for: the fastest search, or being ready soonest
// where the search is not what the run waits for (a run's own set on
// several search threads, which framing outruns: there the library's set
// of a few hundred names takes longer to compile than the word set takes
// to search what it would save).
enum class SetChoice { fastest_search, ready_soon };

// `upper_names` are the upper-cased names in list order (as listed; with a fold, the matcher folds them).
std::unique_ptr<NameMatcher> make_fast_matcher(const std::vector<std::string>& upper_names,
                                               const base::Fold* fold = nullptr,
                                               SetChoice choice = SetChoice::fastest_search,
                                               bool case_check = true);
// `count` such matchers, one for each search thread, sharing what is built
// once and only read.
std::vector<std::unique_ptr<NameMatcher>> make_fast_matchers(const std::vector<std::string>& upper_names,
                                                             int count, const base::Fold* fold = nullptr);

}  // namespace scan
