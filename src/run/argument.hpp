// The command-line argument: the text after the program name, from its first
// non-blank byte to the first CR or NUL, with a..z in capitals. The message
// file name is that text up to its first blank; its extension is what follows
// the first "."; the output base is what precedes it, with its last name part
// cut to five characters. Report file names are output base + SRT, SUB or
// LFT + "." + extension, so they stand beside the message file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.hpp"

namespace run {

inline constexpr std::string_view missing_argument_message = "    MISSING SEARCH INFO FILE    ";
inline constexpr std::string_view bad_name_message = "BAD FILENAME FORMAT...extension required";
inline constexpr std::string_view syntax_line = "Syntax = WORDSNIP [d:][path]filename.ext";

struct ArgumentNames {
  std::string message_file;
  std::string message_file_as_typed;  // the same before a..z became A..Z: the file opened
  std::string extension;
  std::string output_base;
  std::string results_file;
  std::string subject_file;
  std::string leftover_file;
};

// Fills the message file name, extension and output base; on a bad argument
// returns false with the error message set.
[[nodiscard]] bool parse_argument(std::string_view tail, ArgumentNames& names, std::string& error_message);

// output base + suffix + "." + extension.
std::string report_file_name(const ArgumentNames& names, std::string_view suffix);

// The report files that a run of `names` with `settings` writes: the results
// file always, the subject and leftover files when the settings make them.
struct ReportFiles {
  std::string results;
  std::string subject;   // empty when not made
  std::string leftover;  // empty when not made
  // The names made, in the order the run creates them.
  std::vector<std::string> made() const;
};
ReportFiles report_files(const ArgumentNames& names, const base::Settings& settings);

// The directory part of the output base (up to its last "/" or "\") as it
// was typed: report files are looked up in it as the message file was.
std::string report_directory_as_typed(const ArgumentNames& names);

// What the report file `report` (a name formed above) is looked up by: its
// name, with the directory part as typed.
std::string report_lookup_name(const ArgumentNames& names, std::string_view report);

}  // namespace run
