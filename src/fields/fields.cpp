#include "fields/fields.hpp"

#include <algorithm>

namespace fields {
namespace {

// The value after the marker at `at` of `line`.
std::string_view value_at(std::string_view line, std::size_t at) {
  std::size_t begin = at;
  while (begin < line.size() && line[begin] == ' ') ++begin;
  std::size_t end = line.find("  ", begin);
  if (end == std::string_view::npos) end = line.size();
  while (end > begin && line[end - 1] == ' ') --end;
  return line.substr(begin, end - begin);
}

// Where the marker stands at the line's start or after a blank, or npos.
std::size_t marker_at(std::string_view line, std::string_view marker) {
  for (std::size_t at = line.find(marker); at != std::string_view::npos; at = line.find(marker, at + 1)) {
    if (at == 0 || line[at - 1] == ' ') return at;
  }
  return std::string_view::npos;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool holds(const MessageFields& fields, Field field, const std::string& text) {
  if (text.empty()) return true;
  const auto& value = fields.value(field);
  return value && contains_any_case(*value, text);
}

}  // namespace

MessageFields read_fields(const scan::MessageView& message, const KindFields& kind, FieldSet wanted) {
  MessageFields fields;
  const int last = std::min(kind.header_lines, message.n - 1);
  for (const Field field : every_field) {
    if ((wanted & field_bit(field)) == 0 || !kind.reads(field)) continue;
    const std::string& marker = kind.marker(field);
    for (int i = 1; i <= last; ++i) {
      const std::string_view line = message.line(i);
      if (kind.layout_header && line.empty()) break;
      const std::size_t at = kind.layout_header ? (line.starts_with(marker) ? 0 : std::string_view::npos)
                                                : marker_at(line, marker);
      if (at == std::string_view::npos) continue;
      const std::string_view value = value_at(line, at + marker.size());
      if (kind.layout_header && value.empty()) break;  // a line of the layout left empty
      fields.values[static_cast<std::size_t>(field)] = value;
      if (field == Field::date) {
        fields.date_line = i;
        fields.day = read_date(value, kind.date_layout, kind.year_pivot);
      }
      break;
    }
  }
  return fields;
}

bool passes(const MessageFields& fields, const Filter& filter) {
  if (filter.on_date()) {
    if (!fields.day) return false;
    if (filter.since && *fields.day < *filter.since) return false;
    if (filter.until && *fields.day > *filter.until) return false;
  }
  return holds(fields, Field::area, filter.area) && holds(fields, Field::from, filter.from) &&
         holds(fields, Field::to, filter.to);
}

bool contains_any_case(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  const char first = upper(needle[0]);
  for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
    if (upper(haystack[at]) != first) continue;
    std::size_t k = 1;
    while (k < needle.size() && upper(haystack[at + k]) == upper(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

void identity_bytes(const scan::MessageView& message, const KindFields* kind, std::string& out) {
  static const std::vector<IdentityPart> text_alone{IdentityPart{.text = true}};
  const std::vector<IdentityPart>& parts = kind != nullptr ? kind->identity : text_alone;
  std::optional<MessageFields> fields;
  for (const IdentityPart& part : parts) {
    if (part.text) {
      const int first = message.subject_position >= 1 && message.subject_position < message.n
                            ? static_cast<int>(message.subject_position)
                            : 1;
      for (int i = first; i < message.n; ++i) {
        std::string_view line = message.line(i);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        out.append(line);
        out += '\n';
      }
    } else {
      if (!fields) fields = read_fields(message, *kind);
      if (const auto& value = fields->value(part.field)) out.append(*value);
    }
    out += '\0';
  }
}

}  // namespace fields
