#include "run/run_sequence.hpp"

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "base/encoding.hpp"
#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/threads.hpp"
#include "console/progress.hpp"
#include "console/title_menu.hpp"
#include "datafile/data_file.hpp"
#include "fields/base_kinds.hpp"
#include "input/base_files.hpp"
#include "input/bases.hpp"
#include "input/capture.hpp"
#include "run/naming.hpp"
#include "run/error_box.hpp"
#include "run/shared_setup.hpp"
#include "scan/framer.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/spelling_matcher.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/near_miss.hpp"
#include "scan/scan.hpp"
#include "scan/search.hpp"
#include "scan/identity.hpp"
#include "scan/unique.hpp"

namespace run {
namespace {

// The kind the run reads its messages' fields by: a base's own, else the
// field entries' for the extension, else none.
const fields::KindFields* field_kind(const ProgramState& state) {
  if (const fields::KindFields* kind = fields::base_kind(state.base_format)) return kind;
  const fields::FieldRun* field_run = state.options.fields.get();
  return field_run != nullptr ? field_run->config.for_extension(state.names.extension) : nullptr;
}

// The learning pass's view of the screen and the keyboard.
class LearningEvents final : public scan::ScanEvents {
 public:
  LearningEvents(ProgramState& state, console::Console& con) : state_(state), con_(con) {}
  bool poll_esc() override {
    con_.show_progress(state_.files.message.percent_read());
    return console::is_esc(con_.read_key());
  }
  void show_over_long() override { console::show_over_long_flag({con_, state_.palette}); }

 private:
  ProgramState& state_;
  console::Console& con_;
};

// The progress screen's marks and counters: they only draw.
class ProgressMarks final : public scan::CommitScreen {
 public:
  ProgressMarks(ProgramState& state, console::Console& con) : state_(state), con_(con) {}
  void mark_hit(int k) override {
    console::mark_hit({con_, state_.palette}, state_.counters, k, state_.settings.sound);
  }
  void count_message() override { console::count_message({con_, state_.palette}, state_.counters); }

 private:
  ProgramState& state_;
  console::Console& con_;
};

// A search thread's search, with a matcher of its own.
class MatcherSearch final : public scan::MessageSearcher {
 public:
  // With a rule, FIRST mode finds every name of a message too, for the rule.
  MatcherSearch(std::unique_ptr<scan::NameMatcher> matcher, const console::Settings& settings, bool count_every_name,
                std::shared_ptr<const scan::LineJoins> joins, std::shared_ptr<const scan::Rule> rule,
                const fields::FieldRun* field_run, const fields::KindFields* kind, bool unique,
                std::shared_ptr<const scan::HtmlMarking> html)
      : matcher_(std::move(matcher)),
        settings_(settings),
        count_every_name_(count_every_name || rule != nullptr),
        filter_(field_run != nullptr && field_run->filter.any() ? &field_run->filter : nullptr),
        kind_(kind),
        rule_(std::move(rule)),
        unique_(unique),
        html_(std::move(html)) {
    room_.joins = std::move(joins);
    configured_identity_ =
        unique_ && kind_ != nullptr && kind_->identity != std::vector<fields::IdentityPart>{fields::IdentityPart{.text = true}};
  }
  void search(const scan::MessageView& message, scan::MessageHits& hits) override {
    if (filter_ != nullptr && !passes_filter(message, hits)) return;
    scan::search_message(message, settings_, *matcher_, hits, count_every_name_, &room_, rule_.get());
    if (rule_) scan::apply_rule(*rule_, settings_.all_mode, hits);
    // With -u the identity is hashed here, on the search thread: by the
    // field entries' rule for the kind of file, where they give one.
    if (unique_) {
      std::optional<scan::Identity> identity = field_identity(message);
      if (!identity) {
        identity = configured_identity_ ? entries_identity(message)
                                        : scan::identity_of(message, scan::IdentityRule{}, identity_room_);
      }
      if (identity) hits.identity = *identity;
    }
    // With --html the message is made for the report here too, beside the
    // other searches, so that the committing thread only writes it.
    if (html_ && hits.any()) {
      scan::append_html_message(hits.html, message, hits, *html_);
      append_html_heading(message, hits);
    }
  }

 private:
  // False, with the hits of a message passed over, when the message is
  // outside the filter; without field entries for the kind every field is
  // missing.
  bool passes_filter(const scan::MessageView& message, scan::MessageHits& hits) const {
    const fields::MessageFields read =
        kind_ != nullptr ? fields::read_fields(message, *kind_, filter_->fields()) : fields::MessageFields{};
    if (fields::passes(read, *filter_)) return true;
    hits.clear();
    hits.passed_over = true;
    if (filter_->on_date() && read.date_line > 0 && !read.day) hits.unreadable_date_line = read.date_line;
    return false;
  }

