#include "check/check.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "datafile/byte_census.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "run/argument.hpp"
#include "scan/framer.hpp"
#include "scan/message.hpp"

namespace run {
namespace {

// The framer's view of the check: no key is ever read. The polls tell where
// the framer stands: while it seeks a start line, each poll follows a line
// read, so the last one before a message is ready names its start line; past
// line 240 of a message, each poll follows a line that the message loses.
class CheckEvents : public scan::ScanEvents {
 public:
  CheckEvents(const datafile::LineReader& reader, const scan::MessageBuffer& buffer, const datafile::SearchSetup& setup,
              CheckReport& report)
      : reader_(reader), buffer_(buffer), setup_(setup), report_(report) {}

  // Before each message is framed.
  void begin_message() {
    over_long_ = false;
    last_over_long_line_ = 0;
  }
  bool over_long() const { return over_long_; }
  std::uint64_t start_line() const { return start_line_; }
  void count_message() override {}

  bool poll_esc() override {
    if (!over_long_) {
      start_line_ = reader_.lines_read();
      return false;
    }
    // The line just read into the last slot, unless the input had ended.
    const std::uint64_t line = reader_.lines_read();
    if (line == last_over_long_line_) return false;
    last_over_long_line_ = line;
    const std::string_view text = buffer_.line(scan::message_slots);
    if (!base::begins_with(text, setup_.last_line) && base::contains(text, setup_.first_line)) {
      report_.first_line_inside.add(line);
    }
    return false;
  }
  void show_over_long() override {
    // The buffer still holds the 240 lines read so far, none an end line.
    over_long_ = true;
    last_over_long_line_ = reader_.lines_read();
    note_body_lines(scan::message_slots + 1);
  }
  void mark_hit(int) override {}

  // Body lines 2..limit-1 of the buffer that hold the First Line entry: one
  // search over the lines as they stand in the buffer's text, where an
  // occurrence that runs into the blank behind a line is none.
  void note_body_lines(int limit) {
    const int last = std::min(limit - 1, buffer_.n);
    const std::string_view entry = setup_.first_line;
    const auto at_line = [this](int i) { return start_line_ + static_cast<std::uint64_t>(i) - 1; };
    if (entry.empty()) {  // every non-empty line holds it
      for (int i = 2; i <= last; ++i) {
        if (!buffer_.line(i).empty()) report_.first_line_inside.add(at_line(i));
      }
      return;
    }
    const auto begin = [this](int i) { return static_cast<std::size_t>(buffer_.start[static_cast<std::size_t>(i)]); };
    if (last < 2) return;
    const std::string_view text = std::string_view(buffer_.text).substr(0, begin(last + 1));
    std::size_t from = begin(2);
    int i = 2;
    while (from < text.size()) {
      const std::size_t at = text.find(entry, from);
      if (at == std::string_view::npos) return;
      while (begin(i + 1) <= at) ++i;
      if (at + entry.size() < begin(i + 1)) {
        report_.first_line_inside.add(at_line(i));
        from = begin(++i);
      } else {
        from = at + 1;
      }
    }
  }

 private:
  const datafile::LineReader& reader_;
  const scan::MessageBuffer& buffer_;
  const datafile::SearchSetup& setup_;
  CheckReport& report_;
  std::uint64_t start_line_ = 0;
  bool over_long_ = false;
  std::uint64_t last_over_long_line_ = 0;
};

// Loads the data file for the file's extension; false with the error set.
bool load_setup(const CheckRequest& request, std::string_view extension, datafile::SearchSetup& setup,
                CheckReport& report) {
  const datafile::LoadResult result = datafile::read_data_file(request.data_file, extension, setup).result;
  if (result == datafile::LoadResult::loaded) return true;
  report.error = datafile::load_error_message(result, request.data_file);
  return false;
}

bool has_byte_beyond_ascii(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 128) return true;
  }
  return false;
}

void note_names(const datafile::SearchSetup& setup, CheckReport& report) {
  report.names = setup.names.size();
  std::map<std::string, std::uint64_t> seen;  // in capitals, with the first line
  for (std::size_t i = 0; i < setup.names.size(); ++i) {
    const std::string& name = setup.names[i];
    const std::uint64_t line = setup.first_name_line + i;
    if (name.empty()) {
      report.empty_names.add(line);
      continue;
    }
    if (has_byte_beyond_ascii(name)) report.names_beyond_ascii.add({name, line, 0});
    const auto [at, fresh] = seen.emplace(base::upper_cased(name), line);
    if (!fresh) report.names_twice.add({name, line, at->second});
  }
}

void note_outside(std::uint64_t first, std::uint64_t last, CheckReport& report) {
  if (first > last) return;
  report.outside_lines += last - first + 1;
  ++report.outside_ranges;
  if (report.first_outside.size() < check_first_few) report.first_outside.push_back({first, last});
}

