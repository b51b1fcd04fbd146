// The word rule through every engine: only A..Z and a..z are letters, the
// upper-case check on the first character as read, each name once at its
// first accepted occurrence, list order; the reference held to the rule
// written out plainly; and the order of hits that the engines share.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "support/engines.hpp"

namespace {

using scan::Hit;
using testing_support::MatcherEngine;

std::vector<std::string> upper(std::vector<std::string> names) {
  for (auto& name : names) base::upper_case(name);
  return names;
}

struct MatchCase {
  const char* what;
  std::vector<std::string> names;  // as in the data file
  std::string text;                // as read
  bool case_check;
  bool first_only;
  std::vector<Hit> hits;  // name index from 0, offset from 0
};

// Every engine is held to the same table.
class EveryMatcher : public ::testing::TestWithParam<MatcherEngine> {};

TEST_P(EveryMatcher, CaseTable) {
  const std::vector<MatchCase> cases = {
      // The whole-word rule.
      {"a digit after is a separator", {"Smith"}, "SMITH2", true, false, {{0, 0}}},
      {"an apostrophe before", {"Smith"}, "O'SMITH", true, false, {{0, 2}}},
      {"an apostrophe after", {"Smith"}, "SMITH'S", true, false, {{0, 0}}},
      {"a letter after rejects", {"Smith"}, "SMITHERS", true, false, {}},
      {"a letter before rejects", {"Smith"}, "XSMITH", true, false, {}},
      {"a small letter after rejects", {"Smith"}, "Smithers", true, false, {}},
      {"bytes from 128 up are separators", {"Smith"}, "\x82Smith\xE1", true, false, {{0, 1}}},
      {"tabs and control bytes are separators", {"Smith"}, "\tSmith\x01", true, false, {{0, 1}}},
      {"the whole text", {"Smith"}, "Smith", true, false, {{0, 0}}},
      {"a later whole word after rejected ones", {"Smith"}, "Smithers said Smith", true, false, {{0, 14}}},
      {"only a..z are folded", {"M\x81ller"}, "M\x81LLER m\x81ller M\x9aller", false, false, {{0, 0}}},
      {"a cp437 capital is not the small letter", {"M\x81ller"}, "M\x9aLLER", false, false, {}},
      // The upper-case check looks at the first character as read.
      {"SMith passes", {"Smith"}, "SMith", true, false, {{0, 0}}},
      {"sMITH fails", {"Smith"}, "sMITH", true, false, {}},
      {"sMITH passes without the check", {"Smith"}, "sMITH", false, false, {{0, 0}}},
      {"a name that begins with no letter always passes", {" lee"}, "1 lee", true, false, {{0, 1}}},
      {"McDonald passes, mcDonald fails", {"McDonald"}, "mcDonald McDonald", true, false, {{0, 9}}},
      // The sound rule: any acceptable occurrence will do.
      {"Smiths Smith at the end of a line", {"Smith"}, "Smiths Smith", true, true, {{0, 7}}},
      {"a failed check does not end the search", {"Bob"}, "bob and Bob ", true, false, {{0, 8}}},
      {"ANNE ANN. (a line)", {"Ann"}, "ANNE ANN.", true, true, {{0, 5}}},
      {"ANNE ANN. (joined)", {"Ann"}, "ANNE ANN. ", true, false, {{0, 5}}},
      {"ANNE ANN", {"Ann"}, "ANNE ANN", true, false, {{0, 5}}},
      {"an occurrence inside a rejected one", {"X.X"}, "YX.X.X", true, false, {{0, 3}}},
      {"an occurrence right behind a rejected one", {"Smith"}, "SMITHSMITH SMITH", true, false, {{0, 11}}},
      {"overlapping rejections leave nothing", {"Ana"}, "ANANA", false, false, {}},
      // List order and the two modes.
      {"FIRST takes the first name in list order", {"Smith", "Lee"}, "Lee and Smith", true, true, {{0, 8}}},
      {"ALL takes every name once, in list order", {"Smith", "Lee"}, "Lee Smith Smith Lee ", true, false,
       {{0, 4}, {1, 0}}},
      {"the same name twice in the list", {"Lee", "Lee"}, "Lee", true, false, {{0, 0}, {1, 0}}},
      {"a name with a blank", {"Jo Ann"}, "Jo Ann", true, false, {{0, 0}}},
      {"a name with a blank, small first letter", {"Jo Ann"}, "jo ann", true, false, {}},
      {"an empty name is never found", {"", "Lee"}, "Lee", false, false, {{1, 0}}},
      {"an empty name in FIRST mode", {""}, "abc", false, true, {}},
      {"a name longer than the text", {"Smithson"}, "Smith", false, false, {}},
      {"an empty text", {"Smith"}, "", false, false, {}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto matcher = GetParam().make(upper(c.names));
    std::vector<Hit> hits = {{9, 9}};  // cleared by the search
    matcher->search(c.text, c.case_check, c.first_only, hits);
    ASSERT_EQ(hits.size(), c.hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].name, c.hits[i].name) << "hit " << i;
      EXPECT_EQ(hits[i].position, c.hits[i].position) << "hit " << i;
    }
  }
}

