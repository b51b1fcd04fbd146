// The check's report as text for a person.
#include "base/bytes.hpp"
#include "base/cp437.hpp"
#include "base/encoding.hpp"
#include "base/standard_output.hpp"
#include "datafile/line_reader.hpp"
#include "check/printer.hpp"

namespace check {
namespace {

// An entry or a line in double quotes: control bytes, '"' and '\' escaped,
// the rest as the captures' encoding shows it.
std::string in_quotes(std::string_view bytes, base::Encoding encoding) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Plain char may be signed, which would make bytes from 128 up negative and break the
    // comparisons and the table index below.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 128 && encoding == base::Encoding::utf8) {
      // next_utf8 moves `at` past the character when the bytes form one. If they don't, the byte
      // falls through to the branches below and is shown as a code page 437 glyph.
      std::size_t at = i;
      if (base::next_utf8(bytes, at)) {  // a character as it is
        out.append(bytes.substr(i, at - i));
        // The loop's own ++i follows: a character of 3 bytes at index 4 leaves `at` at 7, so i
        // becomes 6 and the next round starts at 7.
        i = at - 1;
        continue;
      }
    }
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      // Tab, LF and CR must be tested before the general control range, which would otherwise
      // write them as hex.
      out += "\\r";
    } else if (b < 32 || b == 127) {
      static constexpr char hex[] = "0123456789ABCDEF";
      // Two hex digits, high half first: byte 26 is written as \x1A.
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else if (b >= 128) {
      // A Latin-1 byte has the same value as its Unicode code point, so 0xE4 becomes U+00E4
      // directly; code page 437 needs its table.
      base::append_utf8(out, encoding == base::Encoding::latin1 ? char32_t{b} : base::cp437_glyph(b));
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string number(std::uint64_t n) { return base::decimal(static_cast<long long>(n)); }

// "a, b, c" with ", ..." when the count holds more than the list.
template <typename List, typename Format>
std::string listed(const List& list, std::uint64_t count, Format format) {
  std::string out;
  for (const auto& item : list) {
    if (!out.empty()) out += ", ";
    out += format(item);
  }
  // The lists stop at their first few entries, so 7 lines counted with 5 kept print as five
  // numbers followed by ", ...".
  if (count > list.size()) out += ", ...";
  return out;
}

std::string message_at(const MessageRef& m) { return "message " + number(m.number) + " at line " + number(m.line); }

std::string messages_listed(const MessageList& list) { return listed(list.first, list.count, message_at); }

std::string lines_listed(const std::vector<std::uint64_t>& lines, std::uint64_t count) {
  // Singular needs both numbers to be 1: one line kept out of several counted would still be
  // "lines".
  return (lines.size() == 1 && count == 1 ? "line " : "lines ") + listed(lines, count, number);
}

// A name and its line, as `encoding` shows it.
auto name_at(base::Encoding encoding) {
  // Captures the encoding by value because the returned function is used after name_at has ended.
  return [encoding](const NameRef& n) {
    std::string out = in_quotes(n.name, encoding) + " (line " + number(n.line);
    if (n.earlier_line > 0) out += ", first at line " + number(n.earlier_line);
    return out + ")";
  };
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return number(n) + " " + (n == 1 ? one : many);
}

void section_text(const CheckReport& r, std::string& out) {
  if (r.section_line == 0) {
    // A message base's: its messages are rendered in the layout it frames.
    out += "  section: built in, for a message base (" + r.section_extensions + ")\n";
  } else {
    out += "  section: line " + number(r.section_line) + " of " + base::shown_name(r.data_file) + " (" + in_quotes(r.section_extensions, r.encoding) +
           ")\n";
  }
  out += "    First Line " + in_quotes(r.first_line, r.encoding) + "  Subject " + in_quotes(r.subject, r.encoding) + "  Last Line " +
         in_quotes(r.last_line, r.encoding) + "\n";
}

// Tells where the position came from and then what the first message has there. The two parts are
// tested separately, as a position exists even when no Subject entry was found.
void subject_text(const CheckReport& r, std::string& out) {
  if (r.subject_position == 0) {
    out += "  subject position: none (no message)\n";
    return;
  }
  const std::string at = number(static_cast<std::uint64_t>(r.subject_position));
  out += "  subject position: line " + at + " of each message";
  if (r.subject_found_at == 0) {
    out += " (no line after the first start line holds the Subject entry)\n";
  } else if (static_cast<std::uint64_t>(r.subject_position) > r.first_message_lines) {
    out += " (the Subject entry stands in line " + number(r.subject_found_at) + ", after the first message)\n";
  } else {
    out += " (the Subject entry stands in line " + number(r.subject_found_at) + ", in the first message)\n";
  }
  // Beyond the end of the first message there is no line to quote: position 5 in a message of 3
  // lines prints "3 lines, none at that position" instead of an empty pair of quotes.
  if (static_cast<std::uint64_t>(r.subject_position) <= r.first_message_lines) {
    out += "    first message, line " + at + ": " + in_quotes(r.first_subject_line, r.encoding) + "\n";
  } else {
    out += "    first message: " + plural(r.first_message_lines, "line", "lines") + ", none at that position\n";
  }
}

void messages_text(const CheckReport& r, std::string& out) {
  out += "  messages: " + number(r.messages);
  // The shortest and longest refs hold zeros when there is no message, so they are left out.
  if (r.messages > 0) {
    out += "; shortest " + plural(r.shortest.lines, "line", "lines") + " (" + message_at(r.shortest) + ")";
    out += "; longest " + plural(r.longest.lines, "line", "lines") + " (" + message_at(r.longest) + ")";
  }
  out += "\n";
  if (r.over_long.count > 0) {
    out += "    over-long (over 240 lines, cut to 240): " + number(r.over_long.count) + ": " +
           messages_listed(r.over_long) + "\n";
  }
  out += "  lines outside messages: " + number(r.outside_lines);
  if (r.outside_lines > 0) {
    // The total of ranges is passed as the count, so the list ends in ", ..." when the report kept
    // fewer ranges than it counted.
    out += " in " + plural(r.outside_ranges, "range", "ranges") + ": " +
           listed(r.first_outside, r.outside_ranges, [](const LineRange& range) {
             return range.first == range.last ? number(range.first) : number(range.first) + "-" + number(range.last);
           });
  }
  out += "\n";
}

void name_list_text(const CheckReport& r, std::string& out) {
  out += "  names: " + number(r.name_count);
  if (r.spelling_count > 0) out += ", searched by " + number(r.spelling_count) + " spellings";
  // Given by -e and -f, a name is told by its place among them.
  if (r.names_given) out += " (given by -e or -f; a line is a place in that list)";
  out += "\n";
  if (r.empty_names.count > 0) {
    out += "    empty (never found): " + number(r.empty_names.count) + ", " +
           lines_listed(r.empty_names.first, r.empty_names.count) + "\n";
  }
  if (r.names_twice.count > 0) {
    out += "    given twice: " + number(r.names_twice.count) + ": " +
           listed(r.names_twice.first, r.names_twice.count, name_at(r.encoding)) + "\n";
  }
  if (r.spellings_shared.count > 0) {
    out += "    spellings of two names (a hit of both): " + number(r.spellings_shared.count) + ": " +
           listed(r.spellings_shared.first, r.spellings_shared.count, name_at(r.encoding)) + "\n";
  }
  if (r.names_beyond_ascii.count > 0) {
    out += "    letters beyond a..z, A..Z (found in capitals only as listed): " +
           number(r.names_beyond_ascii.count) + ": " +
           listed(r.names_beyond_ascii.first, r.names_beyond_ascii.count, name_at(r.encoding)) + "\n";
  }
}

// With field entries: the kind's table, and the fields of the first few
// messages.
void fields_text(const CheckReport& r, std::string& out) {
  if (!r.fields_read) return;
  if (r.fields_kind.empty()) {
    out += "  fields: " + base::shown_name(r.fields_file) + " has no entries for this extension\n";
    return;
  }
  if (r.fields_file.empty()) {
    out += "  fields (built in, by the layout of " + r.fields_kind + "):\n";
  } else {
    out += "  fields (" + base::shown_name(r.fields_file) + ", table " + base::to_utf8(r.fields_kind, r.encoding) +
           "):\n";
  }
  for (const CheckReport::MessageFieldValues& m : r.first_fields) {
    out += "    message " + number(m.message.number) + " (line " + number(m.message.line) + "):";
    for (const auto& [key, value] : m.values) {
      out += " " + key + " " + (value ? "\"" + base::to_utf8(*value, r.encoding) + "\"" : std::string("(missing)"));
    }
    out += "\n";
  }
}

// The warnings in their order; the error a run ends in when no warning
// tells it stands after the line that is too long.
void warnings_text(const CheckReport& r, const std::vector<CheckWarning>& warnings, std::string& out) {
  const auto warn = [&out](const std::string& text) { out += "  warning: " + text + "\n"; };
  const bool error_untold = r.too_long_line == 0 && r.never_ends == 0 && !r.run_error.empty();
  bool error_told = false;
  const auto tell_error = [&] {
    if (error_untold && !error_told) out += "  error: a run ends with \"" + r.run_error + "\"\n";
    error_told = true;
  };
  for (const CheckWarning& w : warnings) {
    if (w.kind > WarningKind::line_too_long) tell_error();
    switch (w.kind) {
      case WarningKind::subject_missing:
        warn(plural(w.count, "message", "messages") + " whose line " +
             number(static_cast<std::uint64_t>(r.subject_position)) +
             " does not hold the Subject entry: " + listed(w.messages, w.count, message_at));
        break;
      case WarningKind::first_line_inside_message:
        warn(plural(w.count, "line inside a message holds", "lines inside messages hold") +
             " the First Line entry (the end of a message probably missed): " + lines_listed(w.lines, w.count));
        break;
      case WarningKind::first_message_never_ends:
        warn("the first message (line " + number(w.lines.front()) + ") never ends: a run ends in the box \"" +
             r.run_error + "\"");
        break;
      case WarningKind::line_too_long:
        warn("line " + number(w.lines.front()) + " is longer than " + number(datafile::max_line_length) +
             " bytes: a run ends there with \"" + r.run_error + "\"");
        break;
      case WarningKind::lf_line_ends:
        warn("LF line ends and no CR: the whole file is read as one line (" + plural(w.count, "LF", "LFs") + ")");
        out += "    --lf reads LF line ends as lines\n";
        break;
      case WarningKind::nul_bytes:
        warn(plural(w.count, "NUL byte", "NUL bytes") + ", dropped when read, in " + lines_listed(w.lines, w.line_count));
        break;
      case WarningKind::ctrl_z_before_end: {
        const std::uint64_t line = w.lines.front();
        const std::string where = w.in_line     ? "in line " + number(line)
                                  : line == 1 ? std::string("at the start of the file")
                                              : "after line " + number(line - 1);
        warn("a Ctrl-Z " + where + " (byte " + number(w.offset) + " from 0) ends the file: the " +
             plural(w.bytes_after, "byte after it is", "bytes after it are") + " never read");
        break;
      }
      case WarningKind::names_utf8:
        warn(plural(w.count, "name is", "names are") + " UTF-8, never found in a " +
             std::string(base::encoding_name(r.encoding)) + " capture as written" +
             (r.capture_utf8 ? "; the capture is UTF-8 too (-E utf-8 reads it and the names so): "
                             : " (--names-utf8 converts them): ") +
             listed(r.names_utf8.first, r.names_utf8.count, name_at(base::Encoding::utf8)));
        break;
      case WarningKind::names_left_out:
        warn(plural(w.count, "name is", "names are") + " left out of the search, with a character that " +
             std::string(base::encoding_name(r.encoding)) + " cannot hold: " +
             listed(r.names_left_out.first, r.names_left_out.count, name_at(base::Encoding::utf8)));
        break;
      case WarningKind::rule_never_found:
        warn(plural(w.count, "name of the rule stands", "names of the rule stand") +
             " only for names that are never found (empty or left out): " +
             listed(r.rule_never_found.first, r.rule_never_found.count, name_at(r.encoding)));
        break;
      case WarningKind::capture_utf8:
        warn("the capture is UTF-8 (" + plural(w.count, "character", "characters") + " beyond ASCII, from line " +
             number(w.lines.front()) + "), never matched by names converted to " +
             std::string(base::encoding_name(r.encoding)) + " (-E utf-8 reads it so)");
        break;
      case WarningKind::field_never_found: {
        std::string keys;
        for (const std::string& key : w.fields) keys += (keys.empty() ? "" : ", ") + key;
        warn(plural(w.count, "field", "fields") + " of the entries found in no message: " + keys);
        break;
      }
      case WarningKind::joined_text_too_long:
        warn(plural(w.count, "message is", "messages are") + " over " + number(base::max_text_length) +
             " bytes when joined (a run in ALL mode ends there): " + listed(w.messages, w.count, message_at));
        break;
    }
  }
  tell_error();
  const std::uint64_t n = warnings.size();
  out += n == 0 ? "  no warnings\n" : "  " + plural(n, "warning", "warnings") + "\n";
}

class TextPrinter final : public CheckPrinter {
 public:
  void file(const CheckReport& r, const std::vector<CheckWarning>& warnings) override {
    if (!r.error.empty()) return;  // told on standard error
    std::string out = base::shown_name(r.file) + "\n";
    section_text(r, out);
    subject_text(r, out);
    messages_text(r, out);
    name_list_text(r, out);
    fields_text(r, out);
    warnings_text(r, warnings, out);
    base::write_out(1, out);
  }
  // "total: 4 files checked, 1 failed, 2 with warnings"
  void total(const CheckTotal& t) override {
    base::write_out(1, "total: " + plural(static_cast<std::uint64_t>(t.files), "file", "files") + " checked, " +
                           number(static_cast<std::uint64_t>(t.failed)) + " failed, " +
                           number(static_cast<std::uint64_t>(t.warned)) + " with warnings\n");
  }
};

}  // namespace

std::unique_ptr<CheckPrinter> check_text_printer() { return std::make_unique<TextPrinter>(); }

}  // namespace check
