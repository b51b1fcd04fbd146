// The check's reports on standard output, in one format chosen once for the
// check: as text for a person (check_text.cpp), or as one JSON object on a
// line for a script (check_json.cpp). Entries, names and lines are code page
// 437 and come out as UTF-8; in the text, entries stand in double quotes with
// control bytes escaped, so their blanks show ("--- "). A file that could not
// be checked has no text (its error is on standard error) and an object of
// its file, data file and error.
#pragma once

#include <memory>
#include <vector>

#include "check/check.hpp"
#include "check/warnings.hpp"

namespace check {

class CheckPrinter {
 public:
  virtual ~CheckPrinter() = default;
  // The report of one file and its warnings (check_warnings of it).
  virtual void file(const CheckReport& report, const std::vector<CheckWarning>& warnings) = 0;
};

std::unique_ptr<CheckPrinter> check_text_printer();
std::unique_ptr<CheckPrinter> check_json_printer();

}  // namespace check
