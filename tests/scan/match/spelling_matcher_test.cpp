// Names of several spellings, searched by every engine through the spelling
// matcher, against each name searched by itself: a reference matcher of its
// own spellings alone, whose first occurrence is the name's. The same names
// found at the same positions with the same spelling, FIRST mode's choice of
// line, name and occurrence included, on hand-made cases and seeded random
// texts where spellings share words, prefixes and whole spellings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scan/match/reference_matcher.hpp"
#include "scan/match/spelling_matcher.hpp"
#include "support/engines.hpp"

namespace {

using scan::Hit;
using scan::LineHit;
using testing_support::every_engine;
using testing_support::MatcherEngine;

using Groups = std::vector<std::vector<std::string>>;  // the spellings of each name, upper-cased

std::string describe(const std::vector<Hit>& hits) {
  std::string out;
  for (const Hit& h : hits) {
    out += "(" + std::to_string(h.name) + "@" + std::to_string(h.position) + "/" + std::to_string(h.spelling) + ")";
  }
  return out.empty() ? "none" : out;
}

// What the names find, each by itself: in list order, each at the first
// occurrence of any of its spellings (the earlier spelling where two begin
// at one place, as the engines' order of spellings has it).
std::vector<Hit> expected(const Groups& groups, std::string_view text, bool case_check, bool first_only) {
  std::vector<Hit> hits;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    bool found = false;
    Hit best{};
    for (std::size_t s = 0; s < groups[k].size(); ++s) {
      scan::ReferenceMatcher alone(std::vector<std::string>{groups[k][s]});
      std::vector<Hit> one;
      alone.search(text, case_check, false, one);
      if (one.empty()) continue;
      if (!found || one.front().position < best.position) {
        best = Hit{.name = static_cast<std::uint32_t>(k), .position = one.front().position, .spelling = static_cast<std::uint32_t>(s)};
        found = true;
      }
    }
    if (!found) continue;
    hits.push_back(best);
    if (first_only) break;
  }
  return hits;
}

struct Spellings {
  std::vector<std::string> list;
  std::shared_ptr<std::vector<std::uint32_t>> of = std::make_shared<std::vector<std::uint32_t>>();
};

Spellings spellings_of(const Groups& groups) {
  Spellings s;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    for (const std::string& spelling : groups[k]) {
      s.list.push_back(spelling);
      s.of->push_back(static_cast<std::uint32_t>(k));
    }
  }
  return s;
}

// Every engine behind the spelling matcher against the names by themselves,
// on the text as one line and as the lines of FIRST mode.
void expect_as_names(const Groups& groups, const std::vector<std::string>& lines, const std::string& context) {
  const Spellings s = spellings_of(groups);
  std::string joined;
  std::vector<std::uint32_t> starts;
  for (const std::string& line : lines) {
    starts.push_back(static_cast<std::uint32_t>(joined.size()));
    joined += line + " ";
  }
  starts.push_back(static_cast<std::uint32_t>(joined.size()));
  for (const MatcherEngine& engine : every_engine) {
    scan::SpellingMatcher first(engine.make(s.list), s.of);
    const std::unique_ptr<scan::NameMatcher> matcher = first.clone();  // as each search thread has it
    for (const bool case_check : {true, false}) {
      for (const bool first_only : {true, false}) {
        std::vector<Hit> got{Hit{.name = 99, .position = 99, .spelling = 99}};
        matcher->search(joined, case_check, first_only, got);
        ASSERT_EQ(describe(expected(groups, joined, case_check, first_only)), describe(got))
            << engine.label << " case_check=" << case_check << " first_only=" << first_only << " " << context
            << " text=[" << joined << "]";
      }
      // FIRST mode: the topmost line with a name, its first name, that name's first occurrence.
      LineHit want{};
      bool want_found = false;
      for (std::size_t i = 0; i < lines.size() && !want_found; ++i) {
        const std::vector<Hit> on_line = expected(groups, lines[i], case_check, true);
        if (on_line.empty()) continue;
        want = LineHit{i, on_line.front()};
        want_found = true;
      }
      LineHit got{};
      const bool got_found = matcher->first_line(joined, starts, case_check, got);
      ASSERT_EQ(want_found, got_found) << engine.label << " " << context << " text=[" << joined << "]";
      if (!want_found) continue;
      ASSERT_EQ(want.line, got.line) << engine.label << " " << context << " text=[" << joined << "]";
      ASSERT_EQ(describe({want.hit}), describe({got.hit})) << engine.label << " " << context << " text=[" << joined << "]";
    }
  }
}

TEST(SpellingMatcher, NamesOfSeveralSpellingsAreFoundAsTheNamesByThemselves) {
  struct Case {
    const char* what;
    Groups groups;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a later spelling stands first", {{"SMITH", "SMYTH"}, {"LEE"}}, {"SMYTH MET SMITH AND LEE"}},
      {"the first name by the list, not by place", {{"LEE"}, {"SMITH", "SMYTH"}}, {"SMYTH THEN LEE"}},
      {"a spelling in two names", {{"SMITH", "SMYTH"}, {"SMYTHE", "SMYTH"}}, {"ONLY SMYTH HERE"}},
      {"one spelling inside another", {{"JO ANN", "JO"}, {"ANN"}}, {"JO ANNA", "ANN JO ANN"}},
      {"a later line's name comes first in the list", {{"BAKER"}, {"CHEN", "CHAN"}}, {"CHAN", "BAKER CHEN"}},
      {"not whole words", {{"MULLER", "MUELLER"}}, {"MULLERS MUELLERX", "XMULLER", "mueller MUELLER"}},
      {"the small letter of the case check", {{"ROSE", "ROSA"}}, {"rosa ROSE"}},
      {"no spelling found", {{"ALPHA", "BETA"}}, {"GAMMA", "DELTA"}},
  };
  for (const Case& c : cases) expect_as_names(c.groups, c.lines, c.what);
}

TEST(SpellingMatcher, RandomGroupsWithSharedWordsAgreeWithTheNamesByThemselves) {
  std::mt19937 random(30);
  const std::vector<std::string> words = {"AB", "ABC", "B", "BA", "CAB", "A B", "AB C", "A", "AB CA"};
  for (int round = 0; round < 300; ++round) {
    Groups groups(1 + random() % 4);
    for (auto& group : groups) {
      const std::size_t n = 1 + random() % 3;
      while (group.size() < n) {
        const std::string& w = words[random() % words.size()];
        if (std::find(group.begin(), group.end(), w) == group.end()) group.push_back(w);
      }
    }
    std::vector<std::string> lines(1 + random() % 3);
    for (std::string& line : lines) {
      const std::size_t n = random() % 5;
      for (std::size_t i = 0; i < n; ++i) {
        line += words[random() % words.size()];
        line += " .,ab"[random() % 5];
      }
    }
    expect_as_names(groups, lines, "round " + std::to_string(round));
  }
}

}  // namespace
