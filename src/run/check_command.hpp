// `wordsnip --check [-d DATAFILE] [--json] FILE...`: checks each FILE as a run
// would read it and writes the reports on standard output, as text or as one
// JSON object per line; errors go to standard error as "wordsnip: FILE: text".
// Exit status: 0 when nothing was warned about, 1 when something was, 2 when
// a file could not be checked or a run of it would end in an error, and on a
// usage error.
#pragma once

#include <string>
#include <vector>

namespace run {

// True when the arguments ask for the check (a "--check" before any "--").
bool is_check_command(int argc, char** argv);

// Reads the check's options (--check, -d/--data, --json, --) and runs it.
int run_check_command(int argc, char** argv);

// Checks the files in order, with the data file named, and writes the reports.
int run_check(const std::vector<std::string>& files, const std::string& data_file, bool json);

}  // namespace run
