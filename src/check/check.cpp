#include "check/check.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/fold.hpp"
#include "datafile/byte_census.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "fields/base_kinds.hpp"
#include "input/bases.hpp"
#include "input/capture.hpp"
#include "run/argument.hpp"
#include "run/shared_setup.hpp"
#include "scan/framer.hpp"
#include "scan/commit.hpp"
#include "scan/message.hpp"
#include "scan/scan.hpp"

namespace check {
namespace {

// A body line that holds the First Line entry, whose lines up to the
// learned subject position (counted from it) come later.
struct PendingStart {
  std::uint64_t line;
  std::uint64_t subject_line;  // the last line where the Subject entry may stand
};

// Body lines 2..limit-1 of a message where another message starts: the line
// holds the First Line entry, and the Subject entry stands in a line after
// it up to the learned subject position (in the line itself when that is 1;
// a message may lack a line before its subject, such as a From line). A
// quote such as "In Msg #12, Doug wrote:" holds the first entry and is not
// followed by the second. The entry is
// found by one search over the lines as they stand in the message's text,
// where an occurrence that runs into the blank behind a line is none. A line
// whose subject line lies past the buffer goes to `later`, when given; with
// no subject position learned, the First Line entry alone counts.
void note_body_lines(const scan::MessageView& message, int limit, std::uint64_t start_line,
                     const datafile::SearchSetup& setup, CheckReport& report,
                     std::vector<PendingStart>* later = nullptr) {
  const int last = std::min(limit - 1, message.n);
  const std::string_view entry = setup.first_line;
  const auto at_line = [start_line](int i) { return start_line + static_cast<std::uint64_t>(i) - 1; };
  const auto starts_message = [&](int i) {
    const long long position = message.subject_position;
    if (position < 1) {
      report.first_line_inside.add(at_line(i));
      return;
    }
    const long long subject = i + position - 1;
    for (long long s = position == 1 ? i : i + 1; s <= std::min<long long>(subject, message.n); ++s) {
      if (base::contains(message.line(static_cast<int>(s)), setup.subject)) {
        report.first_line_inside.add(at_line(i));
        return;
      }
    }
    if (subject > message.n && later != nullptr) {
      later->push_back({.line = at_line(i), .subject_line = at_line(static_cast<int>(subject))});
    }
  };
  if (entry.empty()) {  // every non-empty line holds it
    for (int i = 2; i <= last; ++i) {
      if (!message.line(i).empty()) starts_message(i);
    }
    return;
  }
  // Where line i begins in the text.
  const auto begin = [&message](int i) { return static_cast<std::size_t>(message.starts[i - 1]); };
  if (last < 2) return;
  const std::string_view text = std::string_view(message.text, begin(last + 1));
  std::size_t from = begin(2);
  int i = 2;
  while (from < text.size()) {
    const std::size_t at = text.find(entry, from);
    if (at == std::string_view::npos) return;
    while (begin(i + 1) <= at) ++i;
    if (at + entry.size() < begin(i + 1)) {
      starts_message(i);
      from = begin(++i);
    } else {
      from = at + 1;
    }
  }
}

// The lines that an over-long message loses: the buffer's, full, and each
// line read past the limit, where a line that holds the First Line entry
// waits for its subject line.
class CheckWatch final : public scan::OverLongWatch {
 public:
  CheckWatch(const datafile::SearchSetup& setup, CheckReport& report) : setup_(setup), report_(report) {}
  void buffer_full(const scan::MessageBuffer& buffer, std::uint64_t start_line) override {
    pending_.clear();
    subject_position_ = buffer.subject_position;
    note_body_lines(buffer, scan::message_slots + 1, start_line, setup_, report_, &pending_);
  }
  void line_past_limit(std::string_view line, std::uint64_t number) override {
    const bool subject = base::contains(line, setup_.subject);
    std::erase_if(pending_, [&](const PendingStart& start) {
      if (start.subject_line < number) return true;
      if (!subject) return false;
      report_.first_line_inside.add(start.line);
      return true;
    });
    if (base::begins_with(line, setup_.last_line) || !base::contains(line, setup_.first_line)) return;
    if (subject_position_ < 1) {
      report_.first_line_inside.add(number);
      return;
    }
    const PendingStart start{.line = number,
                             .subject_line = number + static_cast<std::uint64_t>(subject_position_) - 1};
    if (start.subject_line == number) {
      if (subject) report_.first_line_inside.add(number);
    } else {
      pending_.push_back(start);
    }
  }

