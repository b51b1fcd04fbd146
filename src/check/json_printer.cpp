// The check's report as one JSON object on a line, for a script.
#include <nlohmann/json.hpp>

#include "base/bytes.hpp"
#include "base/cp437.hpp"
#include "base/encoding.hpp"
#include "base/failure.hpp"
#include "base/standard_output.hpp"
#include "check/printer.hpp"

namespace check {
namespace {

// Keys in the order they are set: one order for every object of a kind.
using json = nlohmann::ordered_json;

// Each inner pair starts with a string, so nlohmann reads the braces as an object and not as an
// array of arrays.
json message_json(const MessageRef& m) { return {{"message", m.number}, {"line", m.line}, {"lines", m.lines}}; }

json messages_json(const MessageList& list) {
  // Starts as an array so that an empty list prints as [] and not as null.
  json first = json::array();
  for (const MessageRef& m : list.first) first.push_back(message_json(m));
  // The count can be larger than the array: with 9 messages counted, "count" is 9 and "first"
  // holds 5.
  return {{"count", list.count}, {"first", first}};
}

json lines_json(std::uint64_t count, const std::vector<std::uint64_t>& lines) {
  return {{"count", count}, {"lines", lines}};
}

// The encoding is a parameter because the names found to be UTF-8 must be decoded as such,
// whatever the captures are in.
json names_json(const NameList& list, base::Encoding encoding) {
  json first = json::array();
  for (const NameRef& n : list.first) {
    json name = {{"name", base::to_utf8(n.name, encoding)}, {"line", n.line}};
    // Set just for names given twice; the key means the line of the earlier name, not the
    // section's First Line entry.
    if (n.earlier_line > 0) name["first_line"] = n.earlier_line;
    first.push_back(name);
  }
  return {{"count", list.count}, {"first", first}};
}

json warnings_json(const CheckReport& r, const std::vector<CheckWarning>& warnings) {
  json list = json::array();
  for (const CheckWarning& w : warnings) {
    json entry = {{"kind", warning_name(w.kind)}, {"count", w.count}};
    if (about_messages(w.kind)) {
      json first = json::array();
      for (const MessageRef& m : w.messages) first.push_back(message_json(m));
      entry["first"] = std::move(first);
    } else {
      entry["lines"] = w.lines;
    }
    if (w.kind == WarningKind::nul_bytes) entry["line_count"] = w.line_count;
    if (w.kind == WarningKind::lf_line_ends) entry["option"] = "--lf";
    if (w.kind == WarningKind::names_utf8) {
      entry["names"] = names_json(r.names_utf8, base::Encoding::utf8)["first"];
      entry["option"] = r.capture_utf8 ? "-E utf-8" : "--names-utf8";
    }
    if (w.kind == WarningKind::capture_utf8) entry["option"] = "-E utf-8";
    if (w.kind == WarningKind::field_never_found) entry["fields"] = w.fields;
    if (w.kind == WarningKind::rule_never_found) entry["names"] = names_json(r.rule_never_found, r.encoding)["first"];
    if (w.kind == WarningKind::names_left_out) entry["names"] = names_json(r.names_left_out, base::Encoding::utf8)["first"];
    if (w.kind == WarningKind::ctrl_z_before_end) {
      entry["in_line"] = w.in_line;
      entry["offset"] = w.offset;
      entry["bytes_after"] = w.bytes_after;
    }
    list.push_back(std::move(entry));
  }
  return list;
}

std::string check_json_line(const CheckReport& r, const std::vector<CheckWarning>& warnings) {
  json j;
  j["type"] = r.error.empty() ? "check" : "check_error";
  j["file"] = base::as_utf8(r.file);
  // A name that is not UTF-8 is shown decoded, and given byte for byte.
  if (!base::is_utf8(r.file)) j["file_bytes"] = base::base64(r.file);
  j["data_file"] = base::as_utf8(r.data_file);
  if (!r.error.empty()) {
    j["error"] = base::as_utf8(r.error);
    j["error_kind"] = base::error_kind(r.error);
    return j.dump() + "\n";
  }
  j["section"] = {{"line", r.section_line},
                  {"extension_line", base::to_utf8(r.section_extensions, r.encoding)},
                  {"first_line", base::to_utf8(r.first_line, r.encoding)},
                  {"subject", base::to_utf8(r.subject, r.encoding)},
                  {"last_line", base::to_utf8(r.last_line, r.encoding)}};
  json subject = {{"position", r.subject_position}};
  subject["found_at_line"] = r.subject_found_at == 0 ? json(nullptr) : json(r.subject_found_at);
  if (r.subject_position > 0 && static_cast<std::uint64_t>(r.subject_position) <= r.first_message_lines) {
    subject["first_message_line"] = base::to_utf8(r.first_subject_line, r.encoding);
  } else {
    subject["first_message_line"] = nullptr;
  }
  j["subject_position"] = subject;
  json messages = {{"count", r.messages}, {"over_long", messages_json(r.over_long)}};
  messages["shortest"] = r.messages > 0 ? message_json(r.shortest) : json(nullptr);
  messages["longest"] = r.messages > 0 ? message_json(r.longest) : json(nullptr);
  j["messages"] = messages;
  json ranges = json::array();
  for (const LineRange& range : r.first_outside) ranges.push_back({range.first, range.last});
  j["outside_messages"] = {{"lines", r.outside_lines}, {"ranges", r.outside_ranges}, {"first", ranges}};
  j["names"] = {{"count", r.name_count},
                {"empty", lines_json(r.empty_names.count, r.empty_names.first)},
                {"given_twice", names_json(r.names_twice, r.encoding)},
                {"beyond_ascii", names_json(r.names_beyond_ascii, r.encoding)}};
  if (r.fields_read) {
    json first = json::array();
    for (const CheckReport::MessageFieldValues& m : r.first_fields) {
      json values = json::object();
      for (const auto& [key, value] : m.values) values[key] = value ? json(base::to_utf8(*value, r.encoding)) : json(nullptr);
      first.push_back({{"message", message_json(m.message)}, {"values", values}});
    }
    j["fields"] = {{"file", r.fields_file.empty() ? json(nullptr) : json(base::as_utf8(r.fields_file))},
                   {"table", r.fields_kind.empty() ? json(nullptr) : json(base::to_utf8(r.fields_kind, r.encoding))},
                   {"first", first}};
  }
  if (r.names_given) j["names"]["given"] = true;
  if (r.spelling_count > 0) {
    j["names"]["spellings"] = r.spelling_count;
    j["names"]["spellings_shared"] = names_json(r.spellings_shared, r.encoding);
  }
  j["warnings"] = warnings_json(r, warnings);
  j["run_error"] = r.run_error.empty() ? json(nullptr) : json(base::as_utf8(r.run_error));
  j["run_error_kind"] = r.run_error.empty() ? json(nullptr) : json(base::error_kind(r.run_error));
  return j.dump() + "\n";
}

class JsonPrinter final : public CheckPrinter {
 public:
  void file(const CheckReport& r, const std::vector<CheckWarning>& warnings) override {
    base::write_out(1, check_json_line(r, warnings));
  }
  // {"type":"passed_over","extension":"GZ","files":764,"hint":"-z reads compressed files"}
  void passed_over(const std::string& extension, long long files, const std::string& hint) override {
    const json j{{"type", "passed_over"},
                 {"extension", base::as_utf8(extension)},
                 {"files", files},
                 {"hint", hint.empty() ? json(nullptr) : json(base::as_utf8(hint))}};
    base::write_out(1, j.dump() + "\n");
  }
  // {"type":"total","files":4,"failed":1,"warned":2,"passed_over":0}
  void total(const CheckTotal& t) override {
    const json j{{"type", "total"},
                 {"files", t.files},
                 {"failed", t.failed},
                 {"warned", t.warned},
                 {"passed_over", t.passed_over}};
    base::write_out(1, j.dump() + "\n");
  }
};

}  // namespace

std::unique_ptr<CheckPrinter> check_json_printer() { return std::make_unique<JsonPrinter>(); }

}  // namespace check
