// The modes of the command line other than the run at the console: --help,
// --version, a usage error, a batch run and the check.
#pragma once

#include "cli/options.hpp"

namespace cli {

// Runs `command_line` (whose mode is not `menu`) and returns the exit status.
int run_mode(const CommandLine& command_line);

}  // namespace cli