 private:
  const datafile::SearchSetup& setup_;
  CheckReport& report_;
  long long subject_position_ = 0;
  std::vector<PendingStart> pending_;
};

// The learning pass's polls: no key is ever read.
class NoKeys final : public scan::ScanEvents {
 public:
  bool poll_esc() override { return false; }
  void show_over_long() override {}
};

// The data file loaded for the file's extension; none with the error set.
std::shared_ptr<const run::LoadedSetup> load_for_check(const CheckRequest& request, std::string_view extension,
                                                       base::BaseFormat format, CheckReport& report) {
  const run::RunOptions& options = request.options;
  const std::string data_file = options.data_file_to_read();
  base::TextRules text = options.text;
  text.base_format = format;
  std::shared_ptr<const run::LoadedSetup> loaded = run::load_setup(data_file, extension, text);
  const datafile::LoadResult result = loaded->read.result;
  if (result == datafile::LoadResult::loaded) return loaded;
  if (result == datafile::LoadResult::bad_name) {
    report.error = datafile::name_fault_text(loaded->setup->name_fault, data_file);
    return nullptr;
  }
  report.error = datafile::load_error_message(result, data_file);
  if (result == datafile::LoadResult::no_section) {
    report.error += " " + datafile::no_section_note(extension, options.decompress);
  }
  if (!options.text.lf_ends_lines && datafile::has_lf_ends_only(data_file)) {
    report.hint = data_file + " has LF line ends and no CR: --lf reads them as lines";
  }
  return nullptr;
}

bool has_byte_beyond_ascii(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 128) return true;
  }
  return false;
}

// UTF-8 with a character beyond ASCII.
bool is_utf8_beyond_ascii(std::string_view name) { return has_byte_beyond_ascii(name) && base::is_utf8(name); }

void note_name_list(const datafile::SearchSetup& setup, const base::TextRules& text, CheckReport& report) {
  const bool names_as_captures = text.encoding != base::Encoding::utf8 && !text.names_utf8;
  report.name_count = setup.names.size();
  report.names_given = setup.names_given;
  report.spelling_count = setup.spellings.size();
  // Each spelling with the first name that has it.
  std::map<std::string, std::uint32_t> first_of;
  for (std::size_t s = 0; s < setup.spellings.size(); ++s) {
    const std::string& spelling = setup.spellings[s];
    if (spelling.empty()) continue;
    const std::uint32_t k = setup.spelling_of[s];
    const auto [at, fresh] = first_of.emplace(spelling, k);
    if (!fresh && at->second != k) {
      report.spellings_shared.add(
          {.name = spelling, .line = setup.first_name_line + k, .earlier_line = setup.first_name_line + at->second});
    }
  }
  std::map<std::string, std::uint64_t> seen;  // in capitals, with the first line
  for (std::size_t i = 0; i < setup.names.size(); ++i) {
    const std::string& name = setup.names[i];
    const std::uint64_t line = setup.first_name_line + i;
    if (setup.left_out_at(i) != nullptr) {
      report.names_left_out.add({.name = name, .line = line});
      continue;
    }
    if (name.empty()) {
      report.empty_names.add(line);
      continue;
    }
    // With -i every letter of the encoding is folded: such a name is found in any case.
    if (!text.fold_case && has_byte_beyond_ascii(name)) report.names_beyond_ascii.add({.name = name, .line = line});
    if (names_as_captures && is_utf8_beyond_ascii(name)) report.names_utf8.add({.name = name, .line = line});
    if (text.names_utf8 && has_byte_beyond_ascii(name)) report.converted_beyond_ascii = true;
    // The same name is the same in the capitals that the run searches for.
    const auto [at, fresh] = seen.emplace(text.fold_case ? base::Fold::of(text.encoding).folded(name) : base::upper_cased(name), line);
    if (!fresh) report.names_twice.add({.name = name, .line = line, .earlier_line = at->second});
  }
}

// A name of the rule never found: every name of the list it stands for is
// empty or left out. (One that stands for none is a usage error before.)
void note_rule(scan::Rule rule, const datafile::SearchSetup& setup, const base::TextRules& text, CheckReport& report) {
  scan::RuleName unknown;
  (void)rule.resolve(setup.search_names, text.fold_case ? &base::Fold::of(text.encoding) : nullptr, text.encoding,
                     unknown);
  for (std::size_t i = 0; i < rule.names().size(); ++i) {
    const std::vector<std::uint32_t>& names = rule.stands_for(i);
    if (names.empty()) continue;
    const bool never = std::all_of(names.begin(), names.end(), [&setup](std::uint32_t k) {
      return setup.search_names[k].empty() || setup.left_out_at(k) != nullptr;
    });
    if (never) report.rule_never_found.add({.name = rule.names()[i].text, .line = setup.first_name_line + names.front()});
  }
}

