/*
 * Renders a CheckReport as indented text or as one line of JSON, and runs the check over a list of
 * files. check_text appends its sections in order to one string through the *_text helpers;
 * check_json_line builds the same facts from the *_json helpers. Lists in the report may hold
 * fewer items than their count, so both forms give the count beside the list. run_check picks the
 * form, sends errors to standard error and folds the results into one exit status, which a pending
 * signal overrides.
 */
#include "run/check_output.hpp"

#include <nlohmann/json.hpp>

#include "base/bytes.hpp"
#include "base/cp437.hpp"
#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/standard_output.hpp"
#include "datafile/line_reader.hpp"

namespace run {
namespace {

using nlohmann::json;

// An entry or a line in double quotes: control bytes, '"' and '\' escaped.
std::string in_quotes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // char may be signed, which would make bytes from 128 up negative and send them into the
    // control byte branch.
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 32 || b == 127) {
      // The tab, LF and CR branches come first, so this one takes the other control bytes: byte 26
      // gives 1 and 10, written "\x1A".
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else if (b >= 128) {
      base::append_utf8(out, base::cp437_glyph(b));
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
  if (count > list.size()) out += ", ...";
  return out;
}

std::string message_at(const MessageRef& m) { return "message " + number(m.number) + " at line " + number(m.line); }

std::string messages_listed(const MessageList& list) { return listed(list.first, list.count, message_at); }

std::string lines_listed(const std::vector<std::uint64_t>& lines, std::uint64_t count) {
  return (lines.size() == 1 && count == 1 ? "line " : "lines ") + listed(lines, count, number);
}

std::string name_at(const NameRef& n) {
  std::string out = in_quotes(n.name) + " (line " + number(n.line);
  // An earlier_line of 0 means that there is no earlier entry to point to.
  if (n.earlier_line > 0) out += ", first at line " + number(n.earlier_line);
  return out + ")";
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return number(n) + " " + (n == 1 ? one : many);
}

void section_text(const CheckReport& r, std::string& out) {
  out += "  section: line " + number(r.section_line) + " of " + r.data_file + " (" + in_quotes(r.section_extensions) +
         ")\n";
  out += "    First Line " + in_quotes(r.first_line) + "  Subject " + in_quotes(r.subject) + "  Last Line " +
         in_quotes(r.last_line) + "\n";
}

void subject_text(const CheckReport& r, std::string& out) {
  // Position 0 stands for no message. Returning here keeps 0 from passing the "within the first
  // message" test below, which compares only with the upper bound.
  if (r.subject_position == 0) {
    out += "  subject position: none (no message)\n";
    return;
  }
  const std::string at = number(static_cast<std::uint64_t>(r.subject_position));
  out += "  subject position: line " + at + " of each message";
  // found_at of 0 means that the entry was not found. Otherwise the position is compared with the
  // length of the first message: position 4 with 3 lines reads "after the first message", and the
  // next test then prints "none at that position" in place of a line.
  if (r.subject_found_at == 0) {
    out += " (no line after the first start line holds the Subject entry)\n";
  } else if (static_cast<std::uint64_t>(r.subject_position) > r.first_message_lines) {
    out += " (the Subject entry stands in line " + number(r.subject_found_at) + ", after the first message)\n";
  } else {
    out += " (the Subject entry stands in line " + number(r.subject_found_at) + ", in the first message)\n";
  }
  if (static_cast<std::uint64_t>(r.subject_position) <= r.first_message_lines) {
    out += "    first message, line " + at + ": " + in_quotes(r.first_subject_line) + "\n";
  } else {
    out += "    first message: " + plural(r.first_message_lines, "line", "lines") + ", none at that position\n";
  }
}

void messages_text(const CheckReport& r, std::string& out) {
  out += "  messages: " + number(r.messages);
  // Without a message there is no shortest or longest one to name, so only the count is printed.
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
    out += " in " + plural(r.outside_ranges, "range", "ranges") + ": " +
           listed(r.first_outside, r.outside_ranges, [](const LineRange& range) {
             return range.first == range.last ? number(range.first) : number(range.first) + "-" + number(range.last);
           });
  }
  out += "\n";
}

void names_text(const CheckReport& r, std::string& out) {
  out += "  names: " + number(r.names) + "\n";
  if (r.empty_names.count > 0) {
    out += "    empty (never found): " + number(r.empty_names.count) + ", " +
           lines_listed(r.empty_names.first, r.empty_names.count) + "\n";
  }
  if (r.names_twice.count > 0) {
    out += "    given twice: " + number(r.names_twice.count) + ": " +
           listed(r.names_twice.first, r.names_twice.count, name_at) + "\n";
  }
  if (r.names_beyond_ascii.count > 0) {
    out += "    letters beyond a..z, A..Z (found in capitals only as listed): " +
           number(r.names_beyond_ascii.count) + ": " +
           listed(r.names_beyond_ascii.first, r.names_beyond_ascii.count, name_at) + "\n";
  }
}

void warnings_text(const CheckReport& r, std::string& out) {
  // Gives each warning the same indent and prefix; the text is appended to the caller's string
  // through the captured reference.
  const auto warn = [&out](const std::string& text) { out += "  warning: " + text + "\n"; };
  if (r.subject_missing.count > 0) {
    warn(plural(r.subject_missing.count, "message", "messages") + " whose line " +
         number(static_cast<std::uint64_t>(r.subject_position)) +
         " does not hold the Subject entry: " + messages_listed(r.subject_missing));
  }
  if (r.first_line_inside.count > 0) {
    warn(plural(r.first_line_inside.count, "line inside a message holds", "lines inside messages hold") +
         " the First Line entry (the end of a message probably missed): " +
         lines_listed(r.first_line_inside.first, r.first_line_inside.count));
  }
  // run_error is quoted inside this warning and the next one. The plain error line further down is
  // therefore printed only when neither of them has shown it.
  if (r.never_ends > 0) {
    warn("the first message (line " + number(r.never_ends) + ") never ends: a run ends in the box \"" + r.run_error +
         "\"");
  }
  if (r.too_long_line > 0) {
    warn("line " + number(r.too_long_line) + " is longer than " + number(datafile::max_line_length) +
         " bytes: a run ends there with \"" + r.run_error + "\"");
  } else if (!r.run_error.empty() && r.never_ends == 0) {
    out += "  error: a run ends with \"" + r.run_error + "\"\n";
  }
  if (r.lf_only) {
    warn("LF line ends and no CR: the whole file is read as one line (" + plural(r.lf_bytes, "LF", "LFs") + ")");
  }
  if (r.nul_bytes > 0) {
    warn(plural(r.nul_bytes, "NUL byte", "NUL bytes") + ", dropped when read, in " +
         lines_listed(r.nul_lines.first, r.nul_lines.count));
  }
  if (r.ctrl_z_line > 0) {
    const std::string where = r.ctrl_z_in_line     ? "in line " + number(r.ctrl_z_line)
                              : r.ctrl_z_line == 1 ? std::string("at the start of the file")
                                                   : "after line " + number(r.ctrl_z_line - 1);
    warn("a Ctrl-Z " + where + " (byte " + number(r.ctrl_z_offset) + " from 0) ends the file: the " +
         plural(r.after_ctrl_z, "byte after it is", "bytes after it are") + " never read");
  }
  if (r.joined_too_long.count > 0) {
    warn(plural(r.joined_too_long.count, "message is", "messages are") + " over " + number(base::max_text_length) +
         " bytes when joined (a run in ALL mode ends there): " + messages_listed(r.joined_too_long));
  }
  // The total comes from the report, as the exit status in run_check does, not from the calls of
  // warn. A warning added here must be counted there as well, or the two disagree.
  const int n = r.warnings();
  out += n == 0 ? "  no warnings\n" : "  " + plural(static_cast<std::uint64_t>(n), "warning", "warnings") + "\n";
}

json message_json(const MessageRef& m) { return {{"message", m.number}, {"line", m.line}, {"lines", m.lines}}; }

json messages_json(const MessageList& list) {
  // Starting from json::array() makes an empty list come out as [], where a default json value
  // would be null.
  json first = json::array();
  for (const MessageRef& m : list.first) first.push_back(message_json(m));
  return {{"count", list.count}, {"first", first}};
}

json lines_json(std::uint64_t count, const std::vector<std::uint64_t>& lines) {
  return {{"count", count}, {"lines", lines}};
}

json names_json(const NameList& list) {
  json first = json::array();
  for (const NameRef& n : list.first) {
    // Names must be converted first, because dump throws on a string that is not valid UTF-8.
    json name = {{"name", base::cp437_to_utf8(n.name)}, {"line", n.line}};
    // The key is left out when there is no earlier line, so a reader has to test for it.
    if (n.earlier_line > 0) name["first_line"] = n.earlier_line;
    first.push_back(name);
  }
  return {{"count", list.count}, {"first", first}};
}

json warnings_json(const CheckReport& r) {
  json w = json::array();
  // details is taken by value, so the kind can be added to it before it is moved into the array.
  const auto add = [&w](const char* kind, json details) {
    details["kind"] = kind;
    w.push_back(std::move(details));
  };
  if (r.subject_missing.count > 0) add("subject_missing", messages_json(r.subject_missing));
  if (r.first_line_inside.count > 0) {
    add("first_line_inside_message", lines_json(r.first_line_inside.count, r.first_line_inside.first));
  }
  // The inner braces around one number make an array of one, so "lines" is an array here as in the
  // kinds that list several lines.
  if (r.never_ends > 0) add("first_message_never_ends", {{"count", 1}, {"lines", {r.never_ends}}});
  if (r.too_long_line > 0) add("line_too_long", {{"count", 1}, {"lines", {r.too_long_line}}});
  if (r.lf_only) add("lf_line_ends", {{"count", r.lf_bytes}, {"lines", {1}}});
  if (r.nul_bytes > 0) {
    // count is the number of bytes here, so the number of lines needs a key of its own; comparing
    // it with the length of "lines" shows whether that list was cut short.
    add("nul_bytes", {{"count", r.nul_bytes}, {"lines", r.nul_lines.first}, {"line_count", r.nul_lines.count}});
  }
  if (r.ctrl_z_line > 0) {
    add("ctrl_z_before_end", {{"count", 1},
                              {"lines", {r.ctrl_z_line}},
                              {"in_line", r.ctrl_z_in_line},
                              {"offset", r.ctrl_z_offset},
                              {"bytes_after", r.after_ctrl_z}});
  }
  if (r.joined_too_long.count > 0) add("joined_text_too_long", messages_json(r.joined_too_long));
  return w;
}

}  // namespace

