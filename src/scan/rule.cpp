#include "scan/rule.hpp"

#include <algorithm>
#include <charconv>

#include "base/bytes.hpp"
#include "base/encoding.hpp"
#include "scan/hits.hpp"

namespace scan {

namespace {

std::vector<std::uint32_t> names_spelled(const std::vector<std::string>& search_names, std::string_view written,
                                         const base::Fold* fold) {
  std::string wanted(written);
  if (fold != nullptr) {
    wanted = fold->folded(wanted);
  } else {
    base::upper_case(wanted);
  }
  std::vector<std::uint32_t> found;
  for (std::size_t k = 0; k < search_names.size(); ++k) {
    // The search names are upper-cased already; with a fold, as listed.
    const std::string& name = search_names[k];
    if (fold != nullptr ? fold->folded(name) == wanted : name == wanted) found.push_back(static_cast<std::uint32_t>(k));
  }
  return found;
}

}  // namespace

std::vector<std::uint32_t> list_names_spelled(const std::vector<std::string>& search_names, std::string_view written,
                                              const base::Fold* fold, base::Encoding encoding) {
  std::vector<std::uint32_t> found = names_spelled(search_names, written, fold);
  if (!found.empty() || encoding == base::Encoding::utf8) return found;
  const bool beyond_ascii = std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
  if (!beyond_ascii) return found;
  const base::FromUtf8 converted = base::from_utf8(written, encoding);
  if (converted.fault != base::FromUtf8::Fault::none) return found;
  return names_spelled(search_names, converted.text, fold);
}

// The grammar, by recursive descent:
//   either := both ('|' both)*
//   both   := negate ('&' negate)*
//   negate := '!' negate | primary
//   primary:= '(' either ')' | K 'of' '(' either (',' either)* ')' | NAME
// A NAME is "..." or a run of bytes other than blanks and & | ! ( ) , ".
class RuleParser {
 public:
  RuleParser(std::string_view text, Rule& rule) : text_(text), rule_(rule) {}

  bool parse(std::string& error) {
    if (!either()) {
      error = error_;
      return false;
    }
    skip_blanks();
    if (at_ < text_.size()) {
      error = "unexpected '" + std::string(1, text_[at_]) + "'" + place(at_);
      return false;
    }
    return true;
  }

 private:
  static bool special(char c) { return c == '&' || c == '|' || c == '!' || c == '(' || c == ')' || c == ',' || c == '"'; }
  static bool blank(char c) { return c == ' ' || c == '\t'; }
  static std::string place(std::size_t at) { return " at " + std::to_string(at + 1); }

  void skip_blanks() {
    while (at_ < text_.size() && blank(text_[at_])) ++at_;
  }
  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }
  // "expected ')' at 7" (or "at the end"), and why.
  bool expected(std::string_view what, std::string_view why = {}) {
    skip_blanks();
    const std::string where = at_ >= text_.size() ? " at the end" : place(at_);
    return fail("expected " + std::string(what) + where + std::string(why));
  }
  // A bare word at `at_` (none: empty), not taken.
  std::string_view bare_word() const {
    std::size_t end = at_;
    while (end < text_.size() && !blank(text_[end]) && !special(text_[end])) ++end;
    return text_.substr(at_, end - at_);
  }
  void emit(Rule::Op op, std::uint32_t value = 0, std::uint32_t count = 0) { rule_.steps_.push_back({op, value, count}); }

  bool either() {
    if (!both()) return false;
    while (take('|')) {
      if (!both()) return false;
      emit(Rule::Op::either);
    }
    return true;
  }
  bool both() {
    if (!negate()) return false;
    while (take('&')) {
      if (!negate()) return false;
      emit(Rule::Op::both);
    }
    return true;
  }
  bool negate() {
    if (take('!')) {
      if (!negate()) return false;
      emit(Rule::Op::negate);
      return true;
    }
    return primary();
  }
  bool primary() {
    skip_blanks();
    if (at_ >= text_.size()) return expected("a name or '('");
    const std::size_t start = at_;
    if (take('(')) {
      if (!either()) return false;
      if (!take(')')) return expected("')'", ", to close the '('" + place(start));
      return true;
    }
    if (text_[at_] == '"') {
      const std::size_t close = text_.find('"', at_ + 1);
      if (close == std::string_view::npos) return fail("the quote" + place(start) + " is not closed");
      name(text_.substr(at_ + 1, close - at_ - 1), start);
      at_ = close + 1;
      return true;
    }
    const std::string_view word = bare_word();
    if (word.empty()) return expected("a name or '('");
    at_ += word.size();
    if (word.find_first_not_of("0123456789") == std::string_view::npos) {
      // K of (...), when "of" follows.
      const std::size_t after = at_;
      skip_blanks();
      const std::string_view of = bare_word();
      if (of.size() == 2 && (of[0] == 'o' || of[0] == 'O') && (of[1] == 'f' || of[1] == 'F')) {
        at_ += 2;
        return at_least(word, start);
      }
      at_ = after;
    }
    name(word, start);
    return true;
  }
  bool at_least(std::string_view number, std::size_t start) {
    std::uint32_t k = 0;
    const auto [end, failed] = std::from_chars(number.data(), number.data() + number.size(), k);
    const std::size_t open = (skip_blanks(), at_);
    if (!take('(')) return expected("'(' after '" + std::string(number) + " of'");
    std::uint32_t count = 0;
    do {
      if (!either()) return false;
      ++count;
    } while (take(','));
    if (!take(')')) return expected("')'", ", to close the '('" + place(open));
    if (failed != std::errc() || k < 1 || k > count) {
      return fail("'" + std::string(number) + " of'" + place(start) + " needs 1 to " + std::to_string(count));
    }
    emit(Rule::Op::at_least, k, count);
    return true;
  }
  void name(std::string_view written, std::size_t start) {
    emit(Rule::Op::name, static_cast<std::uint32_t>(rule_.names_.size()));
    rule_.names_.push_back({std::string(written), start + 1});
  }