void note_outside(std::uint64_t first, std::uint64_t last, CheckReport& report) {
  if (first > last) return;
  report.outside_lines += last - first + 1;
  ++report.outside_ranges;
  if (report.first_outside.size() < check_first_few) report.first_outside.push_back({.first = first, .last = last});
}

void note_message(const MessageRef& message, const scan::MessageView& buffer, bool over_long,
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
  report.lf_only = !census.lf_ends && census.cr_bytes == 0 && census.lf_bytes > 0;
  report.nul_bytes = census.nul_bytes;
  report.nul_lines = {.count = census.nul_line_count, .first = census.nul_lines};
  if (report.encoding != base::Encoding::utf8 && census.is_utf8()) {
    report.capture_utf8 = true;
    report.utf8_characters = census.utf8_characters;
    report.utf8_first_line = census.utf8_first_line;
  }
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

// The check's part of the scan: no key is ever read, no name is searched,
// and each message is noted in the report.
class CheckCommit final : public scan::MessageCommitter {
 public:
  CheckCommit(const datafile::SearchSetup& setup, CheckReport& report, long long subject_position,
              const fields::KindFields* kind)
      : setup_(setup), report_(report), subject_position_(subject_position), kind_(kind) {}
  bool poll_esc(int /*percent*/) override { return false; }
  void show_over_long() override {}
  // Answers stop where a run in ALL mode ends, at a message whose joined
  // text is too long, with the report's error set.
  scan::AfterCommit commit(const scan::MessageView& message, const scan::Framed& framing,
                           const scan::MessageHits& /*hits*/) override {
    note_outside(previous_end_ + 1, framing.start_line - 1, report_);
    if (report_.subject_position == 0) report_.subject_position = subject_position_;
    const MessageRef ref{.number = report_.messages + 1,
                         .line = framing.start_line,
                         .lines = framing.end_line - framing.start_line + 1};
    if (!framing.over_long) note_body_lines(message, message.n, framing.start_line, setup_, report_);
    note_message(ref, message, framing.over_long, setup_, report_);
    if (kind_ != nullptr) note_fields(ref, message);
    previous_end_ = framing.end_line;
    if (report_.joined_too_long.count > 0) {
      // A run in ALL mode ends at this message, before anything of it is written.
      report_.run_error = base::description_line(scan::JoinedTooLong(static_cast<long long>(ref.number)));
      return scan::AfterCommit::stop;
    }
    return scan::AfterCommit::go_on;
  }
  std::uint64_t previous_end() const { return previous_end_; }

 private:
  // The fields the entries read: counted for every message, shown for the
  // first few.
  void note_fields(const MessageRef& ref, const scan::MessageView& message) {
    const fields::MessageFields read = fields::read_fields(message, *kind_);
    CheckReport::MessageFieldValues shown{.message = ref, .values = {}};
    for (const fields::Field field : fields::every_field) {
      if (!kind_->reads(field)) continue;
      const auto& value = read.value(field);
      if (value) ++report_.fields_found[static_cast<std::size_t>(field)];
      shown.values.emplace_back(std::string(fields::field_key(field)),
                                value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
    }
    if (report_.first_fields.size() < check_field_messages) report_.first_fields.push_back(std::move(shown));
  }

  const datafile::SearchSetup& setup_;
  CheckReport& report_;
  long long subject_position_;
  const fields::KindFields* kind_;
  std::uint64_t previous_end_ = 0;
};

// The learning pass and the scan of a run, on one thread and without a
// search, with the report's notes after each message.
void scan_file(datafile::LineReader& reader, const datafile::SearchSetup& setup, CheckReport& report,
               const fields::KindFields* kind) {
  scan::MessageBuffer buffer;
  std::string current_line;
  CheckWatch watch(setup, report);
  const scan::FramingInput in{
      .reader = reader, .setup = setup, .current_line = current_line, .watch = &watch, .in_place = false};
  NoKeys keys;

  const scan::Framed learned = scan::learn_subject_position(in, buffer, keys);
  if (learned.flow != scan::Flow::go_on) return;
  if (base::contains(current_line, setup.subject) && learned.start_line > 0) {
    report.subject_found_at = learned.start_line + static_cast<std::uint64_t>(buffer.subject_position) - 1;
  }
  CheckCommit commit(setup, report, buffer.subject_position, kind);
  {
    const scan::ScanResult result = scan::run_scan(in, buffer, scan::ScanPlan{}, {}, commit);
    if (result.end == scan::ScanEnd::error_box) {
      const std::uint64_t start = result.last.start_line;
      note_outside(commit.previous_end() + 1, start - 1, report);
      if (report.subject_position == 0) report.subject_position = buffer.subject_position;
      report.never_ends = start;
      report.run_error = scan::bad_last_line_message;
      report.first_message_lines = reader.lines_read() - start + 1;
      report.first_subject_line = buffer.subject_line();
    } else if (result.last.flow == scan::Flow::end) {
      note_outside(commit.previous_end() + 1, reader.lines_read(), report);
    }
  }
  // A learning pass that ran out of lines found no Subject line.
  if (report.subject_position == 0 || report.subject_found_at > reader.lines_read()) report.subject_found_at = 0;
}

// The check of one file, its error set when it cannot be checked.
void check_into(const CheckRequest& request, CheckReport& report) {
  datafile::LineReader reader;
  try {
    if (!request.error.empty()) {
      report.error = request.error;
      return;
    }
    const run::ArgumentNames& file_names = request.file_names;
    const std::string& shown =
        file_names.message_file_in_errors.empty() ? file_names.message_file : file_names.message_file_in_errors;
    std::unique_ptr<input::ByteSource> bytes = request.input ? std::move(request.input->bytes) : nullptr;
    base::BaseFormat format = base::BaseFormat::text;
    if (request.options.text.base_format != base::BaseFormat::text) {
      // A message base is opened first (its first window read, or read
      // whole): with auto, its bytes choose the section.
      const std::string& opened = file_names.message_file_as_typed;
      if (!bytes && !input::is_msg_folder(request.options.text, opened)) bytes = input::open_capture(shown, opened, false).bytes;
      bytes = input::open_base(std::move(bytes), request.options.text, shown, format, opened);
    }
    const std::shared_ptr<const run::LoadedSetup> loaded =
        load_for_check(request, file_names.extension, format, report);
    if (!loaded) return;
    const datafile::SearchSetup& setup = *loaded->setup;
    report.section_line = setup.section_line;
    report.section_extensions = setup.section_extensions;
    report.first_line = setup.first_line;
    report.subject = setup.subject;
    report.last_line = setup.last_line;
    note_name_list(setup, request.options.text, report);
    if (request.options.rule) note_rule(*request.options.rule, setup, request.options.text, report);

    // A FIFO or a device is read once, its start kept for the rewind; a
    // capture opened already (standard input, -z, a base) is read as it was opened.
    if (!bytes) bytes = input::open_capture(shown, file_names.message_file_as_typed, false).bytes;
    auto source = std::make_unique<datafile::CensusSource>(std::move(bytes));
    source->set_lf_ends_lines(request.options.text.lf_ends_lines);
    const datafile::CensusSource& census = *source;
    reader.set_lf_ends_lines(request.options.text.lf_ends_lines);
    reader.open_source(std::move(source), file_names.message_file);
    const fields::FieldRun* field_run = request.options.fields.get();
    const fields::KindFields* kind = field_run != nullptr ? field_run->config.for_extension(file_names.extension) : nullptr;
    if (field_run != nullptr) {
      report.fields_read = true;
      report.fields_file = field_run->config.file;
      if (kind != nullptr) report.fields_kind = kind->name;
    }
    // A base's fields are read by its layout, entries or none; its lines
    // that are shown only when they hold a value are never warned of.
    const fields::KindFields* base_kind = fields::base_kind(format);
    if (base_kind != nullptr) {
      kind = base_kind;
      report.fields_read = true;
      report.fields_file.clear();
      report.fields_kind = kind->name;
    }
    try {
      scan_file(reader, setup, report, kind);
    } catch (const datafile::LineTooLong& too_long) {
      // A run ends here too: a line over the limit, or a read error.
      report.too_long_line = too_long.line_number();
      report.run_error = base::description_line(too_long);
    } catch (const base::Failure& failure) {
      report.run_error = base::description_line(failure);
    }
    note_census(census.census(), census.size(), report);
    if (kind != nullptr && base_kind == nullptr && report.messages > 0) {
      for (const fields::Field field : fields::every_field) {
        if (kind->reads(field) && report.fields_found[static_cast<std::size_t>(field)] == 0) {
          report.fields_never_found.emplace_back(fields::field_key(field));
        }
      }
    }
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
  report.data_file = request.options.data_file_to_read();
  report.all_mode = request.options.settings.all_mode;
  report.encoding = request.options.text.encoding;
  check_into(request, report);
  report.error = base::error_words(report.error);
  report.run_error = base::error_words(report.run_error);
  return report;
}

}  // namespace check
