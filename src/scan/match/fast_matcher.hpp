// The matcher the scan uses, chosen by the length of the name list: the
// library's literal set (scan/match/multi_literal.hpp) up to 9,999 names,
// the word set (scan/match/word_set.hpp) from 10,000 on. Every engine gives
// the same hits; the choice is one of speed and of the time and memory the
// list takes to prepare.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scan/match/name_matcher.hpp"

namespace scan {

// `upper_names` are the upper-cased names in list order (folded by `fold`, with one).
std::unique_ptr<NameMatcher> make_fast_matcher(const std::vector<std::string>& upper_names,
                                               const base::Fold* fold = nullptr);
// `count` such matchers, one for each search thread, sharing what is built
// once and only read.
std::vector<std::unique_ptr<NameMatcher>> make_fast_matchers(const std::vector<std::string>& upper_names,
                                                             int count, const base::Fold* fold = nullptr);

}  // namespace scan
