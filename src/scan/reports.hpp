// The report files: the results file (every message with a hit, behind its
// hit header line), the subject file (the subject line of every message) and
// the leftover file (every message without a hit). Lines end in CR LF; the
// header lines, hit header lines and message separators also carry LF CR
// pairs as plain bytes. Everything is written byte for byte as held.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/output_file.hpp"
#include "scan/hits.hpp"
#include "scan/html_report.hpp"
#include "scan/message.hpp"

namespace scan {

struct ReportNames {
  std::string message_file;
  std::string results;
  std::string subject;   // empty when Make Subject File is NO
  std::string leftover;  // empty when Make Leftover File is NO
  // The HTML report (--html, html_report.hpp), empty when not made, with the
  // run's settings line and the encoding its text is decoded from.
  std::string html{};
  std::string html_run_line{};
  base::Encoding encoding = base::Encoding::cp437;
  // The directory part that the names share, as the user typed it; each file
  // is looked up through it, and is shown by its name above.
  std::string directory_as_typed{};
  // A failure names a file by its path as it stands on disk (the folders in
  // their own case), as a batch's summaries do; else by its name above.
  bool shown_by_path = false;
};

class Reports {
 public:
  // Creates the files in order, each with its header line. A name equal to
  // the message file's, or a file that the run reads (the message file, the
  // data file), is refused ("File already open").
  void create(const ReportNames& names, const base::FileGuard& read_files);
  // The files that `create` makes from now on are converted to UTF-8 by
  // the table (null: written byte for byte, as the top says).
  void convert_to_utf8(const base::Utf8Table* table) {
    results_.convert_to_utf8(table);
    subject_.convert_to_utf8(table);
    leftover_.convert_to_utf8(table);
  }
  // The lines are UTF-8 (-E utf-8): the underline counts characters, not
  // bytes, so that it stands under the name where the report is shown one
  // character per column. A byte that is no UTF-8 counts as one.
  void count_characters(bool utf8) { count_characters_ = utf8; }
  // The hit header text for a hit on `name` (upper-cased).
  void hit_header(std::string_view name, bool first_hit_of_message, bool all_mode);
  // The subject line of a message, when the subject file is made.
  void write_subject(const MessageView& buffer);
  // The copy of a message: to the results file when it has a hit, else to
  // the leftover file when that is made. In FIRST mode the hit line is
  // followed by its underline, as long as the name found (`names` are the
  // upper-cased names in list order).
  void write_copy(const MessageView& buffer, const MessageHits& hits, const std::vector<std::string>& names);
  // What the HTML report's marks are made from (HtmlReport::use_marking).
  void use_html_marking(std::shared_ptr<const HtmlMarking> marking) { html_.use_marking(std::move(marking)); }
  void close_all();
  // The results file was created: the run wrote its reports.
  bool created() const { return created_; }
  // The paths of the report files created, in the order of their creation,
  // as they stand on disk; none when the results file could not be.
  std::vector<std::string> created_files() const;

 private:
  base::OutputFile results_;
  base::OutputFile subject_;
  base::OutputFile leftover_;
  HtmlReport html_;
  const std::vector<std::string>* names_ = nullptr;  // the names of the copies written

  void write_underline(base::OutputFile& file, std::string_view line, const MessageHits& hits,
                       std::size_t underline_length);
  void write_copy(base::OutputFile& file, const MessageView& buffer, const MessageHits& hits,
                  std::size_t underline_length);

  bool created_ = false;
  bool count_characters_ = false;
  std::string scratch_;
};

}  // namespace scan
