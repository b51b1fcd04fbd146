// The check's reports on standard output, in one format chosen once for the
// check: as text for a person (text_printer.cpp), or as one JSON object on a
// line for a script (json_printer.cpp). Entries, names and lines are in the
// captures' encoding (code page 437 unless told) and come out as UTF-8; in the text, entries stand in double quotes with
// control bytes escaped, so their blanks show ("--- "). A file that could not
// be checked has no text (its error is on standard error) and an object of
// its file, data file and error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "check/warnings.hpp"

namespace check {

// The counts of a check over walked folders, told at its end.
struct CheckTotal {
  long long files = 0;        // checked, or failed to
  long long failed = 0;       // could not be checked, or a run would end in an error
  long long warned = 0;       // checked with warnings
  long long passed_over = 0;  // regular files the walks passed over (no section)
};

class CheckPrinter {
 public:
  virtual ~CheckPrinter() = default;
  // The report of one file and its warnings (check_warnings of it).
  virtual void file(const CheckReport& report, const std::vector<CheckWarning>& warnings) = 0;
  // Files the walks passed over, by extension ("" none), before the first file.
  virtual void passed_over(const std::string& /*extension*/, long long /*files*/, const std::string& /*hint*/) {}
  // The total of a check that walked a folder, after the last file.
  virtual void total(const CheckTotal& total) = 0;
};

std::unique_ptr<CheckPrinter> check_text_printer();
std::unique_ptr<CheckPrinter> check_json_printer();

}  // namespace check
