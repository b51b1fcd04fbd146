// The program state: one record for the whole run, owned by run_program and
// handed by reference to each step, with the run's options, which outlive
// it. Integers start at 0, texts empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/settings.hpp"
#include "base/text_rules.hpp"
#include "console/palette.hpp"
#include "console/progress.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "run/argument.hpp"
#include "run/error_box.hpp"
#include "run/run_options.hpp"
#include "run/shared_setup.hpp"
#include "scan/commit.hpp"
#include "scan/message.hpp"
#include "scan/reports.hpp"
#include "scan/scan.hpp"

namespace run {

struct OpenFiles {
  datafile::LineReader message;
  scan::Reports reports;
};

struct ProgramState {
  explicit ProgramState(const RunOptions& run_options) : options(run_options) {}

  const RunOptions& options;
  console::Palette palette;
  std::string data_file_name;
  base::FileIdentity data_file;  // which file was loaded: no report may be it
  ArgumentNames names;  // file names: the message file's and its reports', not the name list
  // The loaded section, shared with the other runs of a batch; `setup` is
  // its setup, only read.
  std::shared_ptr<const LoadedSetup> loaded;
  std::shared_ptr<const datafile::SearchSetup> setup;
  console::Settings settings;
  scan::MessageBuffer buffer;
  std::string current_line;
  console::Counters counters;
  OpenFiles files;
  std::string error_message;
  ErrorKind error_kind = ErrorKind::none;
  bool no_section = false;  // the data file has no section for the extension
  // The counts a batch summary gives: the commit step's, once the scan has
  // ended; the screen's two counters show the same figures.
  scan::Tally tally;
  // The capture's bytes when they were opened before the data file was read
  // (-z, or a capture the caller opened); the scan's reader takes them.
  std::unique_ptr<input::ByteSource> input;
  // What the capture was read as (--format; with auto, what its bytes are):
  // a base is framed by the built-in section.
  base::BaseFormat base_format = base::BaseFormat::text;
  // A batch run's error text when it says more than the box (a name the
  // captures' encoding cannot hold), and a hint on the cause of an error or
  // a result (LF line ends read without --lf); empty when none.
  std::string error_detail;
  std::string hint;
  // The first bytes of the capture, for the hint on one that is compressed.
  std::string stream_start;
  // What the filter on the fields met, said once for the file (RunRecord).
  std::string field_note;
  std::vector<HitRecord> hits;  // --hits: the messages with a hit
  // --html: what the search threads make each message's marks from.
  std::shared_ptr<const scan::HtmlMarking> html_marking;
};

}  // namespace run