  // The heading of a message with a hit in the HTML report: its fields as
  // read, where the run reads them for this kind of file.
  void append_html_heading(const scan::MessageView& message, scan::MessageHits& hits) const {
    if (kind_ == nullptr) {
      scan::append_html_heading(hits.html_heading, hits, *html_, {});
      return;
    }
    constexpr fields::FieldSet shown = fields::field_bit(fields::Field::from) | fields::field_bit(fields::Field::to) |
                                       fields::field_bit(fields::Field::date) | fields::field_bit(fields::Field::area);
    const fields::MessageFields read = fields::read_fields(message, *kind_, shown);
    std::array<scan::HeadingField, 4> heading;
    std::size_t count = 0;
    for (const auto& [field, label] : {std::pair{fields::Field::from, "From"}, std::pair{fields::Field::to, "To"},
                                       std::pair{fields::Field::date, "Date"}, std::pair{fields::Field::area, "Area"}}) {
      if (const auto& value = read.value(field)) heading[count++] = {label, *value};
    }
    scan::append_html_heading(hits.html_heading, hits, *html_, std::span(heading.data(), count));
  }

  // The identity by the entries' parts (fields and the text, fields.hpp);
  // none where they hold no byte but the parts' ends.
  std::optional<scan::Identity> entries_identity(const scan::MessageView& message) {
    identity_room_.bytes.clear();
    fields::identity_bytes(message, kind_, identity_room_.bytes);
    if (identity_room_.bytes.find_first_not_of(std::string_view("\0\n", 2)) == std::string::npos) return std::nullopt;
    entries_bytes_.swap(identity_room_.bytes);
    identity_room_.lines.assign(1, entries_bytes_);
    return scan::hash_identity(identity_room_.lines, identity_room_.bytes);
  }

  // The identity by the kind's identity field (a base's MSGID), when the
  // message holds it.
  std::optional<scan::Identity> field_identity(const scan::MessageView& message) {
    if (kind_ == nullptr || !kind_->identity_field) return std::nullopt;
    const fields::Field field = *kind_->identity_field;
    const fields::MessageFields read = fields::read_fields(message, *kind_, fields::field_bit(field));
    const auto& value = read.value(field);
    if (!value || value->empty()) return std::nullopt;
    entries_bytes_.assign(fields::field_key(field));
    entries_bytes_ += '\0';
    entries_bytes_.append(*value);
    identity_room_.lines.assign(1, entries_bytes_);
    return scan::hash_identity(identity_room_.lines, identity_room_.bytes);
  }

  std::unique_ptr<scan::NameMatcher> matcher_;
  const console::Settings& settings_;
  bool count_every_name_;
  const fields::Filter* filter_;
  const fields::KindFields* kind_;
  std::shared_ptr<const scan::Rule> rule_;
  bool unique_;
  std::shared_ptr<const scan::HtmlMarking> html_;
  scan::SearchRoom room_;
  scan::IdentityRoom identity_room_;
  std::string entries_bytes_;
  bool configured_identity_ = false;
};

// The committing side: the polls, with the share read when their lines
// were read, and the commit step.
class ScreenCommit final : public scan::MessageCommitter {
 public:
  ScreenCommit(ProgramState& state, console::Console& con, scan::MessageCommit& commit)
      : state_(state), con_(con), commit_(commit) {}
  bool poll_esc(int percent) override {
    con_.show_progress(percent);
    return console::is_esc(con_.read_key());
  }
  void show_waiting(int percent) override {
    con_.show_progress(percent);
    con_.present_when_due();
  }
  void show_over_long() override { console::show_over_long_flag({con_, state_.palette}); }
  scan::AfterCommit commit(const scan::MessageView& message, const scan::Framed& framing,
                           const scan::MessageHits& hits) override {
    if (hits.unreadable_date_line > 0 && state_.field_note.empty()) note_unreadable_date(message, framing, hits);
    if (state_.options.hit_records && hits.any() && !hits.too_long) keep_hit_record(message, framing, hits);
    commit_.commit(message, hits);
    return scan::AfterCommit::go_on;
  }

