// wordsnip: pulls every message that mentions one of your names out of a
// captured message file. The terminal front end serves a person at a
// terminal; the headless one serves scripts and tests.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "base/signals.hpp"
#include "base/standard_output.hpp"
#include "console/console.hpp"
#include "headless/stdin_frontend.hpp"
#include "batch/batch.hpp"
#include "batch/targets.hpp"
#include "cli/field_options.hpp"
#include "cli/modes.hpp"
#include "cli/options.hpp"
#include "batch/summary.hpp"
#include "datafile/data_file.hpp"
#include "input/base_files.hpp"
#include "run/run_sequence.hpp"
#include "terminal/curses_frontend.hpp"

namespace {

// What a batch would tell on standard error of the run of `file` that ended
// with `record`: its error, or a hint on what may not be what was meant.
void tell_as_a_batch(const std::string& file, const std::string& data_file, const run::RunRecord& record,
                     const cli::CommandLine& command_line) {
  const bool decompress = command_line.run.decompress;
  if (!record.error.empty()) {
    // The data file that a batch's every file needs is named, as a batch names it.
    if (const std::string error = batch::data_file_error(data_file, command_line.run.text.lf_ends_lines);
        !error.empty() && record.error == error) {
      base::write_out(2, batch::data_file_error_line(data_file, error));
      return;
    }
  }
  batch::FileResult result{file, record};
  if (result.record.no_section) {
    result.record.error += " " + datafile::no_section_note(result.record.extension, decompress);
  }
  if (!result.record.error.empty()) {
    base::write_out(2, batch::error_line(result));
  } else {
    base::write_out(2, batch::hint_line(result));
    base::write_out(2, batch::field_note_line(result));
    // The end screen keeps its lines: what a filter passed over is told here.
    if (record.filtered) {
      base::write_out(2, "wordsnip: " + base::shown_name(file) + ": " + std::to_string(record.tally.passed_over) +
                             " messages passed over\n");
    }
  }
}

// The run with its set-up menu: in the terminal when both ends are one,
// else headless. The options are checked before the screen opens; once it
// has closed, the file's error or hint follows on standard error, below it.
int run_with_menu(const cli::CommandLine& command_line) {
  if (!batch::output_dir_usable(command_line.run.output_dir)) return 2;
  std::unique_ptr<console::Frontend> frontend;
  if (::isatty(0) && ::isatty(1)) frontend = terminal::make_curses_frontend();
  if (!frontend) frontend = std::make_unique<headless::StdinFrontend>();
  console::Console con(*frontend);
  run::RunRecord record;
  // With --format=msg a folder is one base of stored messages: the console
  // takes one file, so no -r is needed to say so.
  const bool msg_folder = command_line.run.text.base_format == base::BaseFormat::msg &&
                          command_line.files.size() == 1 && input::is_folder(command_line.files[0]);
  const batch::Target folder = msg_folder ? batch::msg_folder_target(command_line.files[0], command_line.run.output_dir)
                                          : batch::Target{};
  const int status = msg_folder && folder.error.empty()
                         ? run::run_program(con, folder.names, command_line.run, &record)
                         : run::run_program(con, run::command_tail(command_line.files), command_line.run, &record);
  frontend->close(con.screen());
  // Below the screen, once it is closed.
  std::set<std::uint64_t> told;
  const std::string data_file = command_line.run.data_file_to_read();
  base::write_out(2, batch::left_out_warnings(record, data_file, told));
  // Without a file the screen's box says it all, as a batch has no run.
  if (status < 128 && !command_line.files.empty()) {
    tell_as_a_batch(command_line.files.front(), data_file, record, command_line);
    // -u: the duplicates passed over, which the end screen does not show.
    if (command_line.run.unique && record.error.empty()) {
      base::write_out(2, batch::duplicates_line(command_line.files.front(), record.tally.duplicates));
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  base::keep_standard_descriptors();
  base::install_signal_handlers();
  cli::CommandLine parsed = cli::parse_command_line(argc, argv);
  const bool runs = parsed.mode == cli::Mode::menu || parsed.mode == cli::Mode::batch || parsed.mode == cli::Mode::check;
  if (runs && !cli::read_given_names(parsed)) return base::finish_standard_output(2);
  if (runs) {
    if (const std::string error = cli::rule_usage_error(parsed.run); !error.empty()) {
      return base::finish_standard_output(cli::usage_error(error));
    }
    if (const std::string error = cli::load_field_run(parsed); !error.empty()) {
      base::write_out(2, "wordsnip: " + base::without_control_bytes(error) + "\n");
      return 2;
    }
  }
  const cli::CommandLine& command_line = parsed;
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
