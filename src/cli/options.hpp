// The command line, in the GNU manner: short and long options anywhere before
// "--", which ends them; an argument that begins with "-" is an option.
//
//   wordsnip [SETTINGS] [-d DATAFILE] FILE         the set-up menu, preset
//   wordsnip --batch [SETTINGS] [-d DATAFILE] [-j N] [--tally[=found]] [--json] [-q] FILE...
//   wordsnip --check [-a] [-d DATAFILE] [--json] FILE...
//   wordsnip --help | --version
//
// Parsing only reads the arguments; what each mode does is up to the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fields/fields.hpp"
#include "run/run_options.hpp"

namespace cli {

// What the command line sets up for the run and what a run leaves.
using run::RunOptions;
using run::RunRecord;

enum class Mode {
  menu,         // the run at the console, with the settings preset
  batch,        // every file searched with the settings, summaries on standard output
  check,        // every file read as a run reads it, a report of how it is cut on standard output
  help,         // usage on standard output
  version,      // the version on standard output
  usage_error,  // `error` says what is wrong; nothing is run
};

struct CommandLine {
  Mode mode = Mode::menu;
  RunOptions run;                  // the settings and the data file
  std::vector<std::string> files;  // the operands, in order
  int jobs = 0;                    // files searched at a time; 0: one per processor
  bool tally = false;              // every name with its count of messages
  bool tally_found = false;        // --tally=found: only the names found
  bool json = false;               // the summaries (or the check's reports) as JSON Lines
  bool quiet = false;              // no summary at all
  bool recursive = false;          // -r: a FILE that is a folder is walked
  std::string label;               // --label: the name standard input ("-") is searched as
  // -e NAME (false) and -f FILE (true), in the order given: read_given_names
  // makes the run's name list of them.
  std::vector<std::pair<bool, std::string>> names_from;
  std::string error;               // for `usage_error`, without the program's name
  std::string fields_file;         // --fields: the field entries; empty: the default
  fields::Filter filter;           // --since, --until, --area, --from, --to
};

// The run's name list of -e and -f (the files read now), in
// line.run.text.given_names; false, with a line on standard error, when a
// names file cannot be read or holds no name.
[[nodiscard]] bool read_given_names(CommandLine& line);

// `args` are the arguments after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);
CommandLine parse_command_line(int argc, char** argv);

// The text of --help (every line shorter than 80 columns) and of --version.
std::string_view usage_text();
std::string_view version_text();

inline constexpr int max_jobs = 1024;

// Every option the parser knows, by its long name, with its short letter or
// '\0': the one list that --help, the manual page and the shell completions
// are held to.
struct OptionName {
  std::string long_name;
  char short_name = '\0';
  bool takes_value = false;
};
std::vector<OptionName> option_names();

}  // namespace cli
