// The unforeseen-failure path: every failure the program does not handle on
// its own (files, memory, texts too long to hold) is thrown as a Failure and
// caught once, at the top of the run, which writes the failure report.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

class Failure : public std::runtime_error {
 public:
  // `description` is the fixed wording shown to the user ("File not found");
  // `where` says where it happened ("opening WORDSNIP.DAT"), or is empty.
  Failure(std::string description, std::string where)
      : std::runtime_error(description), description_(std::move(description)), where_(std::move(where)) {}
  const std::string& description() const { return description_; }
  const std::string& where() const { return where_; }

 private:
  std::string description_;
  std::string where_;
};

// The description line of a failure, one screen row at most: what the
// failure report, a summary line and a check report give.
std::string description_line(const Failure& failure);

// The words of an error text without the blanks that the box centres some
// texts between ("    MISSING SEARCH INFO FILE    "): what a summary line,
// a check report and standard error give.
std::string error_words(std::string_view text);

// The kind of an error text that a run, a batch or a check ends a file with,
// one of a fixed list, for scripts that act on the cause rather than the
// wording: missing_file, permission_denied, bad_argument, no_section,
// data_file, bad_last_line, line_too_long, joined_text_too_long, read_error,
// write_error, clash, resources, other.
std::string_view error_kind(std::string_view error);

// Thrown at a polling point or a block read once a terminating signal has
// arrived; caught at the top of the run like a Failure, but reported by the
// exit status alone.
struct Interrupted {
  int signal_number;
};

}  // namespace base
