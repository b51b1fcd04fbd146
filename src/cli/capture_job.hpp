// The operands of a batch that are more than a file read by its run: standard
// input ("-", searched under its --label) and, with -z, the files that must be
// looked at first. A compressed file is searched under its name without the
// suffix; an archive is one job that walks its entries in the archive's order
// (libarchive reads forward only), each a capture of its own, named
// ARCHIVE:ENTRY in the summaries, its reports beside the archive under the
// last component of the entry's name. Entry names are untrusted: only that
// last component is taken, a link or a name that is no file name is refused,
// and two entries that would write the same report file are refused as two
// files of a batch are. Entries whose extension has no section in the data
// file are skipped and counted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "cli/summary.hpp"

namespace cli {

// How an operand went: `own` for the operand itself (its error when it could
// not be read), `entries` for an archive's entries searched or refused.
struct CaptureOutcome {
  FileResult own;
  bool is_archive = false;
  std::vector<FileResult> entries;
  long long skipped = 0;  // entries with no section for their extension
};

// Runs one search: the run sequence for `tail` with `options`, into `result`.
using RunSearch = std::function<void(const std::string& tail, const RunOptions& options, FileResult& result)>;

// True when the operand is searched here rather than by a plain run.
bool needs_capture_job(const std::string& operand, const CommandLine& line);

// The name the clash check sees for an operand: the label for "-", the name
// without its compression suffix with -z.
std::string searched_name(const std::string& operand, const CommandLine& line);

void run_capture_job(const std::string& operand, const CommandLine& line, const RunOptions& options,
                     const RunSearch& search, CaptureOutcome& outcome);

// "wordsnip: x.zip: 3 entries skipped (no section for their extension)".
std::string skipped_line(const CaptureOutcome& outcome);

}  // namespace cli
