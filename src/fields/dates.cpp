#include "fields/dates.hpp"

#include <array>

namespace fields {
namespace {

enum class Token { year4, year2, month, month_name, day, literal };

// The layout's next token at `at`, and how many bytes it takes.
std::pair<Token, std::size_t> token_at(std::string_view layout, std::size_t at) {
  const std::string_view rest = layout.substr(at);
  if (rest.starts_with("YYYY")) return {Token::year4, 4};
  if (rest.starts_with("YY")) return {Token::year2, 2};
  if (rest.starts_with("MM")) return {Token::month, 2};
  if (rest.starts_with("MON")) return {Token::month_name, 3};
  if (rest.starts_with("DD")) return {Token::day, 2};
  return {Token::literal, 1};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The month (1..12) whose English abbreviation begins `value`, in any case
// of its letters; 0 for none.
int month_named(std::string_view value) {
  static constexpr std::array<std::string_view, 12> names{"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
  if (value.size() < 3) return 0;
  for (std::size_t m = 0; m < names.size(); ++m) {
    if (lower(value[0]) == names[m][0] && lower(value[1]) == names[m][1] && lower(value[2]) == names[m][2]) {
      return static_cast<int>(m) + 1;
    }
  }
  return 0;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int year, int month) {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

std::optional<Day> day_of(int year, int month, int day) {
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

}  // namespace

std::optional<DateLayout> parse_layout(std::string_view text) {
  int years = 0;
  int months = 0;
  int days = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [token, length] = token_at(text, at);
    years += token == Token::year4 || token == Token::year2 ? 1 : 0;
    months += token == Token::month || token == Token::month_name ? 1 : 0;
    days += token == Token::day ? 1 : 0;
    at += length;
  }
  if (years != 1 || months != 1 || days != 1) return std::nullopt;
  return DateLayout{std::string(text)};
}

std::optional<Day> read_date(std::string_view value, const DateLayout& layout, int pivot) {
  int year = 0;
  int month = 0;
  int day = 0;
  std::size_t v = 0;
  for (std::size_t at = 0; at < layout.text.size();) {
    const auto [token, length] = token_at(layout.text, at);
    at += length;
    if (token == Token::literal) {
      if (v >= value.size() || value[v] != layout.text[at - 1]) return std::nullopt;
      ++v;
      continue;
    }
    if (token == Token::month_name) {
      month = month_named(value.substr(v));
      if (month == 0) return std::nullopt;
      v += 3;
      continue;
    }
    // YYYY takes four digits; the others two, or one before a non-digit.
    const std::size_t most = token == Token::year4 ? 4 : 2;
    std::size_t taken = 0;
    int number = 0;
    while (taken < most && v < value.size() && is_digit(value[v])) {
      number = number * 10 + (value[v] - '0');
      ++taken;
      ++v;
    }
    const bool short_ok = token == Token::month || token == Token::day;
    if (taken != most && !(short_ok && taken == 1)) return std::nullopt;
    switch (token) {
      case Token::year4: year = number; break;
      case Token::year2: year = number < pivot ? 2000 + number : 1900 + number; break;
      case Token::month: month = number; break;
      case Token::day: day = number; break;
      case Token::month_name:
      case Token::literal: break;
    }
  }
  return day_of(year, month, day);
}

std::optional<Day> parse_iso_day(std::string_view text) {
  static const DateLayout iso{"YYYY-MM-DD"};
  if (text.size() != iso.text.size()) return std::nullopt;
  return read_date(text, iso);
}

}  // namespace fields