  std::string_view text_;
  Rule& rule_;
  std::size_t at_ = 0;
  std::string error_;
};

bool Rule::parse(std::string_view text, Rule& rule, std::string& error) {
  rule = Rule();
  rule.text_ = std::string(text);
  RuleParser parser(rule.text_, rule);
  if (!parser.parse(error)) return false;
  rule.atoms_.assign(rule.names_.size(), {});
  return true;
}

bool Rule::resolve(const std::vector<std::string>& search_names, const base::Fold* fold, base::Encoding encoding,
                   RuleName& unknown) {
  bool all_known = true;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    atoms_[i] = list_names_spelled(search_names, names_[i].text, fold, encoding);
    if (atoms_[i].empty() && all_known) {
      unknown = names_[i];
      all_known = false;
    }
  }
  return all_known;
}

bool Rule::holds(std::span<const Hit> found) const {
  if (found.empty()) return false;
  const auto is_found = [&found](std::uint32_t name) {
    const auto at = std::lower_bound(found.begin(), found.end(), name,
                                     [](const Hit& hit, std::uint32_t k) { return hit.name < k; });
    return at != found.end() && at->name == name;
  };
  // A rule is short: its stack lives on the call's stack up to 64 deep.
  std::vector<std::uint8_t> stack;
  stack.reserve(steps_.size());
  for (const Step& step : steps_) {
    switch (step.op) {
      case Op::name: {
        const std::vector<std::uint32_t>& names = atoms_[step.value];
        stack.push_back(std::any_of(names.begin(), names.end(), is_found) ? 1 : 0);
        break;
      }
      case Op::negate: stack.back() = stack.back() != 0 ? 0 : 1; break;
      case Op::both: {
        const std::uint8_t b = stack.back();
        stack.pop_back();
        stack.back() = stack.back() != 0 && b != 0 ? 1 : 0;
        break;
      }
      case Op::either: {
        const std::uint8_t b = stack.back();
        stack.pop_back();
        stack.back() = stack.back() != 0 || b != 0 ? 1 : 0;
        break;
      }
      case Op::at_least: {
        const auto first = stack.end() - step.count;
        const auto held = static_cast<std::uint32_t>(std::count(first, stack.end(), std::uint8_t{1}));
        stack.erase(first, stack.end());
        stack.push_back(held >= step.value ? 1 : 0);
        break;
      }
    }
  }
  return !stack.empty() && stack.back() != 0;
}

void apply_rule(const Rule& rule, bool all_mode, MessageHits& hits) {
  if (hits.too_long) return;
  const std::vector<Hit>& names = all_mode ? hits.found : hits.every;
  if (!rule.holds(names)) {
    hits.rule_failed = !names.empty();
    hits.found.clear();
    hits.spellings.clear();
    hits.line = 0;
    hits.every.clear();
    hits.every_spellings.clear();
    return;
  }
  if (all_mode) return;
  // FIRST mode: the hit line's name (if a line holds one), then every other
  // name found, in list order.
  std::vector<Hit> listed;
  std::vector<std::string> spelled;
  const bool spelling = !hits.spellings.empty() || !hits.every_spellings.empty();
  if (!hits.found.empty()) {
    listed.push_back(hits.found.front());
    if (spelling) spelled.push_back(hits.spellings.empty() ? std::string() : hits.spellings.front());
  }
  for (std::size_t i = 0; i < hits.every.size(); ++i) {
    if (!listed.empty() && hits.every[i].name == listed.front().name) continue;
    listed.push_back(hits.every[i]);
    if (spelling) spelled.push_back(hits.every_spellings.empty() ? std::string() : hits.every_spellings[i]);
  }
  hits.found = std::move(listed);
  hits.spellings = std::move(spelled);
}

}  // namespace scan