 private:
  // The record of a message with a hit, the next one committed.
  void keep_hit_record(const scan::MessageView& message, const scan::Framed& framing, const scan::MessageHits& hits) {
    HitRecord record;
    record.message = commit_.messages_searched() + 1;
    record.offset = framing.start_offset;
    record.line = framing.start_line;
    for (const scan::Hit& hit : hits.found) {
      int line = hits.line;
      std::uint32_t column = hit.position + 1;
      if (line == 0) {
        // ALL mode: the position counts in lines 1..n-1 joined, each
        // followed by one blank.
        const auto joined_start = [&message](int i) {
          return message.starts[i - 1] - static_cast<std::uint32_t>(i - 1) * static_cast<std::uint32_t>(message.gap - 1);
        };
        line = 1;
        while (line + 1 < message.n && joined_start(line + 1) <= hit.position) ++line;
        column = hit.position - joined_start(line) + 1;
      }
      record.names.push_back({state_.setup->search_names[hit.name], framing.start_line + static_cast<std::uint64_t>(line) - 1, column});
    }
    if (const fields::KindFields* kind = field_kind(state_)) {
      const fields::MessageFields read = fields::read_fields(message, *kind);
      for (const fields::Field field : fields::every_field) {
        if (!kind->reads(field)) continue;
        const auto& value = read.value(field);
        record.fields.emplace_back(fields::field_key(field),
                                   value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
      }
    }
    state_.hits.push_back(std::move(record));
  }

  void note_unreadable_date(const scan::MessageView& message, const scan::Framed& framing,
                            const scan::MessageHits& hits) {
    const std::uint64_t line = framing.start_line + static_cast<std::uint64_t>(hits.unreadable_date_line) - 1;
    std::string shown(message.line(hits.unreadable_date_line).substr(0, 60));
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < ' ' || c == 127) c = '?';
    }
    const fields::KindFields* kind = field_kind(state_);
    state_.field_note = "line " + std::to_string(line) + ": the date cannot be read as " +
                        (kind != nullptr ? kind->date_layout.text : std::string()) + " ('" + base::as_utf8(shown) +
                        "'); messages whose date cannot be read are passed over";
  }

  ProgramState& state_;
  console::Console& con_;
  scan::MessageCommit& commit_;
};

// The commit step's tally becomes the run's once the scan ends, however it
// ends.
class KeepTally {
 public:
  KeepTally(ProgramState& state, scan::MessageCommit& commit) : state_(state), commit_(commit) {}
  ~KeepTally() { state_.tally = commit_.take_tally(); }
  KeepTally(const KeepTally&) = delete;
  KeepTally& operator=(const KeepTally&) = delete;