// A clone, as each search thread gets one, finds what the reference finds,
// on scratch space of its own, and outlives its original: what they share
// lives on while any copy does. Names that begin with no letter are among
// them (the word set leaves those to the library's set, which is cloned too).
TEST_P(EveryMatcher, CloneOutlivesItsOriginal) {
  const std::vector<std::string> names = upper({"Smith", "Jo Ann", "Ann", "'Lee", "9", "bob", "Bob"});
  const std::vector<std::string> lines = {"Smithers said Smith", "JO ANNE, Jo Ann and 'LEE", "bob 9 Bob", ""};
  scan::ReferenceMatcher reference(names);
  auto original = GetParam().make(names);
  const auto clone = original->clone();
  original.reset();
  const auto second = clone->clone();
  std::vector<Hit> want, got;
  std::string joined;
  std::vector<std::uint32_t> starts;
  for (const std::string& line : lines) {
    starts.push_back(static_cast<std::uint32_t>(joined.size()));
    joined += line + ' ';
    for (bool check : {false, true}) {
      for (bool first_only : {false, true}) {
        reference.search(line, check, first_only, want);
        for (scan::NameMatcher* copy : {clone.get(), second.get()}) {
          copy->search(line, check, first_only, got);
          EXPECT_EQ(got, want) << line << " check " << check << " first " << first_only;
        }
      }
    }
  }
  starts.push_back(static_cast<std::uint32_t>(joined.size()));
  for (bool check : {false, true}) {
    scan::LineHit expected, found;
    ASSERT_TRUE(reference.first_line(joined, starts, check, expected));
    for (scan::NameMatcher* copy : {clone.get(), second.get()}) {
      ASSERT_TRUE(copy->first_line(joined, starts, check, found));
      EXPECT_EQ(found.line, expected.line);
      EXPECT_EQ(found.hit, expected.hit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Matchers, EveryMatcher, ::testing::ValuesIn(testing_support::every_engine),
                         testing_support::engine_name);

// The rule written out plainly, to hold the matcher to on random texts.
std::vector<Hit> plain_rule(const std::vector<std::string>& upper_names, const std::string& text, bool check,
                            bool first_only) {
  const std::string folded = base::upper_cased(text);
  auto letter = [](char ch) { return base::is_capital(static_cast<unsigned char>(base::capital_of[static_cast<unsigned char>(ch)])); };
  std::vector<Hit> hits;
  for (std::size_t k = 0; k < upper_names.size(); ++k) {
    const std::string& name = upper_names[k];
    if (name.empty()) continue;
    for (std::size_t at = 0; at + name.size() <= folded.size(); ++at) {
      if (folded.compare(at, name.size(), name) != 0) continue;
      if (at > 0 && letter(text[at - 1])) continue;
      if (at + name.size() < text.size() && letter(text[at + name.size()])) continue;
      if (check && base::is_small(static_cast<unsigned char>(text[at]))) continue;
      hits.push_back({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(at)});
      break;
    }
    if (first_only && !hits.empty()) break;
  }
  return hits;
}

TEST(ReferenceMatcher, AgreesWithThePlainRuleOnRandomTexts) {
  std::mt19937 random(77);
  const std::vector<std::string> names = upper({"ann", "an", "a a", "nan", "", "n."});
  scan::ReferenceMatcher matcher(names);
  const char alphabet[] = {'a', 'n', 'A', 'N', ' ', '.', '\x82'};
  std::vector<Hit> hits;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % sizeof alphabet]);
    for (bool check : {false, true}) {
      for (bool first_only : {false, true}) {
        matcher.search(text, check, first_only, hits);
        EXPECT_EQ(hits, plain_rule(names, text, check, first_only))
            << "text \"" << text << "\" check " << check << " first " << first_only;
      }
    }
  }
}

// The two choices every one-pass engine leaves to the interface: the hits of
// a search in list order, each name once at its first occurrence (and only
// the first name with first_only), and FIRST mode's hit of a message.
TEST(HitOrder, ListOrderEachNameOnceAtItsFirst) {
  struct Case {
    const char* what;
    std::vector<Hit> met;  // as an engine meets them
    bool first_only;
    std::vector<Hit> kept;
  };
  const Case cases[] = {
      {"none", {}, false, {}},
      {"one", {{4, 9}}, true, {{4, 9}}},
      {"text order into list order", {{2, 0}, {0, 5}, {1, 7}}, false, {{0, 5}, {1, 7}, {2, 0}}},
      {"a name met twice keeps its first", {{1, 8}, {0, 3}, {1, 2}}, false, {{0, 3}, {1, 2}}},
      {"first only: the first name of the list", {{2, 0}, {1, 9}, {1, 4}}, true, {{1, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<Hit> hits = c.met;
    scan::in_list_order(hits, c.first_only);
    EXPECT_EQ(hits, c.kept) << c.what;
  }
}

TEST(HitOrder, FirstModeTopmostLineThenListThenPosition) {
  scan::FirstHit first;
  EXPECT_TRUE(first.beaten_by(7, 5, 30));
  first.take(7, {5, 30});
  struct Case {
    std::size_t line;
    Hit hit;
    bool beats;
  };
  const Case cases[] = {
      {8, {0, 0}, false},  // a lower line, whatever the name
      {6, {9, 99}, true},  // a higher line
      {7, {4, 40}, true},  // the same line, a name earlier in the list
      {7, {6, 1}, false},  // the same line, a name later in the list
      {7, {5, 29}, true},  // the same name, further left
      {7, {5, 30}, false},  // the same occurrence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first.beaten_by(c.line, c.hit.name, c.hit.position), c.beats)
        << c.line << " " << c.hit.name << " " << c.hit.position;
  }
  first.take(6, {9, 99});
  EXPECT_EQ(first.best.line, 6u);
  EXPECT_EQ(first.best.hit, (Hit{9, 99}));
}

}  // namespace
