// The run sequence: the program's main procedure and the only loop over
// messages. Start-up and title frame, the argument, the data file, the set-up
// menu, the progress screen, the message file and the report files, the
// scanning loop, the finish with its completion screen, the final wait for
// Esc and the end. The keyboard is polled at exactly three kinds of point:
// after every line read while a message start is sought, after every line
// read past line 240 of a message, and once after every message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "run/argument.hpp"
#include "run/run_options.hpp"
#include "run/state.hpp"

namespace run {

// The whole run; returns the exit status (0 for every orderly end, 128 + n
// when signal n ended it). `record`, when given, receives the run's counts,
// report files and error text.
int run_program(console::Console& con, std::string_view command_tail, const RunOptions& options = {},
                RunRecord* record = nullptr);
// The same run of a file already named (a FILE of a batch, by its path):
// the argument is not parsed, and the output folder of `options` is not
// applied, since `file` says where its reports go.
int run_program(console::Console& con, const ArgumentNames& file, const RunOptions& options,
                RunRecord* record = nullptr);

// The finish: closing, completion screen, final wait, end. `completed`:
// nothing more could be read from the message file where the scan stopped.
void finish_search(ProgramState& state, console::Console& con, bool completed);
// Reads keys until Esc, then ends the program.
void final_wait(ProgramState& state, console::Console& con);
// Closes every file still open.
void end_program(ProgramState& state);

// Joins the program's arguments with single blanks.
std::string command_tail(int argc, char** argv);
std::string command_tail(const std::vector<std::string>& args);

}  // namespace run
