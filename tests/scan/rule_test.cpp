// --rule: a table of rules and the sets of names they hold over, a table of
// the texts that are no rules with what is said and where, the meeting with
// the list, and what a rule does to a message's hits in each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/hits.hpp"
#include "scan/rule.hpp"

namespace {

using scan::Hit;
using scan::Rule;

const std::vector<std::string> list = {"SMITH", "LEE", "JO ANN", "JONES", "SMITH"};

Rule resolved(const std::string& text) {
  Rule rule;
  std::string error;
  EXPECT_TRUE(Rule::parse(text, rule, error)) << text << ": " << error;
  scan::RuleName unknown;
  EXPECT_TRUE(rule.resolve(list, nullptr, base::Encoding::cp437, unknown)) << text << ": " << unknown.text;
  return rule;
}

std::vector<Hit> found(const std::vector<std::uint32_t>& names) {
  std::vector<Hit> hits;
  for (const std::uint32_t k : names) hits.push_back(Hit{k, 0});
  return hits;
}

TEST(Rule, HoldsOverTheNamesFound) {
  struct Case {
    const char* rule;
    std::vector<std::uint32_t> found;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"smith", {0}, true},
      {"smith", {1}, false},
      {"Smith", {4}, true},  // a name stands for each name of the list spelled so
      {"smith & lee", {0, 1}, true},
      {"smith & lee", {0}, false},
      {"smith | lee", {1}, true},
      {"smith & !jones", {0}, true},
      {"smith & !jones", {0, 3}, false},
      {"!jones", {1}, true},
      {"!jones", {}, false},  // no name found: never a hit
      {"!smith & lee | jones", {3}, true},  // ! over & over |
      {"!smith & lee | jones", {0, 1}, false},
      {"!(smith & lee)", {0, 1}, false},
      {"!!smith", {0}, true},
      {"\"jo ann\" & lee", {1, 2}, true},
      {"2 of (smith, lee, \"Jo Ann\")", {0, 2}, true},
      {"2 of (smith, lee, \"Jo Ann\")", {2}, false},
      {"3 of (smith, lee, \"Jo Ann\")", {0, 1, 2}, true},
      {"1 of (smith & lee, jones)", {0}, false},
      {"1 of (smith & lee, jones)", {3}, true},
      {"2 of (smith, !jones)", {0}, true},
      {"  ( smith|lee ) &jones  ", {1, 3}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolved(c.rule).holds(found(c.found)), c.holds) << c.rule;
  }
}

TEST(Rule, WhatIsNoRuleIsToldWithItsPlace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "expected a name or '(' at the end"},
      {"smith &", "expected a name or '(' at the end"},
      {"smith & (lee", "expected ')' at the end, to close the '(' at 9"},
      {"smith lee", "unexpected 'l' at 7"},
      {"smith )", "unexpected ')' at 7"},
      {"& smith", "expected a name or '(' at 1"},
      {"\"jo ann", "the quote at 1 is not closed"},
      {"3 of (smith, lee)", "'3 of' at 1 needs 1 to 2"},
      {"0 of (smith)", "'0 of' at 1 needs 1 to 1"},
      {"2 of smith", "expected '(' after '2 of' at 6"},
      {"1 of (smith, lee", "expected ')' at the end, to close the '(' at 6"},
  };
  for (const auto& [text, said] : cases) {
    Rule rule;
    std::string error;
    EXPECT_FALSE(Rule::parse(text, rule, error)) << text;
    EXPECT_EQ(error, said) << text;
  }
}

TEST(Rule, EveryNameMeetsTheList) {
  Rule rule;
  std::string error;
  ASSERT_TRUE(Rule::parse("smith & (Smyth | \"JO  ANN\")", rule, error));
  scan::RuleName unknown;
  EXPECT_FALSE(rule.resolve(list, nullptr, base::Encoding::cp437, unknown));
  EXPECT_EQ(unknown.text, "Smyth");
  EXPECT_EQ(unknown.place, 10u);
  EXPECT_EQ(rule.stands_for(0), (std::vector<std::uint32_t>{0, 4}));
  // A number alone is a name.
  ASSERT_TRUE(Rule::parse("2", rule, error));
  EXPECT_FALSE(rule.resolve(list, nullptr, base::Encoding::cp437, unknown));
  EXPECT_EQ(unknown.text, "2");
  // With -i, a name meets the list by the fold.
  const base::Fold& cp437 = base::Fold::of(base::Encoding::cp437);
  ASSERT_TRUE(Rule::parse("m\x81ller", rule, error));
  EXPECT_TRUE(rule.resolve({"M\x9aLLER"}, &cp437, base::Encoding::cp437, unknown));
  // A name written in UTF-8 meets a list in code page 437 (U+00DC is 154 there).
  ASSERT_TRUE(Rule::parse("M\xc3\x9cLLER", rule, error));
  EXPECT_TRUE(rule.resolve({"M\x9aLLER"}, nullptr, base::Encoding::cp437, unknown));
  EXPECT_FALSE(rule.resolve({"M\x9aLLER"}, nullptr, base::Encoding::utf8, unknown));
}

TEST(Rule, AMessageThatFailsKeepsNoHitAndFirstModeListsEveryName) {
  const Rule rule = resolved("smith & lee");
  scan::MessageHits hits;
  hits.found = {Hit{0, 7}};
  hits.line = 3;
  hits.every_counted = true;
  hits.every = {Hit{0, 30}};
  scan::apply_rule(rule, false, hits);
  EXPECT_FALSE(hits.any());
  EXPECT_EQ(hits.line, 0);
  EXPECT_TRUE(hits.every.empty());
  EXPECT_TRUE(hits.rule_failed);
  // FIRST mode: the hit line's name first, then the others in list order.
  hits.clear();
  hits.found = {Hit{1, 2}};
  hits.line = 2;
  hits.every_counted = true;
  hits.every = {Hit{0, 40}, Hit{1, 12}};
  scan::apply_rule(rule, false, hits);
  EXPECT_EQ(hits.found, (std::vector<Hit>{Hit{1, 2}, Hit{0, 40}}));
  EXPECT_EQ(hits.line, 2);
  EXPECT_FALSE(hits.rule_failed);
  // ALL mode: over the names found, which stay as they are.
  hits.clear();
  hits.found = {Hit{0, 1}, Hit{1, 9}};
  scan::apply_rule(rule, true, hits);
  EXPECT_EQ(hits.found.size(), 2u);
  // No name found: no hit, and no failure of the rule.
  hits.clear();
  scan::apply_rule(resolved("!jones"), true, hits);
  EXPECT_FALSE(hits.rule_failed);
}

}  // namespace
