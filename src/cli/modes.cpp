#include "cli/modes.hpp"

#include "base/bytes.hpp"
#include "base/standard_output.hpp"
#include "datafile/data_file.hpp"
#include "cli/batch.hpp"
#include "base/failure.hpp"
#include "cli/capture_job.hpp"
#include "cli/captures.hpp"
#include "check/run_check.hpp"

namespace cli {
namespace {

check::CheckRequest request_of(Capture& capture, const CaptureRules& rules, const base::TextRules& text,
                               std::unique_ptr<input::ByteSource> bytes) {
  check::CheckRequest request{capture.shown, capture.names, capture.error, rules.data_file,
                              rules.settings.all_mode, nullptr, text, rules.decompress};
  if (bytes) {
    request.input = std::make_shared<run::OpenedInput>();
    request.input->bytes = std::move(bytes);
  }
  return request;
}

// The check of each capture in order: standard input and, with -z, the
// files opened first, an archive as its entries (ARCHIVE:ENTRY).
void check_captures(std::vector<Capture>& captures, const CaptureRules& rules, const base::TextRules& text,
                    const check::CheckEach& check) {
  for (Capture& capture : captures) {
    if (!capture.error.empty() || !needs_capture_job(capture, rules.decompress)) {
      check(request_of(capture, rules, text, nullptr));
      continue;
    }
    try {
      input::Capture opened = open_named(capture, rules.decompress);
      if (opened.kind != input::CaptureKind::archive) {
        check(request_of(capture, rules, text, std::move(opened.bytes)));
        continue;
      }
      const std::vector<std::string> lines = datafile::read_extension_lines(rules.data_file, text.lf_ends_lines);
      const long long skipped =
          walk_archive(capture, *opened.archive, lines, [&](Capture& entry, std::unique_ptr<input::ByteSource> bytes) {
            check(request_of(entry, rules, text, std::move(bytes)));
          });
      CaptureOutcome outcome;
      outcome.own.file = capture.shown;
      outcome.skipped = skipped;
      base::write_out(2, skipped_line(outcome));
    } catch (const base::Failure& failure) {
      capture.error = base::error_words(base::description_line(failure));
      check(request_of(capture, rules, text, nullptr));
    } catch (const base::Interrupted&) {
      return;  // a signal in the opening or between entries: the check ends by its status
    }
  }
}

}  // namespace

int run_mode(const CommandLine& command_line) {
  switch (command_line.mode) {
    case Mode::help: base::write_out(1, usage_text()); return 0;
    case Mode::version: base::write_out(1, version_text()); return 0;
    case Mode::usage_error:
      base::write_out(2, "wordsnip: " + base::without_control_bytes(command_line.error) + "\nTry 'wordsnip --help' for more information.\n");
      return 2;
    case Mode::batch: return run_batch(command_line);
    case Mode::check: {
      const RunOptions& run = command_line.run;
      const std::string data_file = run.data_file.empty() ? std::string(datafile::data_file_name) : run.data_file;
      const std::unique_ptr<check::CheckPrinter> printer =
          command_line.json ? check::check_json_printer() : check::check_text_printer();
      const CaptureRules rules{command_line.recursive,  {},
                               data_file,
                               run.settings,
                               command_line.label,
                               run.decompress,
                               run.text.lf_ends_lines};
      Walks walks;
      std::vector<Capture> captures = list_captures(command_line.files, rules, &walks);
      // What the walks passed over, as a batch tells it.
      const std::vector<PassedOverNote> notes = passed_over_notes(walks, rules);
      base::write_out(2, passed_over_lines(notes, captures.empty()));
      for (const PassedOverNote& note : notes) printer->passed_over(note.extension, note.files, note.hint);
      const check::CheckRun check_run{walks.any, walks.passed_over_files(), data_file,
                                      data_file_error(data_file, run.text.lf_ends_lines)};
      return check::run_check([&](const check::CheckEach& check) { check_captures(captures, rules, run.text, check); },
                              *printer, check_run);
    }
    case Mode::menu: break;
  }
  return 0;
}

}  // namespace cli
