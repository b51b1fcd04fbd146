#include "cli/modes.hpp"

#include "base/standard_output.hpp"
#include "datafile/data_file.hpp"
#include "cli/batch.hpp"
#include "cli/captures.hpp"
#include "check/run_check.hpp"

namespace cli {

int run_mode(const CommandLine& command_line) {
  switch (command_line.mode) {
    case Mode::help: base::write_out(1, usage_text()); return 0;
    case Mode::version: base::write_out(1, version_text()); return 0;
    case Mode::usage_error:
      base::write_out(2, "wordsnip: " + command_line.error + "\nTry 'wordsnip --help' for more information.\n");
      return 2;
    case Mode::batch: return run_batch(command_line);
    case Mode::check: {
      const RunOptions& run = command_line.run;
      const std::string data_file = run.data_file.empty() ? std::string(datafile::data_file_name) : run.data_file;
      const std::unique_ptr<check::CheckPrinter> printer =
          command_line.json ? check::check_json_printer() : check::check_text_printer();
      std::vector<check::CheckRequest> requests;
      for (Capture& capture : list_captures(command_line.files, {command_line.recursive, {}, data_file, run.settings})) {
        requests.push_back({std::move(capture.shown), std::move(capture.names), std::move(capture.error), data_file,
                            run.settings.all_mode});
      }
      return check::run_check(requests, *printer);
    }
    case Mode::menu: break;
  }
  return 0;
}

}  // namespace cli
