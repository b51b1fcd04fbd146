/*
 * Carries out the mode the command line selected and returns the exit status: 0 after help or
 * version, 2 after a usage error, run_batch's own result for a batch.
 */
#include "run/modes.hpp"

#include "run/batch.hpp"
#include "run/summary.hpp"

namespace run {

int run_mode(const CommandLine& command_line) {
  switch (command_line.mode) {
    case Mode::help: write_out(1, usage_text()); return 0;
    case Mode::version: write_out(1, version_text()); return 0;
    case Mode::usage_error:
      write_out(2, "wordsnip: " + command_line.error + "\nTry 'wordsnip --help' for more information.\n");
      return 2;
    case Mode::batch: return run_batch(command_line);
    case Mode::menu: break;
  }
  return 0;
}

}  // namespace run
