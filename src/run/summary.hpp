// The summaries of a batch run: one per file, in the order of the arguments,
// then a total when there was more than one file. As text:
//
//   bbs.cap: 1042 messages, 37 with a hit, 52 names matched; wrote BBSSRT.CAP BBSSUB.CAP
//     SMITH: 12          (with --tally: every name, in list order)
//   total: 2 files, 1100 messages, 40 with a hit, 57 names matched
//
// or as JSON Lines: one object per file ("type": "file"), then one object
// with "type": "total". Names are code page 437 and are decoded to UTF-8;
// file names stay as they are when they are valid UTF-8, else are decoded
// the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_options.hpp"

namespace run {

// One file of a batch and how its run ended.
struct FileResult {
  std::string file;  // as given on the command line
  RunRecord record;
  double seconds = 0;
  bool ran = false;  // false for a file refused before the runs began
};

// "wordsnip: FILE: error" and a line end.
std::string error_line(const FileResult& result);
// The text summary of a file that ran without an error: one line, and with
// `tally` one more per name.
std::string text_summary(const FileResult& result, bool tally);
std::string text_total(const std::vector<FileResult>& results);
// One JSON object and a line end.
std::string json_summary(const FileResult& result, bool tally);
std::string json_total(const std::vector<FileResult>& results, double seconds);

}  // namespace run