std::string check_text(const CheckReport& r) {
  std::string out = r.file + "\n";
  // A report with an error ends here, and none of the sections below is written for it.
  if (!r.error.empty()) return out + "  error: " + r.error + "\n";
  section_text(r, out);
  subject_text(r, out);
  messages_text(r, out);
  names_text(r, out);
  warnings_text(r, out);
  return out;
}

std::string check_json_line(const CheckReport& r) {
  json j;
  // Paths and error texts go through as_utf8, while text taken from the data file or the message
  // file goes through the code page 437 conversion.
  j["file"] = base::as_utf8(r.file);
  j["data_file"] = base::as_utf8(r.data_file);
  // An object with "error" holds just that key and the two file names, so a script must look for
  // it before it reads the others.
  if (!r.error.empty()) {
    j["error"] = base::as_utf8(r.error);
    return j.dump() + "\n";
  }
  j["section"] = {{"line", r.section_line},
                  {"extension_line", base::cp437_to_utf8(r.section_extensions)},
                  {"first_line", base::cp437_to_utf8(r.first_line)},
                  {"subject", base::cp437_to_utf8(r.subject)},
                  {"last_line", base::cp437_to_utf8(r.last_line)}};
  json subject = {{"position", r.subject_position}};
  subject["found_at_line"] = r.subject_found_at == 0 ? json(nullptr) : json(r.subject_found_at);
  // The test for a position above 0 is needed because 0 would pass the comparison with the first
  // message's length. subject_text gets the same effect by returning early.
  if (r.subject_position > 0 && static_cast<std::uint64_t>(r.subject_position) <= r.first_message_lines) {
    subject["first_message_line"] = base::cp437_to_utf8(r.first_subject_line);
  } else {
    subject["first_message_line"] = nullptr;
  }
  j["subject_position"] = subject;
  json messages = {{"count", r.messages}, {"over_long", messages_json(r.over_long)}};
  messages["shortest"] = r.messages > 0 ? message_json(r.shortest) : json(nullptr);
  messages["longest"] = r.messages > 0 ? message_json(r.longest) : json(nullptr);
  j["messages"] = messages;
  json ranges = json::array();
  // Two numbers in braces become an array, so each range is written as [first, last].
  for (const LineRange& range : r.first_outside) ranges.push_back({range.first, range.last});
  j["outside_messages"] = {{"lines", r.outside_lines}, {"ranges", r.outside_ranges}, {"first", ranges}};
  j["names"] = {{"count", r.names},
                {"empty", lines_json(r.empty_names.count, r.empty_names.first)},
                {"given_twice", names_json(r.names_twice)},
                {"beyond_ascii", names_json(r.names_beyond_ascii)}};
  j["warnings"] = warnings_json(r);
  // The key is present in both cases, null when a run would end without an error; a file that
  // could not be checked has "error" instead.
  j["run_error"] = r.run_error.empty() ? json(nullptr) : json(base::as_utf8(r.run_error));
  return j.dump() + "\n";
}

