// The targets that a batch or a check searches, in order: each FILE of the
// command line is one path, whatever bytes it holds, and is named by
// run/naming.hpp by the rule of a path (the extension and the report base
// come from its last part). With -r a FILE that is a folder stands for the
// regular files found below it (batch/walk.hpp) whose extension has a section
// in the data file, in the byte order of their paths; the others are passed
// over and counted by extension. A file there that is named as a report
// file (results, subject or leftover, whatever the settings, -z or not) of
// another file met by the walks, where this run writes it or beside that
// file, is left out, so a second run over a folder searches what the first
// one did wherever either wrote; the walks are done before anything is
// written. A FILE named on the
// command line is followed through links and is always taken. Reports go
// beside each file, or with -o DIR into DIR, and a file found below a
// walked folder into the same folder below DIR.
//
// "-" is standard input, named by the last part of --label and reporting
// into the current folder or DIR. With -z a file whose name ends in a
// compression suffix is named without it (jan.cap.gz as jan.cap), also in a
// walk; once open (batch/expansion.hpp) it is named again with the suffix
// when its bytes turn out not to be compressed.
//
// An operand that cannot be searched (a folder without -r, a folder of a
// walk that cannot be read, a name without an extension) is a target with
// its error set, which is told in its place and never run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console/settings.hpp"
#include "run/argument.hpp"
#include "run/naming.hpp"
#include "run/run_options.hpp"

namespace batch {

// Each target is named by run/naming.hpp.
using run::Target;

struct TargetRules {
  bool recursive = false;
  std::string label;  // --label: the name of standard input
  // The runs' options: -o DIR (none: beside each file), the data file,
  // the settings, -z and --lf (the data file is read so too).
  const run::RunOptions& options;
};

// What the walks did: whether a folder was walked at all, and the regular
// files they passed over for want of a section for their extension (or of
// an extension, ""), counted by the extension.
struct Walks {
  bool any = false;
  std::map<std::string, long long> passed_over;
  long long passed_over_files() const {
    long long files = 0;
    for (const auto& [extension, count] : passed_over) files += count;
    return files;
  }
};

// With --format=msg (and -r in a batch) a folder is one base of stored
// messages, named as if it were the file <folder>.MSG beside it: its reports
// go beside the folder, never inside it (a mailer would read a .MSG report
// there as a message), or into DIR.
Target msg_folder_target(const std::string& folder, const run::OutputFolder& output);

// `walks`, when given, tells what the walks did.
std::vector<Target> list_targets(const std::vector<std::string>& operands, const TargetRules& rules,
                                   Walks* walks = nullptr);

// One extension that the walks passed over, and how to say it.
struct PassedOverNote {
  std::string extension;  // in capitals, "" for names without one
  long long files = 0;
  std::string hint;  // "-z reads compressed files", the data file's LF line ends, or ""
  // "764 files passed over: extension GZ has no section (-z reads compressed files)"
  std::string text;
};
std::vector<PassedOverNote> passed_over_notes(const Walks& walks, const TargetRules& rules);

// The error of a run or a check when the data file cannot be opened or
// read, as they word it; "" when it can. A batch and a check say it once.
std::string data_file_error(const std::string& data_file, bool lf_ends_lines);

// That error as its one line on standard error, naming the data file.
std::string data_file_error_line(const std::string& data_file, const std::string& error);

// The notes for standard error, each as "wordsnip: TEXT" on a line: those
// with a hint, and all of them when `every` (nothing else was searched).
std::string passed_over_lines(const std::vector<PassedOverNote>& notes, bool every);

// Makes the folders on the way to the target's report folder below
// `output` (its subfolder) that do not exist yet; each one met must be a
// folder (not a link). The error's text, or "".
std::string make_report_folder(const run::OutputFolder& output, const Target& target);

}  // namespace batch
