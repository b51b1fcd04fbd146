// Batch runs: every FILE of the command line is searched with the same
// settings, with no set-up menu, no progress screen and no final wait, each
// by the very run sequence of the console run, so its report files are byte
// for byte what that run writes. Up to N files (-j) are searched at a time,
// each by a worker thread of its own; the summaries come out in the order of the
// arguments, whatever order the files finish in. Before anything is written,
// files whose report files would clash with an earlier file's are refused.
//
// Exit status (grep's): 0 when a name was found in some file, 1 when none was,
// 2 when any file ended in an error or when walks met files and none was
// searched (with --quiet a find gives 0 all the same), 128 + n when signal n
// ended the batch.
#pragma once

#include <string>
#include <vector>

#include "batch/summary.hpp"
#include "run/run_options.hpp"

namespace batch {

// What a batch is asked to do.
struct Request {
  run::RunOptions options;           // the settings, the data file, -z, -o and the text rules
  std::vector<std::string> targets;  // the FILE operands, in order
  int parallel_files = 0;            // -j: files searched at a time; 0: one per processor
  TallyForm tally = TallyForm::none;  // --tally, --tally=found
  bool json = false;                 // the summaries as JSON Lines
  bool quiet = false;                // no summary at all
  bool recursive = false;            // -r: a FILE that is a folder is walked
  std::string label;                 // --label: the name standard input ("-") is searched as
};

int run_batch(const Request& request);

// True when the folder of -o (empty: none) can take the reports: one that
// exists. Else says why on standard error, as a batch starts by doing; the
// run at the console checks it before its screen opens.
bool output_dir_usable(const run::OutputFolder& output);

}  // namespace batch