 private:
  ProgramState& state_;
  scan::MessageCommit& commit_;
};

void show_error_box(ProgramState& state, console::Console& con) {
  draw_error_box(con.screen(), state.palette, state.error_message, state.error_kind);
  final_wait(state, con);
}

// The data file's name in its error box, which holds 66 characters: the name
// as given, else its last part, else the end of that.
std::string data_file_error(datafile::LoadResult result, const std::string& name, const datafile::NameFault& fault) {
  constexpr std::size_t box_room = 66;
  std::string message = datafile::load_error_message(result, name, fault);
  if (message.size() <= box_room) return message;
  const std::string leaf = base::split_path(name).second;
  message = datafile::load_error_message(result, leaf, fault);
  if (message.size() <= box_room) return message;
  const std::size_t keep = box_room - datafile::load_error_message(result, "...", fault).size();
  return datafile::load_error_message(result, "..." + leaf.substr(leaf.size() - keep), fault);
}

// A capture whose first bytes are noted on the way.
class StartNoted final : public input::ByteSource {
 public:
  static constexpr std::size_t noted = 6;
  StartNoted(std::unique_ptr<input::ByteSource> stream, std::string& start)
      : stream_(std::move(stream)), start_(start) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t got = stream_->read(buffer, size);
    if (at_start_ && start_.size() < noted) start_.append(buffer, std::min(got, noted - start_.size()));
    at_start_ = at_start_ && start_.size() < noted && got > 0;
    return got;
  }
  void seek_to_start() override {
    stream_->seek_to_start();
    at_start_ = false;  // what was read first is noted already
  }
  std::uint64_t size() const override { return stream_->size(); }
  base::FileIdentity identity() const override { return stream_->identity(); }
  std::uint64_t first_offset() const override { return stream_->first_offset(); }
  int percent_taken() const override { return stream_->percent_taken(); }
  bool reads_at() const override { return stream_->reads_at(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    return stream_->read_at(offset, buffer, size);
  }
  bool gives_pieces() const override { return stream_->gives_pieces(); }
  bool next_piece(input::TextPiece& piece) override {
    if (!stream_->next_piece(piece)) return false;
    if (at_start_ && start_.size() < noted) start_.append(piece.text, 0, noted - start_.size());
    at_start_ = at_start_ && start_.size() < noted && !piece.text.empty();
    return true;
  }

 private:
  std::unique_ptr<input::ByteSource> stream_;
  std::string& start_;
  bool at_start_ = true;
};

// The compression whose magic bytes `start` begins with, or "".
std::string_view compression_of(std::string_view start) {
  static constexpr std::pair<std::string_view, std::string_view> magics[] = {
      {"\x1f\x8b", "gzip"}, {"BZh", "bzip2"}, {"\xfd" "7zXZ", "xz"}, {"\x28\xb5\x2f\xfd", "zstd"}};
  for (const auto& [magic, name] : magics) {
    if (start.starts_with(magic)) return name;
  }
  return {};
}

// The hint of a batch run on a file of LF line ends read by the CR rule.
std::string lf_hint(std::string_view shown_name) {
  return std::string(shown_name) + " has LF line ends and no CR: --lf reads them as lines";
}

// Step 7: the data file, from the batch's shared setup when there is one.
// False when the run has gone to the error box.
bool load_search_setup(ProgramState& state, console::Console& con) {
  base::TextRules text = state.options.text;
  text.base_format = state.base_format;
  if (state.options.shared != nullptr) {
    state.loaded = state.options.shared->load(state.data_file_name, state.names.extension, text);
  } else {
    state.loaded = load_setup(state.data_file_name, state.names.extension, text);
  }
  state.setup = state.loaded->setup;
  const datafile::LoadResult result = state.loaded->read.result;
  state.data_file = state.loaded->read.identity;
  if (result == datafile::LoadResult::loaded) {
    // The commit step keeps the counts of the names; until it has, none
    // is kept (the record gives each name 0).
    state.tally = scan::Tally::empty(0);
    return true;
  }
  if (result == datafile::LoadResult::bad_name) {
    state.error_detail = datafile::name_fault_text(state.setup->name_fault, state.data_file_name);
  } else if (!state.options.text.lf_ends_lines && datafile::has_lf_ends_only(state.data_file_name)) {
    state.hint = lf_hint(state.data_file_name);
  }
  state.no_section = result == datafile::LoadResult::no_section;
  state.error_message = data_file_error(result, state.data_file_name, state.setup->name_fault);
  state.error_kind = ErrorKind::with_syntax_line;
  show_error_box(state, con);
  return false;
}

// The name set of the upper-cased names, with the encoding's fold with -i
// (the matcher folds the names and the texts), chosen for the upper-case
// check as the run starts (any set finds the same names either way). A long
// list takes the library long to prepare (bench/RESULTS.md); meanwhile a
// signal still ends the run.
std::unique_ptr<scan::NameMatcher> prepare_name_set(std::shared_ptr<const datafile::SearchSetup> setup,
                                                    const base::TextRules& text, bool case_check, int fuzzy,
                                                    scan::SetChoice choice = scan::SetChoice::fastest_search) {
  const base::Fold* fold = text.fold_case ? &base::Fold::of(text.encoding) : nullptr;
  return base::run_watching_signals([setup, fold, choice, case_check, fuzzy]() -> std::unique_ptr<scan::NameMatcher> {
    // Names of several spellings: the engines search the spellings, and
    // each hit is told under its name.
    const std::vector<std::string>& searched = setup->spellings.empty() ? setup->search_names : setup->spellings;
    std::unique_ptr<scan::NameMatcher> engine = scan::make_fast_matcher(searched, fold, choice, case_check);
    if (fuzzy > 0) engine = std::make_unique<scan::NearMissMatcher>(searched, fold, fuzzy, std::move(engine));
    if (setup->spellings.empty()) return engine;
    auto of = std::shared_ptr<const std::vector<std::uint32_t>>(setup, &setup->spelling_of);
    return std::make_unique<scan::SpellingMatcher>(std::move(engine), std::move(of));
  });
}

// The searchers, one for each search thread, with matchers that share one
// prepared name set: the batch's, or this run's own. A batch's set serves
// many files and is chosen for its search; a run's own on several search
// threads is made while framing already reads ahead, and is chosen to be
// ready soon.
std::vector<std::unique_ptr<scan::MessageSearcher>> prepare_searchers(const ProgramState& state, int count) {
  std::shared_ptr<const scan::NameMatcher> name_set;
  const base::TextRules& text = state.options.text;
  const bool case_check = state.settings.upper_case_check;
  const int fuzzy = state.options.fuzzy;
  if (state.options.shared != nullptr) {
    name_set = state.options.shared->name_set(*state.loaded, [&text, case_check, fuzzy](std::shared_ptr<const datafile::SearchSetup> setup) {
      return prepare_name_set(setup, text, case_check, fuzzy);
    });
  } else {
    name_set = prepare_name_set(state.setup, text, case_check, fuzzy,
                                count > 1 ? scan::SetChoice::ready_soon : scan::SetChoice::fastest_search);
  }
  std::vector<std::unique_ptr<scan::MessageSearcher>> searchers;
  const datafile::SearchSetup& setup = *state.setup;
  // A near miss of a name with a blank may hold other bytes around it than
  // the name's: its lines join as under a fold.
  const auto joins = std::make_shared<const scan::LineJoins>(
      setup.spellings.empty() ? setup.search_names : setup.spellings, text.fold_case || fuzzy > 0);
  // The rule meets this run's list; a name of it that the list has not
  // (the command line checked it against the data file) is never found.
  std::shared_ptr<const scan::Rule> rule;
  if (state.options.rule) {
    auto resolved = std::make_shared<scan::Rule>(*state.options.rule);
    scan::RuleName unknown;
    (void)resolved->resolve(setup.search_names, text.fold_case ? &base::Fold::of(text.encoding) : nullptr,
                            text.encoding, unknown);
    rule = std::move(resolved);
  }
  const fields::FieldRun* field_run = state.options.fields.get();
  const fields::KindFields* kind = field_kind(state);
  for (int i = 0; i < count; ++i) {
    searchers.push_back(std::make_unique<MatcherSearch>(name_set->clone(), state.settings,
                                                        state.options.count_every_name, joins, rule, field_run,
                                                        kind, state.options.unique, state.html_marking));
  }
  return searchers;
}

scan::FramingInput framing(ProgramState& state) {
  return {.reader = state.files.message, .setup = *state.setup, .current_line = state.current_line};
}

// The HTML report's line of the run's settings, its file and its date.
std::string html_run_line(const ProgramState& state) {
  const console::Settings& s = state.settings;
  const base::TextRules& text = state.options.text;
  std::string line = s.all_mode ? "ALL names" : "FIRST name";
  line += s.upper_case_check ? ", Upper Case Check YES" : ", Upper Case Check NO";
  line += ", encoding ";
  line += base::encoding_name(text.encoding);
  if (text.fold_case) line += ", -i";
  if (state.options.fuzzy > 0) line += ", --fuzzy=" + std::to_string(state.options.fuzzy);
  if (state.options.rule) line += ", --rule";
  if (state.options.unique) line += ", -u";
  line += " \xC2\xB7 file ";
  line += base::as_utf8(state.names.message_file_as_typed);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
  line += " \xC2\xB7 ";
  line += stamp;
  return line;
}

void create_report_files(ProgramState& state) {
  const ReportFiles files = report_files(state.names, state.settings);
  state.names.results_file = files.results;
  state.names.subject_file = files.subject;
  state.names.leftover_file = files.leftover;
  state.names.html_file = files.html;
  const scan::ReportNames report_names{.message_file = state.names.message_file,
                                       .results = state.names.results_file,
                                       .subject = state.names.subject_file,
                                       .leftover = state.names.leftover_file,
                                       .html = state.names.html_file,
                                       .html_run_line = files.html.empty() ? std::string() : html_run_line(state),
                                       .encoding = state.options.text.encoding,
                                       .directory_as_typed = report_directory_as_typed(state.names),
                                       .shown_by_path = state.options.batch};
  base::FileGuard read_files(state.files.message.identity());
  read_files.add(state.data_file);
  if (state.options.read_by_batch != nullptr) read_files.add(*state.options.read_by_batch);
  // A JAM base reads its .JDT too.
  if (state.base_format == base::BaseFormat::jam) {
    read_files.add(input::path_identity(input::jam_text_path(state.names.message_file_as_typed)));
  }
  const base::TextRules& text = state.options.text;
  state.files.reports.convert_to_utf8(text.utf8_reports ? base::report_table(text.encoding) : nullptr);
  state.files.reports.count_characters(text.encoding == base::Encoding::utf8);
  state.files.reports.create(report_names, read_files);
}

// The first message runs past the buffer to the end of the input.
void show_bad_last_line(ProgramState& state, console::Console& con) {
  state.error_message = scan::bad_last_line_message;
  state.error_kind = ErrorKind::without_syntax_line;
  show_error_box(state, con);
}

// The share read moves in the banner also while one long line is read.
void show_share_read(ProgramState& state, console::Console& con) {
  state.files.message.on_block_read([&state, &con] {
    con.show_progress(state.files.message.percent_read());
    con.present_when_due();
  });
}

// How the scan runs: the plan from the command line, with the search
// threads that this run may take when it does not say.
scan::ScanPlan scan_plan(const ProgramState& state) {
  scan::ScanPlan plan = state.options.scan;
  const int threads = state.options.search_threads;
  if (plan.threads <= 0) plan.threads = threads > 0 ? threads : scan::default_search_threads();
  return plan;
}

// An archive holds captures of their own, which a batch run searches.
constexpr std::string_view archive_message = "ARCHIVE FILE...search its members with --batch";

bool open_capture_as_given(ProgramState& state, console::Console& con, const RunOptions& options);

// A capture that the caller opened, or one read through -z, is open before
// the data file is read: a compressed file is searched under its name
// without the compression suffix (JAN.CAP.GZ as JAN.CAP). False when the
// run has gone to the error box.
bool open_capture_first(ProgramState& state, console::Console& con, const RunOptions& options) {
  if (!open_capture_as_given(state, con, options)) return false;
  if (options.text.base_format == base::BaseFormat::text) return true;
  // A message base is opened (its first window read) before the data file
  // is read: with --format=auto its bytes choose the section.
  const std::string& shown =
      state.names.message_file_in_errors.empty() ? state.names.message_file : state.names.message_file_in_errors;
  const std::string& opened = state.names.message_file_as_typed;
  if (!state.input && !input::is_msg_folder(options.text, opened)) state.input = input::open_capture(shown, opened, false).bytes;
  state.input = input::open_base(std::move(state.input), options.text, shown, state.base_format, opened);
  return true;
}

bool open_capture_as_given(ProgramState& state, console::Console& con, const RunOptions& options) {
  if (options.input && options.input->bytes) {
    state.input = std::move(options.input->bytes);
    return true;
  }
  if (!options.decompress || input::is_msg_folder(options.text, state.names.message_file_as_typed)) return true;
  input::Capture capture = input::open_capture(state.names.message_file, state.names.message_file_as_typed, true);
  if (capture.kind == input::CaptureKind::archive) {
    state.error_message = archive_message;
    state.error_kind = ErrorKind::without_syntax_line;
    show_error_box(state, con);
    return false;
  }
  Target argument;
  argument.names = std::move(state.names);
  (void)name_after_opening(argument, capture.kind == input::CaptureKind::compressed, true, options.output_dir);
  state.names = std::move(argument.names);
  state.input = std::move(capture.bytes);
  return true;
}

// Steps 9 to 22, then the finish.
void search_message_file(ProgramState& state, console::Console& con) {
  const datafile::SearchSetup& setup = *state.setup;
  if (state.options.text.encoding == base::Encoding::cp437 && setup.left_out.empty()) {
    console::draw_progress_screen(con.screen(), state.palette, state.names.message_file, state.settings, setup.names);
  } else {
    // The screen's cells are code page 437: each name as near as it shows,
    // with the characters it lacks for a terminal that shows them. A name
    // left out is as typed, UTF-8.
    std::vector<std::string> shown;
    std::vector<std::u32string> glyphs;
    const std::size_t count = std::min<std::size_t>(setup.names.size(), console::grid_capacity);
    shown.reserve(count);
    glyphs.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      const base::Encoding encoding =
          setup.left_out_at(k) != nullptr ? base::Encoding::utf8 : state.options.text.encoding;
      shown.push_back(base::to_screen_cells(setup.names[k], encoding));
      glyphs.push_back(base::screen_glyphs(setup.names[k], encoding));
    }
    console::draw_progress_screen(con.screen(), state.palette, state.names.message_file, state.settings, shown,
                                  &glyphs);
  }
  con.present();  // at once: what follows may read for a long time before the first poll
  state.buffer.clear();
  const std::string& shown =
      state.names.message_file_in_errors.empty() ? state.names.message_file : state.names.message_file_in_errors;
  if (!state.input) state.input = input::open_capture(shown, state.names.message_file_as_typed, false).bytes;
  state.input = std::make_unique<StartNoted>(std::move(state.input), state.stream_start);
  state.files.message.set_lf_ends_lines(state.options.text.lf_ends_lines);
  state.files.message.open_source(std::move(state.input), state.names.message_file);
  show_share_read(state, con);
  LearningEvents learning(state, con);
  if (scan::learn_subject_position(framing(state), state.buffer, learning).flow == scan::Flow::esc) {
    finish_search(state, con, state.files.message.at_end());
    return;
  }
  create_report_files(state);
  con.screen().set_colours(state.palette.colours(console::Role::counter));
  if (const fields::FieldRun* field_run = state.options.fields.get();
      field_run != nullptr && field_run->filter.any() && field_kind(state) == nullptr) {
    state.field_note = base::as_utf8(field_run->config.file) + " has no field entries for " +
                       base::as_utf8(state.names.extension) + ": every message is passed over";
  }

