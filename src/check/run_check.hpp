// The check mode: each file checked in order, its report told by the
// printer chosen for the check.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "check/printer.hpp"

namespace check {

// `wordsnip --check [-a] [-d DATAFILE] [--json] FILE...`: checks the files in
// order (the captures of the command line), each with the data file named and tells their reports on standard output;
// errors go to standard error as "wordsnip: FILE: text". Returns the exit
// status: 0 when nothing was warned about, 1 when something was, 2 when a file
// could not be checked or a run of it would end in an error.
// `requests` calls the check it is given for each file in turn.
// A check that walked folders (`walked`) ends with its total; when the walks
// passed over files (`passed_over` of them) and no file was checked at all,
// the status is 2. The error of a data file that cannot be read
// (`data_file_error`, of `data_file`) is said once, not for each file.
struct CheckRun {
  bool walked = false;
  long long passed_over = 0;
  std::string data_file;
  std::string data_file_error;
};
using CheckEach = std::function<void(const CheckRequest&)>;
int run_check(const std::function<void(const CheckEach&)>& requests, CheckPrinter& printer, const CheckRun& run = {});

}  // namespace check
