// A message's fields and the filters on them. A field is read from the
// header, lines 1 up to `header_lines` (never the end line): on the first
// line where its marker stands at the line's start or after a blank, its
// value is what follows the marker, less the blanks before it, up to two
// blanks in a row or the line's end (so that fields that share a line, as
// `Conf: (3) Chit-Chat     Date: 03-12-94`, stay apart). A field whose
// marker stands on no such line is missing. A kind of the bases' layout
// (KindFields::layout_header) takes a marker only at a line's start, reads
// no line past the header's first empty line, and has a field whose line
// holds no value (FidoNet's Area without an AREA line) missing.
//
// A filter lets a message through when every condition given holds: its
// date read and within --since and --until (both days counted in), and its
// area, from and to fields holding the text given, in any case of the
// letters a..z. A missing field fails its condition; a date that cannot be
// read fails the date's, and is noted with its line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fields/dates.hpp"
#include "fields/field_config.hpp"
#include "scan/message.hpp"

namespace fields {

struct MessageFields {
  // By Field: the value, pointing into the message; missing: none.
  std::array<std::optional<std::string_view>, field_count> values{};
  std::optional<Day> day;  // the date read, when it could be
  int date_line = 0;       // the line (from 1) of the date's value; 0: missing

  const std::optional<std::string_view>& value(Field field) const { return values[static_cast<std::size_t>(field)]; }
};

// A set of fields, one bit each (by Field).
using FieldSet = unsigned;
inline constexpr FieldSet every_field_set = (1U << field_count) - 1;
inline constexpr FieldSet field_bit(Field field) { return 1U << static_cast<unsigned>(field); }

// The fields of `wanted` that `kind` reads; the others stay missing.
MessageFields read_fields(const scan::MessageView& message, const KindFields& kind,
                          FieldSet wanted = every_field_set);

struct Filter {
  std::optional<Day> since;
  std::optional<Day> until;
  std::string area;  // empty: any
  std::string from;
  std::string to;

  bool any() const { return since || until || !area.empty() || !from.empty() || !to.empty(); }
  bool on_date() const { return since || until; }
  // The fields its conditions look at.
  FieldSet fields() const {
    return (on_date() ? field_bit(Field::date) : 0U) | (area.empty() ? 0U : field_bit(Field::area)) |
           (from.empty() ? 0U : field_bit(Field::from)) | (to.empty() ? 0U : field_bit(Field::to));
  }
};

// What a run reads the fields by, and its filter.
struct FieldRun {
  FieldConfig config;
  Filter filter;
};

// True when the message's fields pass the filter.
bool passes(const MessageFields& fields, const Filter& filter);

// True when `haystack` holds `needle`, the letters a..z and A..Z alike.
bool contains_any_case(std::string_view haystack, std::string_view needle);

// Appends to `out` the bytes that make the message's identity by `kind`:
// each part in order, followed by a NUL; a field by its value (missing: no
// byte), the text as lines from the subject line to line n - 1, each less its
// blanks at the end and followed by an LF. With no kind, the text alone.
void identity_bytes(const scan::MessageView& message, const KindFields* kind, std::string& out);

}  // namespace fields