  if (state.settings.make_html_report) {
    state.html_marking = std::make_shared<const scan::HtmlMarking>(
        scan::HtmlMarking{.names = state.setup->search_names, .spellings = {}, .first_spelling = {},
                         .encoding = state.options.text.encoding,
                         .rule = state.options.rule ? state.options.rule->text() : std::string()});
  }
  ProgressMarks marks(state, con);
  scan::MessageCommit commit(state.setup->search_names, state.settings.all_mode, state.files.reports, marks,
                             state.options.count_names);
  if (!setup.spellings.empty()) {
    // The tally tells which spelling of a name was found.
    std::vector<std::uint32_t> first(setup.names.size(), 0);
    for (std::size_t s = setup.spellings.size(); s-- > 0;) first[setup.spelling_of[s]] = static_cast<std::uint32_t>(s);
    if (state.settings.make_html_report) {
      auto marking = std::make_shared<scan::HtmlMarking>(*state.html_marking);
      marking->spellings = setup.spellings;
      marking->first_spelling = first;
      state.html_marking = std::move(marking);
    }
    commit.count_spellings(std::move(first), setup.spellings.size());
  }
  state.files.reports.use_html_marking(state.html_marking);
  // -u: the batch's order of identities, or the run's own.
  std::unique_ptr<scan::IdentitiesInOrder> own_identities;
  std::optional<scan::IdentitiesInOrder::Place> unique_gate;
  if (state.options.unique) {
    scan::IdentitiesInOrder* identities = state.options.identities;
    std::size_t place = state.options.identity_place;
    if (identities == nullptr) {
      own_identities = std::make_unique<scan::IdentitiesInOrder>(1);
      identities = own_identities.get();
      place = 0;
    }
    unique_gate.emplace(*identities, place);
    commit.keep_unique(&*unique_gate);
  }
  const KeepTally keep_tally(state, commit);
  ScreenCommit committer(state, con, commit);
  const scan::ScanResult result = scan::run_scan(
      framing(state), state.buffer, scan_plan(state), [&state](int count) { return prepare_searchers(state, count); },
      committer);
  if (result.end == scan::ScanEnd::error_box) {
    show_bad_last_line(state, con);
    return;
  }
  finish_search(state, con, result.end == scan::ScanEnd::completed);
}