int run_check(const std::vector<std::string>& files, const std::string& data_file, bool all_mode, bool json) {
  int status = 0;
  for (const std::string& file : files) {
    // A signal ends the check between files or inside one, whose report is
    // then never written; the status says it.
    if (base::pending_signal() != 0) return 128 + base::pending_signal();
    CheckReport report;
    try {
      // An interrupt inside check_file arrives as an exception and is turned into the status used
      // between files, 128 plus the signal number: signal 2 gives 130.
      report = check_file({file, data_file, all_mode});
    } catch (const base::Interrupted& interrupted) {
      return 128 + interrupted.signal_number;
    }
    // A file that cannot be checked has its error on standard error alone,
    // and in the JSON as its object.
    if (json || report.error.empty()) base::write_out(1, json ? check_json_line(report) : check_text(report));
    if (!report.error.empty()) base::write_out(2, "wordsnip: " + report.file + ": " + report.error + "\n");
    if (!report.error.empty() || !report.run_error.empty()) {
      // Once set, 2 stays: the branch below raises only 0 to 1, so a later file with mere warnings
      // cannot lower it.
      status = 2;
    } else if (report.warnings() > 0 && status == 0) {
      status = 1;
    }
  }
  // Catches a signal that came after the last test in the loop, for instance while the last report
  // was written.
  if (base::pending_signal() != 0) return 128 + base::pending_signal();
  return status;
}

}  // namespace run
