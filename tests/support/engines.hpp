// Every name-matching engine by a label, for the tests that hold them all to
// one expectation: the per-name reference, the library's engine (also with
// its set padded), the automaton, the word set of long lists, and the one the
// program builds (for the upper-case check on and for it off).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automaton_matcher.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/multi_literal.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/match/word_set.hpp"

namespace testing_support {

struct MatcherEngine {
  const char* label;
  std::unique_ptr<scan::NameMatcher> (*make)(const std::vector<std::string>& upper_names);
};

// The engines that find every name in one pass.
inline const MatcherEngine one_pass_engines[] = {
    {"vectorscan",
     [](const std::vector<std::string>& n) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::VectorscanMatcher>(n);
     }},
    {"vectorscan_padded",
     [](const std::vector<std::string>& n) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::VectorscanMatcher>(n, scan::Padding::always);
     }},
    {"automaton",
     [](const std::vector<std::string>& n) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::AutomatonMatcher>(n);
     }},
    {"word_set",
     [](const std::vector<std::string>& n) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::WordSetMatcher>(n);
     }},
    {"chosen", [](const std::vector<std::string>& n) { return scan::make_fast_matcher(n); }},
    {"chosen_for_no_check",
     [](const std::vector<std::string>& n) {
       return scan::make_fast_matcher(n, nullptr, scan::SetChoice::fastest_search, false);
     }},
};

// The reference and the one-pass engines.
inline const MatcherEngine every_engine[] = {
    {"reference",
     [](const std::vector<std::string>& n) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::ReferenceMatcher>(n);
     }},
    one_pass_engines[0], one_pass_engines[1], one_pass_engines[2], one_pass_engines[3], one_pass_engines[4],
    one_pass_engines[5],
};

// The engines of the program with a fold (-i): each given the names folded.
struct FoldingEngine {
  const char* label;
  std::unique_ptr<scan::NameMatcher> (*make)(const std::vector<std::string>& folded_names, const base::Fold* fold);
};

inline const FoldingEngine folding_engines[] = {
    {"reference",
     [](const std::vector<std::string>& n, const base::Fold* f) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::ReferenceMatcher>(n, f);
     }},
    {"vectorscan",
     [](const std::vector<std::string>& n, const base::Fold* f) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::VectorscanMatcher>(n, scan::Padding::by_size, f);
     }},
    {"vectorscan_padded",
     [](const std::vector<std::string>& n, const base::Fold* f) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::VectorscanMatcher>(n, scan::Padding::always, f);
     }},
    {"word_set",
     [](const std::vector<std::string>& n, const base::Fold* f) -> std::unique_ptr<scan::NameMatcher> {
       return std::make_unique<scan::WordSetMatcher>(n, f);
     }},
    {"chosen", [](const std::vector<std::string>& n, const base::Fold* f) { return scan::make_fast_matcher(n, f); }},
};

inline std::string folding_engine_name(const testing::TestParamInfo<FoldingEngine>& info) { return info.param.label; }

// For INSTANTIATE_TEST_SUITE_P: the engine's label as the test's name.
inline std::string engine_name(const testing::TestParamInfo<MatcherEngine>& info) { return info.param.label; }

}  // namespace testing_support
