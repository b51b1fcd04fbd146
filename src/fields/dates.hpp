// Dates in message headers. A layout is a text of the tokens YYYY, YY, MM,
// MON and DD, every other byte standing for itself (`MM-DD-YY`, `DD.MM.YYYY`,
// `DD MON YY`). A date is read from the start of a field's value: each digit
// token takes its digits (YYYY four, the others two; a one-digit month or day
// is taken when the next byte is no digit), MON the three letters of an
// English month's name (Jan .. Dec, in any case: `03 Jan 94`), each other
// byte must be there as it stands, and what follows the layout is not looked
// at (`12-19-90 (22:37)`). A two-digit year below the pivot is 20YY, else
// 19YY. A date is a day of the calendar or none: 02-30-94 cannot be read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fields {

// A day as YYYYMMDD, which orders as the days do.
using Day = int;

struct DateLayout {
  std::string text;  // as written, tokens and all
  bool operator==(const DateLayout&) const = default;
};

inline constexpr int default_pivot = 70;

// The layout written `text`, or none when it holds no year, no month (MM or
// MON), no day, or one of them twice.
std::optional<DateLayout> parse_layout(std::string_view text);

// The day at the start of `value` by `layout`; none when it cannot be read.
std::optional<Day> read_date(std::string_view value, const DateLayout& layout, int pivot = default_pivot);

// A day written YYYY-MM-DD and nothing else, as the command line gives it.
std::optional<Day> parse_iso_day(std::string_view text);

}  // namespace fields
