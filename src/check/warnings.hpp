// What the check warns about, as one list made once from its report: the
// text and the JSON tell the same warnings, in this order, and the count of
// warnings and the exit status come from it too. Each warning counts what it
// is about (messages, lines or bytes) and keeps the first few of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"

namespace check {

enum class WarningKind {
  subject_missing,            // messages whose subject line lacks the Subject entry
  first_line_inside_message,  // body lines that hold the First Line entry
  first_message_never_ends,   // a run ends in the box of a bad Last Line entry
  line_too_long,              // a run ends at the line
  lf_line_ends,               // LF bytes and no CR: counts the LFs
  nul_bytes,                  // counts the bytes; `lines` and `line_count` the lines holding them
  ctrl_z_before_end,          // a Ctrl-Z with bytes after it
  joined_text_too_long,       // ALL mode: a run ends at the message
  names_utf8,                 // names in UTF-8 that the captures' encoding never holds as written
  capture_utf8,               // a UTF-8 capture that names converted by --names-utf8 never match
  names_left_out,             // names that --names-utf8 cannot convert, left out of the search
  field_never_found,          // --fields: a field the entries read that no message holds; counts them
  rule_never_found,           // names of --rule that stand only for names never found (empty, left out)
};

struct CheckWarning {
  WarningKind kind{};
  std::uint64_t count = 0;
  std::vector<MessageRef> messages{};  // the first few, for a warning about messages
  std::vector<std::uint64_t> lines{};  // the first few, for any other
  std::uint64_t line_count = 0;        // nul_bytes: the lines holding a NUL
  // ctrl_z_before_end: whether it ends a line begun before it, its offset
  // (from 0) and the bytes behind it.
  bool in_line = false;
  std::uint64_t offset = 0;
  std::uint64_t bytes_after = 0;
  std::vector<std::string> fields{};  // field_never_found: their keys
};

// The name of a kind in the JSON ("subject_missing").
std::string_view warning_name(WarningKind kind);
// Whether the warning keeps messages (else lines).
bool about_messages(WarningKind kind);

std::vector<CheckWarning> check_warnings(const CheckReport& report);

}  // namespace check
