// A rule over the names found in a message (--rule=EXPR): a message is a
// hit only when it holds. The rule is the names of the list, quoted "..."
// when they hold a blank, joined by ! (not), & (and), | (or), parentheses,
// and `K of (A, B, ...)` (at least K of them); ! binds tighter than &, and &
// tighter than |. A name stands for every name of the list that is spelled
// so, capitals and small letters alike (list_names_spelled). A rule needs a
// name found: a message in which none is found is no hit, whatever the rule.
//
// Parsing is a pure rule of the text alone, with its failures as stated
// outcomes (the error and its place, from 1); meeting the list is a second
// step, and holding a third that reads only the names found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fold.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

// A name as the rule writes it, and where (the character from 1).
struct RuleName {
  std::string text;
  std::size_t place = 0;
};

// The names of the list (their upper-cased search names, in list order)
// that a rule's `written` name stands for: those equal to it when both are
// upper-cased (by `fold` with -i, else a..z as A..Z). A name written in
// UTF-8 (as a command line is) that meets none is tried again converted to
// the names' `encoding`. The one place where a rule meets the list.
std::vector<std::uint32_t> list_names_spelled(const std::vector<std::string>& search_names, std::string_view written,
                                              const base::Fold* fold, base::Encoding encoding);

class Rule {
 public:
  // Parses `text`; false with `error` (what is wrong, naming its place) when
  // it is no rule.
  static bool parse(std::string_view text, Rule& rule, std::string& error);

  const std::string& text() const { return text_; }
  // Every name the rule writes, in its order, once for each time written.
  const std::vector<RuleName>& names() const { return names_; }

  // Meets the list: false with `unknown` the first name that stands for no
  // name of it.
  bool resolve(const std::vector<std::string>& search_names, const base::Fold* fold, base::Encoding encoding,
               RuleName& unknown);
  // The list's names that name i of names() stands for (once resolved).
  const std::vector<std::uint32_t>& stands_for(std::size_t i) const { return atoms_[i]; }

  // Whether the rule holds over `found` (hits in list order, each name once).
  bool holds(std::span<const Hit> found) const;

 private:
  enum class Op : std::uint8_t { name, negate, both, either, at_least };
  struct Step {
    Op op;
    std::uint32_t value = 0;  // name: its index in names_; at_least: K
    std::uint32_t count = 0;  // at_least: how many operands
  };
  friend class RuleParser;

  std::string text_;
  std::vector<RuleName> names_;
  std::vector<Step> steps_;  // postfix
  std::vector<std::vector<std::uint32_t>> atoms_;
};

// Applies `rule` to what the search of a message found: in ALL mode over
// `found`, in FIRST mode over `every` (the names of the joined text). A
// message that fails it keeps no hit; in FIRST mode one that holds it lists
// every name found, the hit line's first.
struct MessageHits;
void apply_rule(const Rule& rule, bool all_mode, MessageHits& hits);

}  // namespace scan