// The file the run searches: the command tail to parse, or a file named
// already.
struct RunFile {
  std::string_view tail{};
  const ArgumentNames* names = nullptr;
};

// The argument's names; false when the run has gone to the error box.
bool name_the_file(ProgramState& state, console::Console& con, const RunFile& file, const RunOptions& options) {
  if (file.names != nullptr) {
    state.names = *file.names;
    return true;
  }
  if (!name_argument(file.tail, options.output_dir, state.names, state.error_message)) {
    state.error_kind = ErrorKind::with_syntax_line;
    show_error_box(state, con);
    return false;
  }
  return true;
}

void run_steps(ProgramState& state, console::Console& con, const RunFile& file, const RunOptions& options) {
  state.data_file_name = options.data_file_to_read();
  state.palette = console::Palette(con.display_is_monochrome());
  console::draw_title_frame(con.screen(), state.palette);
  if (!name_the_file(state, con, file, options)) return;
  if (!open_capture_first(state, con, options)) return;
  if (!load_search_setup(state, con)) return;
  if (state.options.batch) {
    state.settings = options.settings;
  } else if (console::run_setup_menu(con, state.palette, state.settings, options.settings) ==
             console::MenuResult::quit) {
    end_program(state);
    return;
  }
  // The menu makes its own settings; the HTML report is not on it.
  state.settings.make_html_report = options.settings.make_html_report;
  search_message_file(state, con);
}

