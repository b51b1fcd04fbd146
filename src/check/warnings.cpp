#include "check/warnings.hpp"

namespace check {
namespace {

CheckWarning of_messages(WarningKind kind, const MessageList& list) {
  return {.kind = kind, .count = list.count, .messages = list.first};
}

CheckWarning of_lines(WarningKind kind, std::uint64_t count, std::vector<std::uint64_t> lines) {
  return {.kind = kind, .count = count, .lines = std::move(lines)};
}

}  // namespace

std::string_view warning_name(WarningKind kind) {
  switch (kind) {
    case WarningKind::subject_missing: return "subject_missing";
    case WarningKind::first_line_inside_message: return "first_line_inside_message";
    case WarningKind::first_message_never_ends: return "first_message_never_ends";
    case WarningKind::line_too_long: return "line_too_long";
    case WarningKind::lf_line_ends: return "lf_line_ends";
    case WarningKind::nul_bytes: return "nul_bytes";
    case WarningKind::ctrl_z_before_end: return "ctrl_z_before_end";
    case WarningKind::joined_text_too_long: return "joined_text_too_long";
    case WarningKind::names_utf8: return "names_utf8";
    case WarningKind::capture_utf8: return "capture_utf8";
    case WarningKind::names_left_out: return "names_left_out";
    case WarningKind::field_never_found: return "field_never_found";
    case WarningKind::rule_never_found: return "rule_never_found";
  }
  return "?";
}

// Must agree with which helper builds the kind below: the JSON printer uses it to choose between
// `messages` and `lines`, and the wrong one would print empty.
bool about_messages(WarningKind kind) {
  return kind == WarningKind::subject_missing || kind == WarningKind::joined_text_too_long;
}

std::vector<CheckWarning> check_warnings(const CheckReport& r) {
  std::vector<CheckWarning> list;
  if (!r.error.empty()) return list;  // a file not checked
  if (r.subject_missing.count > 0) list.push_back(of_messages(WarningKind::subject_missing, r.subject_missing));
  if (r.first_line_inside.count > 0) {
    list.push_back(of_lines(WarningKind::first_line_inside_message, r.first_line_inside.count, r.first_line_inside.first));
  }
  if (r.never_ends > 0) list.push_back(of_lines(WarningKind::first_message_never_ends, 1, {r.never_ends}));
  if (r.too_long_line > 0) list.push_back(of_lines(WarningKind::line_too_long, 1, {r.too_long_line}));
  if (r.lf_only) list.push_back(of_lines(WarningKind::lf_line_ends, r.lf_bytes, {1}));
  if (r.nul_bytes > 0) {
    CheckWarning w = of_lines(WarningKind::nul_bytes, r.nul_bytes, r.nul_lines.first);
    w.line_count = r.nul_lines.count;
    list.push_back(std::move(w));
  }
  if (r.ctrl_z_line > 0) {
    CheckWarning w = of_lines(WarningKind::ctrl_z_before_end, 1, {r.ctrl_z_line});
    w.in_line = r.ctrl_z_in_line;
    w.offset = r.ctrl_z_offset;
    w.bytes_after = r.after_ctrl_z;
    list.push_back(std::move(w));
  }
  if (r.joined_too_long.count > 0) list.push_back(of_messages(WarningKind::joined_text_too_long, r.joined_too_long));
  if (r.names_utf8.count > 0) {
    std::vector<std::uint64_t> lines;
    for (const NameRef& name : r.names_utf8.first) lines.push_back(name.line);
    list.push_back(of_lines(WarningKind::names_utf8, r.names_utf8.count, std::move(lines)));
  }
  if (r.names_left_out.count > 0) {
    std::vector<std::uint64_t> lines;
    for (const NameRef& name : r.names_left_out.first) lines.push_back(name.line);
    list.push_back(of_lines(WarningKind::names_left_out, r.names_left_out.count, std::move(lines)));
  }
  if (r.rule_never_found.count > 0) {
    std::vector<std::uint64_t> lines;
    for (const NameRef& name : r.rule_never_found.first) lines.push_back(name.line);
    list.push_back(of_lines(WarningKind::rule_never_found, r.rule_never_found.count, std::move(lines)));
  }
  if (r.capture_utf8 && r.converted_beyond_ascii) {
    list.push_back(of_lines(WarningKind::capture_utf8, r.utf8_characters, {r.utf8_first_line}));
  }
  if (!r.fields_never_found.empty()) {
    CheckWarning warning = of_lines(WarningKind::field_never_found, r.fields_never_found.size(), {});
    warning.fields = r.fields_never_found;
    list.push_back(std::move(warning));
  }
  return list;
}

}  // namespace check
