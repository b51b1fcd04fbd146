// The command-line argument: the text after the program name, from its first
// non-blank byte to the first CR or NUL, with a..z in capitals. The message
// file name is that text up to its first blank; its extension is what follows
// the first "."; the output base is what precedes it, with its last name part
// cut to five characters. Report file names are output base + SRT, SUB or
// LFT + "." + extension, so they stand beside the message file.
//
// A FILE of a batch or a check is a path instead, one whatever bytes it
// holds: its last part (after the last "/" or "\") is the file's name, whose
// extension is what follows its last "." and whose output base is what
// precedes that, cut to five characters, both in capitals. The reports go
// beside the file, or into a report folder given for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/settings.hpp"

namespace run {

inline constexpr std::string_view missing_argument_message = "    MISSING SEARCH INFO FILE    ";
inline constexpr std::string_view bad_name_message = "BAD FILENAME FORMAT...extension required";
inline constexpr std::string_view syntax_line = "Syntax = WORDSNIP [d:][path]filename.ext";

struct ArgumentNames {
  std::string message_file;
  std::string message_file_as_typed;  // the same before a..z became A..Z: the file opened
  std::string extension;
  std::string output_base;
  // The folder part of the output base as it was typed, with its separator;
  // empty for the current folder. Report files are looked up in it.
  std::string report_directory;
  // How failures name the message file; empty: by `message_file`.
  std::string message_file_in_errors;
  std::string results_file;
  std::string subject_file;
  std::string leftover_file;
  std::string html_file;
};

// Fills the message file name, extension and output base; on a bad argument
// returns false with the error message set.
[[nodiscard]] bool parse_argument(std::string_view tail, ArgumentNames& names, std::string& error_message);

// The names of the file at `path` (a FILE of a batch or a check), its
// reports in `report_folder` (as typed, a separator at its end or empty for
// the current folder), or beside the file when that is not given. On a path
// whose name has no extension returns false with the error message set.
[[nodiscard]] bool names_of_path(std::string_view path, const std::string* report_folder, ArgumentNames& names,
                                 std::string& error_message);

// Moves the reports of a parsed argument into `folder` (as typed, -o): the
// output base keeps its name part and takes the folder instead of its own.
void put_reports_in(ArgumentNames& names, std::string_view folder);

// `folder` with a "/" at its end unless it is empty or ends in "/" or "\".
std::string as_folder(std::string_view folder);

// output base + suffix + "." + extension.
std::string report_file_name(const ArgumentNames& names, std::string_view suffix);

// The report files that a run of `names` with `settings` writes: the results
// file always, the subject and leftover files when the settings make them.
struct ReportFiles {
  std::string results;
  std::string subject;   // empty when not made
  std::string leftover;  // empty when not made
  std::string html;      // the HTML report (--html): the results file's name + ".HTM"; empty when not made
  // The names made, in the order the run creates them.
  std::vector<std::string> made() const;
};
ReportFiles report_files(const ArgumentNames& names, const console::Settings& settings);

// The directory part of the output base (up to its last "/" or "\") as it
// was typed: report files are looked up in it as the message file was.
std::string report_directory_as_typed(const ArgumentNames& names);

// What the report file `report` (a name formed above) is looked up by: its
// name, with the directory part as typed.
std::string report_lookup_name(const ArgumentNames& names, std::string_view report);

}  // namespace run
