#include "cli/capture_job.hpp"

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "datafile/data_file.hpp"
#include "run/argument.hpp"

namespace cli {

bool needs_capture_job(const Capture& capture, bool decompress) {
  return capture.path == input::standard_input || decompress;
}

long long walk_archive(const Capture& archive_capture, input::Archive& archive,
                       const std::vector<std::string>& extension_lines, const TakeEntry& take) {
  long long skipped = 0;
  const std::string folder =
      archive_capture.path == input::standard_input ? std::string() : base::split_path(archive_capture.path).first;
  input::ArchiveEntry entry;
  while (archive.reader->next(entry)) {
    Capture named = archive_capture;
    named.shown = archive_capture.shown + ":" + entry.path;
    named.error.clear();
    named.without_suffix = false;
    const std::string leaf = input::entry_leaf(entry.path);
    if (!entry.regular) {
      // A folder entry holds nothing to search; a link or a device is refused.
      if (leaf.empty() || entry.path.back() == '/') continue;
      named.error = "not a regular file (a link or a device); not searched";
      take(named, nullptr);
      continue;
    }
    if (leaf.empty()) {
      named.error = "the entry's name is no file name; not searched";
      take(named, nullptr);
      continue;
    }
    // Only the entry's last component names it, as a file beside the
    // archive, so its reports go where the archive's go, and nowhere else.
    if (!name_as(named, folder + leaf, archive_capture.names.report_directory) ||
        !datafile::has_section(extension_lines, named.names.extension)) {
      ++skipped;
      continue;
    }
    named.names.message_file_in_errors = named.shown;
    take(named, archive.entry_for_run(named.shown));
  }
  return skipped;
}

input::Capture open_named(Capture& capture, bool decompress) {
  input::Capture opened = input::open_capture(capture.shown, capture.path, decompress);
  if (capture.without_suffix && opened.kind != input::CaptureKind::compressed) {
    // Not compressed after all: the file is searched under its own name.
    const std::string folder = capture.names.report_directory;
    const std::string leaf = capture.path == input::standard_input ? input::entry_leaf(capture.shown) : capture.path;
    name_as(capture, leaf, folder);
    capture.without_suffix = false;
    if (!capture.error.empty()) throw base::Failure(capture.error, "");
  }
  return opened;
}

void run_capture_job(const Capture& given, const RunOptions& options, const std::string& data_file,
                     EntryClaims& claims, const RunSearch& search, const EntryDone& entry_done,
                     CaptureOutcome& outcome) {
  Capture capture = given;
  outcome.own.file = capture.shown;
  try {
    if (const std::string error = make_report_folder(capture); !error.empty()) throw base::Failure(error, "");
    const bool named_without_suffix = capture.without_suffix;
    input::Capture opened = open_named(capture, options.decompress);
    if (named_without_suffix && !capture.without_suffix) {
      // Named again with its suffix: reports of names the clash check has
      // not seen, claimed as an entry's are.
      if (std::string refused = claims.claim(capture.shown, capture.names); !refused.empty()) {
        outcome.own.record.error = std::move(refused);
        return;
      }
    }
    if (opened.kind == input::CaptureKind::archive) {
      outcome.is_archive = true;
      const std::vector<std::string> lines = datafile::read_extension_lines(data_file, options.text.lf_ends_lines);
      outcome.skipped = walk_archive(capture, *opened.archive, lines,
                                     [&](Capture& entry, std::unique_ptr<input::ByteSource> bytes) {
                                       FileResult result;
                                       result.file = entry.shown;
                                       result.record.error = entry.error;
                                       if (result.record.error.empty()) {
                                         result.record.error = claims.claim(entry.shown, entry.names);
                                       }
                                       if (result.record.error.empty()) {
                                         RunOptions entry_options = options;
                                         entry_options.input = std::make_shared<run::OpenedInput>();
                                         entry_options.input->bytes = std::move(bytes);
                                         search(entry.names, entry_options, result);
                                       }
                                       entry_done(std::move(result));
                                     });
      return;
    }
    RunOptions run_options = options;
    run_options.input = std::make_shared<run::OpenedInput>();
    run_options.input->bytes = std::move(opened.bytes);
    search(capture.names, run_options, outcome.own);
  } catch (const base::Failure& failure) {
    outcome.own.record.error = base::error_words(base::description_line(failure));
  }
}

std::string skipped_line(const CaptureOutcome& outcome) {
  if (outcome.skipped == 0) return {};
  return "wordsnip: " + base::shown_name(outcome.own.file) + ": " + std::to_string(outcome.skipped) +
         (outcome.skipped == 1 ? " entry" : " entries") + " skipped (no section for their extension)\n";
}

}  // namespace cli