// What the run leaves for a batch summary.
void fill_record(ProgramState& state, RunRecord& record) {
  // The counts per name move to the record, which a second filling finds
  // there.
  std::vector<long long> name_messages = std::exchange(state.tally.name_messages, {});
  if (name_messages.empty()) name_messages = std::move(record.tally.name_messages);
  record.tally = state.tally;
  if (state.setup) {
    record.name_list = std::shared_ptr<const std::vector<std::string>>(state.setup, &state.setup->search_names);
    if (!state.setup->spellings.empty()) {
      record.spellings = std::shared_ptr<const std::vector<std::string>>(state.setup, &state.setup->spellings);
      record.spelling_of = std::shared_ptr<const std::vector<std::uint32_t>>(state.setup, &state.setup->spelling_of);
    }
    if (!state.setup->left_out.empty()) {
      record.left_out = std::shared_ptr<const std::vector<datafile::NameFault>>(state.setup, &state.setup->left_out);
      record.first_name_line = state.setup->first_name_line;
    }
  }
  if (state.options.count_names) {
    name_messages.resize(record.name_list ? record.name_list->size() : 0);
    record.tally.name_messages = std::move(name_messages);
  }
  record.reports = state.files.reports.created_files();
  if (state.error_kind != ErrorKind::none) {
    record.error = state.error_detail.empty() ? base::error_words(state.error_message) : state.error_detail;
  }
  record.hint = state.hint;
  record.filtered = state.options.fields != nullptr && state.options.fields->filter.any();
  record.field_note = state.field_note;
  record.hits = std::move(state.hits);
  record.extension = state.names.extension;
  record.no_section = state.no_section;
  record.rule = state.options.rule != nullptr;
}

