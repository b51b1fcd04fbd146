// The check's report as text for a person, and as one JSON object (one line)
// for a script. Entries, names and lines are code page 437 and come out as
// UTF-8; in the text, entries stand in double quotes with control bytes
// escaped, so their blanks show ("--- ").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/check.hpp"

namespace run {

std::string check_text(const CheckReport& report);
// One line, ended by LF.
std::string check_json_line(const CheckReport& report);

// `wordsnip --check [-a] [-d DATAFILE] [--json] FILE...`: checks the files in
// order with the data file named and writes their reports on standard output;
// errors go to standard error as "wordsnip: FILE: text". Returns the exit
// status: 0 when nothing was warned about, 1 when something was, 2 when a file
// could not be checked or a run of it would end in an error.
int run_check(const std::vector<std::string>& files, const std::string& data_file, bool all_mode, bool json);

}  // namespace run
