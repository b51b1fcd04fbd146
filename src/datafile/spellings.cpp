#include "datafile/spellings.hpp"

#include <algorithm>

#include "base/cp437.hpp"
#include "base/encoding.hpp"

namespace datafile {
namespace {

struct Letter {
  char32_t small;
  char32_t capital;
  std::string_view forms[2];  // in small letters; the second may be empty
};

constexpr Letter table[] = {
    {U'ä', U'Ä', {"ae", "a"}}, {U'ö', U'Ö', {"oe", "o"}}, {U'ü', U'Ü', {"ue", "u"}}, {U'ø', U'Ø', {"oe", "o"}},
    {U'å', U'Å', {"aa", "a"}}, {U'æ', U'Æ', {"ae", {}}},  {U'œ', U'Œ', {"oe", {}}},  {U'ß', U'ẞ', {"ss", {}}},
    {U'þ', U'Þ', {"th", {}}},  {U'à', U'À', {"a", {}}},   {U'á', U'Á', {"a", {}}},   {U'â', U'Â', {"a", {}}},
    {U'ã', U'Ã', {"a", {}}},   {U'ą', U'Ą', {"a", {}}},   {U'è', U'È', {"e", {}}},   {U'é', U'É', {"e", {}}},
    {U'ê', U'Ê', {"e", {}}},   {U'ë', U'Ë', {"e", {}}},   {U'ę', U'Ę', {"e", {}}},   {U'ě', U'Ě', {"e", {}}},
    {U'ì', U'Ì', {"i", {}}},   {U'í', U'Í', {"i", {}}},   {U'î', U'Î', {"i", {}}},   {U'ï', U'Ï', {"i", {}}},
    {U'ò', U'Ò', {"o", {}}},   {U'ó', U'Ó', {"o", {}}},   {U'ô', U'Ô', {"o", {}}},   {U'õ', U'Õ', {"o", {}}},
    {U'ù', U'Ù', {"u", {}}},   {U'ú', U'Ú', {"u", {}}},   {U'û', U'Û', {"u", {}}},   {U'ů', U'Ů', {"u", {}}},
    {U'ý', U'Ý', {"y", {}}},   {U'ÿ', U'Ÿ', {"y", {}}},   {U'ç', U'Ç', {"c", {}}},   {U'ć', U'Ć', {"c", {}}},
    {U'č', U'Č', {"c", {}}},   {U'ñ', U'Ñ', {"n", {}}},   {U'ń', U'Ń', {"n", {}}},   {U'ł', U'Ł', {"l", {}}},
    {U'ś', U'Ś', {"s", {}}},   {U'š', U'Š', {"s", {}}},   {U'ź', U'Ź', {"z", {}}},   {U'ż', U'Ż', {"z", {}}},
    {U'ž', U'Ž', {"z", {}}},   {U'ř', U'Ř', {"r", {}}},   {U'ð', U'Ð', {"d", {}}},   {U'đ', U'Đ', {"d", {}}},
};

std::string capitals(std::string_view small) {
  std::string out(small);
  for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The blanks at both ends of `part` taken off.
std::string_view trimmed(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return part;
}

void add_once(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

// One unit of a spelling: its bytes as written and, for a letter of the
// table, its plain forms.
struct Unit {
  std::string_view written;
  std::vector<std::string_view> forms;
};

// The letter that the bytes at `at` stand for in `encoding`, moving `at`
// past them; a byte that is no well-formed UTF-8 stands for itself.
char32_t next_letter(std::string_view text, std::size_t& at, base::Encoding encoding) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 128) {
    ++at;
    return byte;
  }
  switch (encoding) {
    case base::Encoding::cp437: ++at; return base::cp437_glyph(byte);
    case base::Encoding::latin1: ++at; return byte;
    case base::Encoding::utf8:
      if (const std::optional<char32_t> c = base::next_utf8(text, at)) return *c;
      ++at;
      return 0;
  }
  ++at;
  return 0;
}

}  // namespace

std::vector<std::string> group_spellings(std::string_view name) {
  std::vector<std::string> spellings;
  for (;;) {
    const std::size_t bar = name.find('|');
    const std::string_view part = trimmed(name.substr(0, bar));
    if (!part.empty()) add_once(spellings, std::string(part));
    if (bar == std::string_view::npos) break;
    name.remove_prefix(bar + 1);
  }
  return spellings;
}

std::vector<std::string_view> plain_forms(char32_t letter) {
  // The capitals' forms, in the order of the table.
  static const std::vector<std::string> capital_forms = [] {
    std::vector<std::string> forms;
    for (const Letter& l : table) {
      for (std::string_view form : l.forms) forms.push_back(capitals(form));
    }
    return forms;
  }();
  std::vector<std::string_view> forms;
  for (std::size_t i = 0; i < std::size(table); ++i) {
    const Letter& l = table[i];
    if (letter != l.small && letter != l.capital) continue;
    for (std::size_t k = 0; k < 2; ++k) {
      if (l.forms[k].empty()) continue;
      forms.push_back(letter == l.small ? l.forms[k] : std::string_view(capital_forms[2 * i + k]));
    }
    break;
  }
  return forms;
}

std::vector<std::string> plain_spellings(std::string_view spelling, base::Encoding encoding) {
  std::vector<Unit> units;
  std::size_t combinations = 1;
  bool capped = false;
  for (std::size_t at = 0; at < spelling.size();) {
    const std::size_t begin = at;
    const char32_t letter = next_letter(spelling, at, encoding);
    Unit unit{spelling.substr(begin, at - begin), letter < 128 ? std::vector<std::string_view>{} : plain_forms(letter)};
    if (!unit.forms.empty()) {
      combinations *= unit.forms.size() + 1;
      capped = capped || combinations > max_plain_spellings;
    }
    units.push_back(std::move(unit));
  }
  std::vector<std::string> spellings{std::string(spelling)};
  if (capped) {
    // As written, then every letter by its first form, then by its last.
    for (const bool last : {false, true}) {
      std::string text;
      for (const Unit& u : units) text += u.forms.empty() ? u.written : last ? u.forms.back() : u.forms.front();
      add_once(spellings, std::move(text));
    }
    return spellings;
  }
  // Every combination, counting through the units' choices (0: as written)
  // from the last unit up; the count is over when the first carries out.
  std::vector<std::size_t> choice(units.size(), 0);
  for (;;) {
    bool over = true;
    for (std::size_t i = units.size(); i-- > 0;) {
      if (units[i].forms.empty()) continue;
      if (++choice[i] <= units[i].forms.size()) {
        over = false;
        break;
      }
      choice[i] = 0;
    }
    if (over) return spellings;
    std::string text;
    for (std::size_t k = 0; k < units.size(); ++k) {
      text += choice[k] == 0 ? units[k].written : units[k].forms[choice[k] - 1];
    }
    add_once(spellings, std::move(text));
  }
}

}  // namespace datafile
