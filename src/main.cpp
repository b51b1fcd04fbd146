// wordsnip: pulls every message that mentions one of your names out of a
// captured message file. The terminal front end serves a person at a
// terminal; the headless one serves scripts and tests.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "base/signals.hpp"
#include "base/standard_output.hpp"
#include "console/console.hpp"
#include "headless/stdin_frontend.hpp"
#include "cli/modes.hpp"
#include "cli/options.hpp"
#include "cli/summary.hpp"
#include "datafile/data_file.hpp"
#include "run/run_sequence.hpp"
#include "terminal/curses_frontend.hpp"

namespace {

// The run with its set-up menu: in the terminal when both ends are one,
// else headless.
int run_with_menu(const cli::CommandLine& command_line) {
  std::unique_ptr<console::Frontend> frontend;
  if (::isatty(0) && ::isatty(1)) frontend = terminal::make_curses_frontend();
  if (!frontend) frontend = std::make_unique<headless::StdinFrontend>();
  console::Console con(*frontend);
  run::RunRecord record;
  const int status = run::run_program(con, run::command_tail(command_line.files), command_line.run, &record);
  frontend->close(con.screen());
  // Below the screen, once it is closed.
  std::set<std::uint64_t> told;
  const std::string& data_file = command_line.run.data_file;
  base::write_out(2, cli::left_out_warnings(record, data_file.empty() ? datafile::data_file_name : data_file, told));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  base::keep_standard_descriptors();
  base::install_signal_handlers();
  const cli::CommandLine command_line = cli::parse_command_line(argc, argv);
  const int status = base::finish_standard_output(
      command_line.mode == cli::Mode::menu ? run_with_menu(command_line) : cli::run_mode(command_line));
  if (status >= 128) {
    // Ended by a signal, perhaps with a helper thread still at work (a name
    // list being prepared): the process ends now, without waiting for it.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