void note_message(const MessageRef& message, const scan::MessageBuffer& buffer, bool over_long,
                  const datafile::SearchSetup& setup, CheckReport& report) {
  ++report.messages;
  if (report.messages == 1 || message.lines < report.shortest.lines) report.shortest = message;
  if (report.messages == 1 || message.lines > report.longest.lines) report.longest = message;
  if (over_long) report.over_long.add(message);
  if (!base::contains(buffer.subject_line(), setup.subject)) report.subject_missing.add(message);
  if (report.all_mode && buffer.search_text().size() > base::max_text_length) report.joined_too_long.add(message);
  if (report.messages == 1) {
    report.first_message_lines = message.lines;
    report.first_subject_line = buffer.subject_line();
  }
}

void note_census(const datafile::ByteCensus& census, std::uint64_t file_size, CheckReport& report) {
  report.lf_bytes = census.lf_bytes;
  report.lf_only = census.cr_bytes == 0 && census.lf_bytes > 0;
  report.nul_bytes = census.nul_bytes;
  report.nul_lines = {census.nul_line_count, census.nul_lines};
  if (census.ctrl_z) {
    const std::uint64_t after =
        file_size > census.ctrl_z_offset ? file_size - census.ctrl_z_offset - 1 : census.after_ctrl_z;
    if (after > 0) {
      report.ctrl_z_line = census.ctrl_z_line;
      report.ctrl_z_in_line = census.ctrl_z_in_line;
      report.ctrl_z_offset = census.ctrl_z_offset;
      report.after_ctrl_z = after;
    }
  }
}

// The learning pass and the scanning loop of a run, with the report's notes
// after each message.
void scan_file(datafile::LineReader& reader, const datafile::SearchSetup& setup, CheckReport& report) {
  scan::MessageBuffer buffer;
  std::string current_line;
  const scan::FramingInput in{reader, setup, current_line};
  CheckEvents events(reader, buffer, setup, report);

  if (scan::learn_subject_position(in, buffer, events) != scan::Flow::go_on) return;
  const std::uint64_t learned_start = events.start_line();
  if (base::contains(current_line, setup.subject) && learned_start > 0) {
    report.subject_found_at = learned_start + static_cast<std::uint64_t>(buffer.subject_position) - 1;
  }
  const long long position = buffer.subject_position;

  std::uint64_t previous_end = 0;
  for (;;) {
    events.begin_message();
    const scan::Flow framed = scan::frame_next_message(in, buffer, events, report.messages == 0);
    if (framed == scan::Flow::end) {
      note_outside(previous_end + 1, reader.lines_read(), report);
      break;
    }
    const std::uint64_t start = events.start_line();
    note_outside(previous_end + 1, start - 1, report);
    if (report.subject_position == 0) report.subject_position = position;
    if (framed == scan::Flow::error_box) {
      report.never_ends = start;
      report.run_error = scan::bad_last_line_message;
      report.first_message_lines = reader.lines_read() - start + 1;
      report.first_subject_line = buffer.subject_line();
      break;
    }
    const std::uint64_t end = reader.lines_read();
    const MessageRef message{report.messages + 1, start, end - start + 1};
    if (!events.over_long()) events.note_body_lines(buffer.n);
    note_message(message, buffer, events.over_long(), setup, report);
    previous_end = end;
    if (report.joined_too_long.count > 0) {
      // A run in ALL mode ends at this message, before anything of it is written.
      report.run_error = base::description_line(base::joined_text_too_long(message.number));
      break;
    }
    if (framed == scan::Flow::last) break;
  }
  // A learning pass that ran out of lines found no Subject line.
  if (report.subject_position == 0 || report.subject_found_at > reader.lines_read()) report.subject_found_at = 0;
}

// The check of one file, its error set when it cannot be checked.
void check_into(const CheckRequest& request, CheckReport& report) {
  datafile::LineReader reader;
  try {
    ArgumentNames names;
    if (!parse_argument(request.file, names, report.error)) return;
    datafile::SearchSetup setup;
    if (!load_setup(request, names.extension, setup, report)) return;
    report.section_line = setup.section_line;
    report.section_extensions = setup.section_extensions;
    report.first_line = setup.first_line;
    report.subject = setup.subject;
    report.last_line = setup.last_line;
    note_names(setup, report);

    auto source = std::make_unique<datafile::CensusSource>(names.message_file, names.message_file_as_typed);
    const datafile::CensusSource& census = *source;
    reader.open_source(std::move(source), names.message_file);
    try {
      scan_file(reader, setup, report);
    } catch (const base::Failure& failure) {
      // A run ends here too: a line over the limit or a read error.
      if (failure.description() == "Illegal function call") report.too_long_line = reader.lines_read();
      report.run_error = base::description_line(failure);
    }
    note_census(census.census(), census.size(), report);
  } catch (const base::Failure& failure) {
    report.error = base::description_line(failure);
  } catch (const std::bad_alloc&) {
    report.error = "Out of memory";
  }
}

}  // namespace

CheckReport check_file(const CheckRequest& request) {
  CheckReport report;
  report.file = request.file;
  report.data_file = request.data_file;
  report.all_mode = request.all_mode;
  check_into(request, report);
  report.error = base::error_words(report.error);
  report.run_error = base::error_words(report.run_error);
  return report;
}

}  // namespace run