// A batch run's hint on a message file of LF line ends that the CR rule
// reads as one line: it gave a line too long at line 1, or one message at
// most. `too_long_at` is the line of a line too long that the run failed
// at, 0 when it failed otherwise.
void note_lf_message_file(const ProgramState& state, const base::Failure* failure, std::uint64_t too_long_at,
                          RunRecord& record) {
  // After a signal nothing more is read (a read would throw) nor told.
  if (state.options.text.lf_ends_lines || !record.hint.empty() || state.names.message_file.empty() ||
      base::pending_signal() != 0) {
    return;
  }
  const bool one_line = failure == nullptr ? record.error.empty() && record.tally.messages <= 1 : too_long_at == 1;
  if (!one_line) return;
  if (state.files.message.lf_ends_only_at_start()) record.hint = lf_hint("the file");
}

// A batch run's hint on a capture read without -z that is compressed
// (standard input; a file named so has the hint of its extension first).
void note_compressed_stream(const ProgramState& state, bool decompress, RunRecord& record) {
  if (decompress || !record.hint.empty()) return;
  if (const std::string_view compression = compression_of(state.stream_start); !compression.empty()) {
    record.hint = "the file is compressed (" + std::string(compression) + "): -z reads compressed files";
  }
}

// Closes what is open without letting a second failure through.
void close_quietly(ProgramState& state) {
  try {
    end_program(state);
  } catch (const base::Failure&) {
  }
}

// The whole run of `file`.
int run_file(console::Console& con, const RunFile& file, const RunOptions& options, RunRecord* record) {
  auto state = std::make_unique<ProgramState>(options);
  // A run that a signal ended has no hint to look for: the look reads the
  // file, and a read ends at once.
  const auto keep_record = [&](const base::Failure* failure, std::uint64_t too_long_at = 0,
                               bool look_for_hint = true) {
    if (record == nullptr) return;
    fill_record(*state, *record);
    if (failure != nullptr) record->error = base::description_line(*failure);
    note_compressed_stream(*state, options.decompress, *record);
    if (look_for_hint) note_lf_message_file(*state, failure, too_long_at, *record);
  };
  const auto on_failure = [&](const base::Failure& failure, std::uint64_t too_long_at) {
    write_failure_description(con.screen(), failure);
    close_quietly(*state);
    keep_record(&failure, too_long_at);
    try {
      if (con.is_interactive()) wait_after_failure(con);
    } catch (const base::Interrupted& interrupted) {  // a signal during the key wait
      return 128 + interrupted.signal_number;
    }
    return 0;
  };
  try {
    try {
      run_steps(*state, con, file, options);
      keep_record(nullptr);
    } catch (const std::bad_alloc&) {
      throw base::Failure("Out of memory", "");
    }
  } catch (const datafile::LineTooLong& too_long) {
    return on_failure(too_long, too_long.line_number());
  } catch (const base::Failure& failure) {
    return on_failure(failure, 0);
  } catch (const base::Interrupted& interrupted) {
    close_quietly(*state);
    keep_record(nullptr, 0, false);
    return 128 + interrupted.signal_number;
  }
  return 0;
}

}  // namespace

void finish_search(ProgramState& state, console::Console& con, bool completed) {
  con.show_progress(-1);
  state.files.message.close();
  state.files.reports.close_all();
  const console::CreatedFiles files{.results = state.names.results_file,
                                    .subject = state.names.subject_file,
                                    .leftover = state.names.leftover_file,
                                    .html = state.names.html_file};
  console::show_completion({con, state.palette}, completed, state.files.reports.created() ? &files : nullptr);
  final_wait(state, con);
}

void final_wait(ProgramState& state, console::Console& con) {
  if (!state.options.batch) {
    while (!console::is_esc(con.wait_key())) {
    }
  }
  end_program(state);
}

void end_program(ProgramState& state) {
  state.files.message.close();
  state.files.reports.close_all();
}

int run_program(console::Console& con, std::string_view tail, const RunOptions& options, RunRecord* record) {
  return run_file(con, RunFile{.tail = tail}, options, record);
}

int run_program(console::Console& con, const ArgumentNames& file, const RunOptions& options, RunRecord* record) {
  return run_file(con, RunFile{.names = &file}, options, record);
}

std::string command_tail(int argc, char** argv) {
  return command_tail(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::string command_tail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

}  // namespace run
