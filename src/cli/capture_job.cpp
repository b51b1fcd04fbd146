#include "cli/capture_job.hpp"

#include <set>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "datafile/data_file.hpp"
#include "input/capture.hpp"
#include "run/argument.hpp"

namespace cli {
namespace {

std::string data_file_of(const CommandLine& line) {
  return line.run.data_file.empty() ? std::string(datafile::data_file_name) : line.run.data_file;
}

// True when the data file has a section for the extension of `name`.
bool has_section(const std::string& name, const std::string& data_file) {
  run::ArgumentNames names;
  std::string ignored;
  if (!run::parse_argument(name, names, ignored)) return false;
  datafile::SearchSetup setup;
  return datafile::read_data_file(data_file, names.extension, setup).result != datafile::LoadResult::no_section;
}

// The entries of an archive, one run each, in order.
void walk_archive(const std::string& operand, input::Archive& archive, const CommandLine& line,
                  const RunOptions& options, const RunSearch& search, CaptureOutcome& outcome) {
  const std::string folder = operand == input::standard_input ? std::string() : base::split_path(operand).first;
  const std::string data_file = data_file_of(line);
  std::set<std::string> reports_taken;  // upper-cased: the runs look report files up ignoring case
  input::ArchiveEntry entry;
  while (archive.reader->next(entry)) {
    const std::string shown = outcome.own.file + ":" + entry.path;
    const std::string leaf = input::entry_leaf(entry.path);
    if (!entry.regular && !leaf.empty() && entry.path.back() != '/') {
      // A folder entry holds nothing to search; a link or a device is refused.
      FileResult refused;
      refused.file = shown;
      refused.record.error = "not a regular file (a link or a device); not searched";
      outcome.entries.push_back(std::move(refused));
      continue;
    }
    if (!entry.regular) continue;
    if (leaf.empty()) {
      FileResult refused;
      refused.file = shown;
      refused.record.error = "the entry's name is no file name; not searched";
      outcome.entries.push_back(std::move(refused));
      continue;
    }
    const std::string tail = folder + leaf;
    if (!has_section(tail, data_file)) {
      ++outcome.skipped;
      continue;
    }
    FileResult result;
    result.file = shown;
    run::ArgumentNames names;
    std::string ignored;
    if (run::parse_argument(tail, names, ignored)) {
      for (const std::string& report : run::report_files(names, options.settings).made()) {
        if (reports_taken.count(base::upper_cased(report)) > 0) {
          result.record.error = "report file " + report + " would also be written for an earlier entry; not searched";
        }
      }
    }
    if (result.record.error.empty()) {
      for (const std::string& report : run::report_files(names, options.settings).made()) {
        reports_taken.insert(base::upper_cased(report));
      }
      RunOptions entry_options = options;
      entry_options.input = std::make_shared<run::OpenedInput>();
      entry_options.input->bytes = archive.entry_for_run(shown);
      search(tail, entry_options, result);
    }
    outcome.entries.push_back(std::move(result));
  }
}

}  // namespace

bool needs_capture_job(const std::string& operand, const CommandLine& line) {
  return operand == input::standard_input || line.run.decompress;
}

std::string searched_name(const std::string& operand, const CommandLine& line) {
  if (operand == input::standard_input) {
    const std::string leaf = input::entry_leaf(line.label);
    return line.run.decompress ? input::without_compression_suffix(leaf) : leaf;
  }
  return line.run.decompress ? input::without_compression_suffix(operand) : operand;
}

void run_capture_job(const std::string& operand, const CommandLine& line, const RunOptions& options,
                     const RunSearch& search, CaptureOutcome& outcome) {
  const bool from_stdin = operand == input::standard_input;
  const std::string shown = from_stdin ? line.label : operand;
  outcome.own.file = shown;
  input::Capture capture;
  try {
    // The name that the run searches: the last component of the label, or
    // the operand as given.
    const std::string name = from_stdin ? input::entry_leaf(line.label) : operand;
    if (name.empty()) throw base::Failure("Bad file name", "opening " + shown);
    capture = input::open_capture(name, from_stdin ? input::standard_input : operand, options.decompress);
    if (capture.kind == input::CaptureKind::archive) {
      outcome.is_archive = true;
      walk_archive(operand, *capture.archive, line, options, search, outcome);
      return;
    }
    RunOptions run_options = options;
    run_options.input = std::make_shared<run::OpenedInput>();
    run_options.input->bytes = std::move(capture.bytes);
    const std::string tail =
        capture.kind == input::CaptureKind::compressed ? input::without_compression_suffix(name) : name;
    search(tail, run_options, outcome.own);
  } catch (const base::Failure& failure) {
    outcome.own.record.error = base::error_words(base::description_line(failure));
  }
}

std::string skipped_line(const CaptureOutcome& outcome) {
  if (outcome.skipped == 0) return {};
  return "wordsnip: " + outcome.own.file + ": " + std::to_string(outcome.skipped) +
         (outcome.skipped == 1 ? " entry" : " entries") + " skipped (no section for their extension)\n";
}

}  // namespace cli
