// Batch runs: every FILE of the command line is searched with the same
// settings, with no set-up menu, no progress screen and no final wait, each
// by the very run sequence of the console run, so its report files are byte
// for byte what that run writes. Up to N files are searched at a time, each
// on a thread of its own; the summaries come out in the order of the
// arguments, whatever order the files finish in. Before anything is written,
// files whose report files would clash with an earlier file's are refused.
//
// Exit status (grep's): 0 when a name was found in some file, 1 when none was,
// 2 when any file ended in an error or when walks met files and none was
// searched (with --quiet a find gives 0 all the same), 128 + n when signal n
// ended the batch.
#pragma once

#include <string>

#include "cli/options.hpp"

namespace cli {

int run_batch(const CommandLine& command_line);

// True when the folder of -o (empty: none) can take the reports: one that
// exists. Else says why on standard error, as a batch starts by doing; the
// run at the console checks it before its screen opens.
bool output_dir_usable(const std::string& output_dir);

}  // namespace cli
