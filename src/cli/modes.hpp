// The modes of the command line other than the run at the console: --help,
// --version, a usage error, a batch run and the check.
#pragma once

#include "cli/options.hpp"

namespace cli {

// Runs `command_line` (whose mode is not `menu`) and returns the exit status.
int run_mode(const CommandLine& command_line);

// The usage error of a rule (--rule) that names a name the data file's list
// has not ("unknown name 'JONS' at 9 in the rule"), or "": none, no rule, or
// a data file that cannot be read yet (its runs tell why).
std::string rule_usage_error(const RunOptions& options);

// Shows a usage error on standard error and returns its exit status, 2.
int usage_error(const std::string& error);

}  // namespace cli
