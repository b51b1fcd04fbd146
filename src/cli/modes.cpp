#include "cli/modes.hpp"

#include "base/bytes.hpp"
#include "base/standard_output.hpp"
#include "datafile/data_file.hpp"
#include "batch/batch.hpp"
#include "base/failure.hpp"
#include "batch/expansion.hpp"
#include "batch/targets.hpp"
#include "check/run_check.hpp"

namespace cli {
namespace {

using batch::PassedOverNote;
using batch::Target;
using batch::TargetRules;
using batch::Walks;

// The batch's request from the command line.
batch::Request batch_request(const CommandLine& line) {
  const batch::TallyForm tally =
      !line.tally ? batch::TallyForm::none : line.tally_found ? batch::TallyForm::found : batch::TallyForm::every;
  return batch::Request{.options = line.run,
                        .targets = line.files,
                        .parallel_files = line.jobs,
                        .tally = tally,
                        .json = line.json,
                        .quiet = line.quiet,
                        .recursive = line.recursive,
                        .label = line.label};
}

check::CheckRequest request_of(const Target& target, const RunOptions& options,
                               std::unique_ptr<input::ByteSource> bytes) {
  check::CheckRequest request{.file = target.shown,
                              .file_names = target.names,
                              .error = target.error,
                              .options = options,
                              .input = nullptr};
  if (bytes) {
    request.input = std::make_shared<run::OpenedInput>();
    request.input->bytes = std::move(bytes);
  }
  return request;
}

// The check of each target in order: a plain file as it stands, standard
// input and, with -z, the files opened first, an archive as its entries
// (ARCHIVE:ENTRY), by the batch's own loop.
void check_targets(const std::vector<Target>& targets, const RunOptions& options, const check::CheckEach& check) {
  batch::ExpansionSteps steps;
  steps.bases = options.text.base_format;
  steps.own = [&](Target& target, std::unique_ptr<input::ByteSource> bytes) {
    check(request_of(target, options, std::move(bytes)));
  };
  steps.entry = steps.own;
  try {
    for (const Target& target : targets) {
      const batch::Expanded expanded =
          batch::expand(target, options.decompress, options.data_file_to_read(), options.text.lf_ends_lines, steps);
      if (expanded.archive) base::write_out(2, batch::skipped_line(target.shown, expanded.skipped, steps.bases != base::BaseFormat::text));
    }
  } catch (const base::Interrupted&) {
    // A signal in the opening or between entries: the check ends by its status.
  }
}

}  // namespace

int usage_error(const std::string& error) {
  base::write_out(2, "wordsnip: " + base::without_control_bytes(error) + "\nTry 'wordsnip --help' for more information.\n");
  return 2;
}

std::string rule_usage_error(const RunOptions& options) {
  if (!options.rule) return {};
  // The list is the same for every section: the data file is read for the
  // first section it has (an empty extension is in every line that is not
  // empty).
  datafile::SearchSetup setup;
  try {
    if (datafile::read_data_file(options.data_file_to_read(), "", setup, options.text).result !=
        datafile::LoadResult::loaded) {
      return {};
    }
  } catch (const base::Failure&) {
    return {};
  }
  scan::Rule rule = *options.rule;
  scan::RuleName unknown;
  const base::Fold* fold = options.text.fold_case ? &base::Fold::of(options.text.encoding) : nullptr;
  if (rule.resolve(setup.search_names, fold, options.text.encoding, unknown)) return {};
  return "unknown name '" + unknown.text + "' at " + std::to_string(unknown.place) + " in the rule (not in " +
         options.data_file_to_read() + ")";
}

bool read_given_names(CommandLine& line) {
  if (line.names_from.empty()) return true;
  auto names = std::make_shared<std::vector<base::GivenName>>();
  std::uint64_t rank = 0;
  for (const auto& [from_file, value] : line.names_from) {
    if (!from_file) {
      names->push_back({value, "-e", ++rank});
      continue;
    }
    const std::string shown = value == "-" ? "standard input" : value;
    std::vector<base::GivenName> read;
    try {
      read = datafile::read_names_file(value, line.run.text.lf_ends_lines);
    } catch (const base::Failure& failure) {
      base::write_out(2, "wordsnip: " + base::without_control_bytes(shown) + ": " +
                             base::without_control_bytes(base::description_line(failure)) + "\n");
      return false;
    }
    // Blank lines at its end are no names; a file of none is no list.
    while (!read.empty() && read.back().text.find_first_not_of(' ') == std::string::npos) read.pop_back();
    if (read.empty()) {
      base::write_out(2, "wordsnip: " + base::without_control_bytes(shown) + ": no names in the names file\n");
      return false;
    }
    for (base::GivenName& name : read) names->push_back(std::move(name));
  }
  line.run.text.given_names = std::move(names);
  return true;
}

int run_mode(const CommandLine& command_line) {
  switch (command_line.mode) {
    case Mode::help: base::write_out(1, usage_text()); return 0;
    case Mode::version: base::write_out(1, version_text()); return 0;
    case Mode::usage_error: return usage_error(command_line.error);
    case Mode::batch: return batch::run_batch(batch_request(command_line));
    case Mode::check: {
      const RunOptions& run = command_line.run;
      const std::string data_file = run.data_file_to_read();
      const std::unique_ptr<check::CheckPrinter> printer =
          command_line.json ? check::check_json_printer() : check::check_text_printer();
      // -o is no option of a check: the options name no report folder.
      const TargetRules rules{.recursive = command_line.recursive, .label = command_line.label, .options = run};
      Walks walks;
      const std::vector<Target> targets = batch::list_targets(command_line.files, rules, &walks);
      // What the walks passed over, as a batch tells it.
      const std::vector<PassedOverNote> notes = batch::passed_over_notes(walks, rules);
      base::write_out(2, batch::passed_over_lines(notes, targets.empty()));
      for (const PassedOverNote& note : notes) printer->passed_over(note.extension, note.files, note.hint);
      const check::CheckRun check_run{.walked = walks.any,
                                      .passed_over = walks.passed_over_files(),
                                      .data_file = data_file,
                                      .data_file_error = batch::data_file_error(data_file, run.text.lf_ends_lines)};
      return check::run_check([&](const check::CheckEach& check) { check_targets(targets, run, check); },
                              *printer, check_run);
    }
    case Mode::menu: break;
  }
  return 0;
}

}  // namespace cli
