// `wordsnip --check [-d DATAFILE] [--json] FILE...`: checks each FILE as a run
// would read it and writes the reports on standard output, as text or as one
// JSON object per line; errors go to standard error as "wordsnip: FILE: text".
// Exit status: 0 when nothing was warned about, 1 when something was, 2 when
// a file could not be checked or a run of it would end in an error, and on a
// usage error.
#pragma once

namespace run {

// True when the arguments ask for the check (a "--check" before any "--").
bool is_check_command(int argc, char** argv);

int run_check_command(int argc, char** argv);

}  // namespace run
