// The checks behind the fuzz targets, shared with the regression test that
// replays every input which once found a fault. Each check takes arbitrary
// bytes, runs them through the program's own code and through a plain model
// of the same rules written here one byte at a time, and throws CheckFailed
// when the two disagree or an invariant breaks. Header only, so that the
// GoogleTest binary and the libFuzzer targets compile the very same checks.
//
// Input layouts (a missing header byte reads as 0):
//   line reader: [block][pad count][pad kind] bytes...
//   data file:   [extension length and block][extension...] bytes...
//   scan:        [settings and block][data length lo][hi][pad count][pad kind]
//                data file bytes, then message file bytes
// A pad count from 192 up puts a run of (count - 191) * 514 bytes (one of four
// patterns) into the bytes at a chosen place, so that small inputs reach the
// length limits; smaller counts leave the bytes as they are.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "automaton_matcher.hpp"
#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "console/settings.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/commit.hpp"
#include "scan/events.hpp"
#include "scan/framer.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/match/word_set.hpp"
#include "scan/message.hpp"
#include "scan/reports.hpp"
#include "scan/scan.hpp"
#include "scan/search.hpp"

// The models are not the code under test: the fuzzer's coverage feedback
// and comparison tracing stay out of them (they would cost most of the time).
#if defined(__clang__)
#define FUZZCHECK_MODEL __attribute__((no_sanitize("coverage")))
#else
#define FUZZCHECK_MODEL
#endif

namespace fuzzcheck {

struct CheckFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void expect(bool ok, const std::string& what) {
  if (!ok) throw CheckFailed(what);
}

// A short printable picture of some bytes, for failure messages.
FUZZCHECK_MODEL inline std::string shown(std::string_view bytes, std::size_t limit = 60) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 32 && b < 127 && b != '\\' && b != '"') {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  if (bytes.size() > limit) out += "...";
  out += "\" (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

FUZZCHECK_MODEL inline void expect_same(std::string_view got, std::string_view want, const std::string& what) {
  if (got == want) return;
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t from = at > 20 ? at - 20 : 0;
  throw CheckFailed(what + ": differs at byte " + std::to_string(at) + ": got " +
                    shown(got.substr(std::min(from, got.size()))) + ", want " +
                    shown(want.substr(std::min(from, want.size()))));
}

// ---- reading the fuzzer's bytes

struct Cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::uint8_t byte() { return at < size ? data[at++] : std::uint8_t{0}; }
  std::string take(std::size_t n) {
    n = std::min(n, size - at);
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;
  }
  std::string rest() { return take(size - at); }
};

// Block sizes that put CR, LF and Ctrl-Z on every side of a refill.
inline std::size_t block_size_for(std::uint8_t b) {
  static constexpr std::array<std::size_t, 16> sizes{1, 2, 3, 5, 7, 8, 13, 16, 31, 64, 255, 511, 512, 513, 4096, 65536};
  return sizes[b % sizes.size()];
}

inline std::string with_padding(std::string bytes, std::uint8_t count, std::uint8_t kind) {
  if (count < 192) return bytes;
  static constexpr std::array<std::string_view, 4> units{"x", "\n", std::string_view("\0", 1), "Ab "};
  const std::string_view unit = units[kind % units.size()];
  const std::size_t length = (std::size_t{count} - 191) * 514;
  std::string pad;
  pad.reserve(length + unit.size());
  while (pad.size() < length) pad += unit;
  pad.resize(length);
  const std::size_t place = bytes.size() * (std::size_t{kind} >> 2) / 64;
  bytes.insert(place, pad);
  return bytes;
}

// ---- the line rules, one byte at a time

// The lines a reader must yield: a CR ends a line unless an LF of the same
// line stands right before it; one LF right after the ending CR is dropped;
// NUL bytes vanish; nothing from the first Ctrl-Z on exists. Lines longer
// than the limit are kept whole here; the reader must refuse them.
FUZZCHECK_MODEL inline std::vector<std::string> model_lines(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < end) {
    std::string line;
    bool after_lf = false;
    while (i < end) {
      const char b = bytes[i++];
      if (b == '\0') {
        after_lf = false;
      } else if (b == '\n') {
        line += b;
        after_lf = true;
      } else if (b == '\r' && !after_lf) {
        if (i < end && bytes[i] == '\n') ++i;
        break;
      } else {
        line += b;
        after_lf = false;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

inline bool too_long(const std::string& line) { return line.size() > datafile::max_line_length; }

inline void reader_from(datafile::LineReader& reader, std::string bytes, std::string name) {
  reader.open_source(std::make_unique<input::MemorySource>(std::move(bytes)), std::move(name));
}

// Reads a line that must be refused as too long.
inline void expect_line_refused(datafile::LineReader& reader, std::string& target, const std::string& what) {
  try {
    (void)reader.read_line(target);
  } catch (const base::Failure& failure) {
    expect(failure.description() == "Illegal function call", what + ": wrong failure " + failure.description());
    return;
  }
  throw CheckFailed(what + ": a line over the limit was read");
}

inline void check_line_reader(const std::uint8_t* data, std::size_t size) {
  Cursor in{data, size};
  const std::size_t block = block_size_for(in.byte());
  const std::uint8_t count = in.byte();
  const std::uint8_t kind = in.byte();
  const std::string bytes = with_padding(in.rest(), count, kind);
  const std::vector<std::string> want = model_lines(bytes);

  datafile::LineReader reader(block);
  reader_from(reader, bytes, "FUZZ.TXT");
  // The first pass asks at_end before every read, the second only at the
  // end: peeking must never change what is read. The second reads each line
  // onto the end of a text, as framing fills a message.
  for (int pass = 1; pass <= 2; ++pass) {
    const std::string at = "pass " + std::to_string(pass) + ", block " + std::to_string(block);
    std::string line = "(before the first read)";
    std::string text = "(text before the first line) ";
    auto read = [&] {
      if (pass == 1) return reader.read_line(line);
      if (text.size() > 4000) text.clear();
      const std::string kept = text;
      if (!reader.append_line(text)) {
        expect_same(text, kept, at + ": the text changed at the end");
        return false;
      }
      expect(text.compare(0, kept.size(), kept) == 0, at + ": append_line changed the text before the line");
      line = text.substr(kept.size());
      text += ' ';
      return true;
    };
    for (std::size_t i = 0;; ++i) {
      auto where = [&] { return at + ", line " + std::to_string(i + 1); };
      if ((pass == 1 || i == want.size()) && reader.at_end() != (i == want.size())) {
        throw CheckFailed(where() + ": at_end is wrong");
      }
      if (i < want.size() && too_long(want[i])) {
        expect_line_refused(reader, line, where());
        break;
      }
      if (i == want.size()) {
        const std::string before = line;
        expect(!read(), where() + ": a line was read past the end");
        expect_same(line, before, where() + ": the target changed at the end");
        expect(reader.at_end(), where() + ": at_end is false after the end");
        expect(!reader.read_line(line), where() + ": a second read past the end succeeded");
        break;
      }
      if (!read()) {
        throw CheckFailed(where() + ": the read failed with " + std::to_string(want.size() - i) + " lines left");
      }
      if (line.find('\0') != std::string::npos) throw CheckFailed(where() + ": the line holds NUL");
      if (line.size() > datafile::max_line_length) throw CheckFailed(where() + ": the line is over the limit");
      if (line != want[i]) expect_same(line, want[i], where());
    }
    reader.rewind();
  }
}

// ---- the data file, step by step over the model's lines

struct ModelReader {
  const std::vector<std::string>& lines;
  std::size_t next = 0;

  struct TooLong {};
  bool read(std::string& target) {
    if (next >= lines.size()) return false;
    if (too_long(lines[next])) throw TooLong{};
    target = lines[next++];
    return true;
  }
  bool at_end() const { return next >= lines.size(); }
};

inline bool model_contains(std::string_view line, std::string_view entry) {
  if (line.empty()) return false;
  return line.find(entry) != std::string_view::npos;
}
inline bool model_begins(std::string_view line, std::string_view entry) {
  return line.size() >= entry.size() && std::equal(entry.begin(), entry.end(), line.begin());
}

FUZZCHECK_MODEL inline datafile::LoadResult model_load(const std::vector<std::string>& lines, std::string_view extension,
                                       datafile::SearchSetup& setup) {
  using datafile::LoadResult;
  ModelReader r{lines};
  std::string line;
  for (;;) {
    if (!r.read(line) || r.at_end()) break;
    if (model_contains(line, extension) || line == "~~") break;
  }
  if (r.at_end() || !model_contains(line, extension) || line == "~~") return LoadResult::no_section;
  for (std::string* entry : {&setup.first_line, &setup.subject, &setup.last_line}) {
    if (!r.read(*entry) || *entry == "~~") return LoadResult::bad_section;
  }
  do {
    if (!r.read(line)) return LoadResult::bad_section;
  } while (line != "~~");
  const std::size_t first_name = r.next;
  while (r.read(line)) {
  }
  for (std::size_t i = first_name; i < lines.size(); ++i) {
    std::string name = lines[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    setup.names.push_back(std::move(name));
  }
  while (!setup.names.empty() && setup.names.back().empty()) setup.names.pop_back();
  return setup.names.empty() ? LoadResult::no_names : LoadResult::loaded;
}

// Loads through the program's reader and loader; false when it refused a
// line as too long.
inline bool program_load(const std::string& bytes, std::size_t block, std::string_view extension,
                         datafile::SearchSetup& setup, datafile::LoadResult& result) {
  datafile::LineReader reader(block);
  reader_from(reader, bytes, std::string(datafile::data_file_name));
  try {
    result = datafile::load_data_file(reader, extension, setup);
  } catch (const base::Failure& failure) {
    expect(failure.description() == "Illegal function call", "data file: wrong failure " + failure.description());
    return false;
  }
  reader.close();
  return true;
}

inline void check_data_file(const std::uint8_t* data, std::size_t size) {
  Cursor in{data, size};
  const std::uint8_t head = in.byte();
  const std::string extension = in.take(head % 4 + 1);
  const std::size_t block = block_size_for(static_cast<std::uint8_t>(head >> 2));
  const std::string bytes = in.rest();

  datafile::SearchSetup got;
  datafile::LoadResult result{};
  const bool read = program_load(bytes, block, extension, got, result);

  datafile::SearchSetup want;
  datafile::LoadResult want_result{};
  bool want_read = true;
  try {
    want_result = model_load(model_lines(bytes), extension, want);
  } catch (const ModelReader::TooLong&) {
    want_read = false;
  }
  expect(read == want_read, read ? "data file: an over-long line was read" : "data file: a line was refused");
  if (!read) return;
  expect(result == want_result, "data file: load result " + std::to_string(static_cast<int>(result)) + ", want " +
                                    std::to_string(static_cast<int>(want_result)));
  if (result != datafile::LoadResult::loaded) {
    expect(!datafile::load_error_message(result).empty(), "data file: no error message");
    return;
  }
  expect(!got.names.empty(), "data file: loaded with no names");
  expect(!got.names.back().empty(), "data file: the last name is empty");
  for (const std::string& name : got.names) {
    if (!name.empty() && name.back() == ' ') throw CheckFailed("data file: a name ends in a blank: " + shown(name));
  }
  expect_same(got.first_line, want.first_line, "data file: First Line entry");
  expect_same(got.subject, want.subject, "data file: Subject entry");
  expect_same(got.last_line, want.last_line, "data file: Last Line entry");
  expect(got.names.size() == want.names.size(),
         "data file: " + std::to_string(got.names.size()) + " names, want " + std::to_string(want.names.size()));
  for (std::size_t i = 0; i < got.names.size(); ++i) {
    if (got.names[i] != want.names[i]) expect_same(got.names[i], want.names[i], "data file: name " + std::to_string(i + 1));
  }
}

// ---- name matching by brute force

inline bool model_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
inline unsigned char model_fold(unsigned char b) {
  return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 32) : b;
}

// Every position tried, every byte compared: a name is found at the first
// occurrence with no letter right before or after it and, with the case
// check on, no small letter at its first byte. Empty names are never found.
FUZZCHECK_MODEL inline std::vector<scan::Hit> brute_matches(std::string_view text, const std::vector<std::string>& names,
                                            bool case_check, bool first_only) {
  std::vector<scan::Hit> hits;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.empty()) continue;
    for (std::size_t p = 0; p + name.size() <= text.size(); ++p) {
      bool same = true;
      for (std::size_t q = 0; q < name.size() && same; ++q) {
        same = model_fold(static_cast<unsigned char>(text[p + q])) == static_cast<unsigned char>(name[q]);
      }
      if (!same) continue;
      if (p > 0 && model_letter(static_cast<unsigned char>(text[p - 1]))) continue;
      const std::size_t after = p + name.size();
      if (after < text.size() && model_letter(static_cast<unsigned char>(text[after]))) continue;
      const auto first = static_cast<unsigned char>(text[p]);
      if (case_check && first >= 'a' && first <= 'z') continue;
      hits.push_back(scan::Hit{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p)});
      break;
    }
    if (first_only && !hits.empty()) break;
  }
  return hits;
}

inline std::string shown_hits(const std::vector<scan::Hit>& hits) {
  std::string out = "{";
  for (const scan::Hit& hit : hits) out += " " + std::to_string(hit.name) + "@" + std::to_string(hit.position);
  return out + " }";
}

// Every matcher of the program, each held to the brute-force one on the
// texts a message search gives them: each line in FIRST mode, the joined
// text in ALL mode. `fast` is the one the program's scan uses; it is held
// to the texts the scan really hands it (the joined text of ALL mode; FIRST
// mode searches the whole message at once, checked through the results
// file). Searched on a bare line, the vectorscan engine (5.4.9) misses a
// caseless match that ends a buffer of 18 to 32 bytes; every text the scan
// gives it ends in a blank.
class MatcherPanel {
 public:
  explicit MatcherPanel(const std::vector<std::string>& list)
      : names(list),
        reference_(list),
        automaton_(list),
        word_set_(list),
        fast(scan::make_fast_matcher(list)),
        for_threads(scan::make_fast_matchers(list, scan_threads)) {}

  // The search threads of the scan on several threads.
  static constexpr int scan_threads = 2;

  void check_text(std::string_view as_read, bool case_check, bool first_only, bool with_fast) {
    const std::vector<scan::Hit> want = brute_matches(as_read, names, case_check, first_only);
    const std::pair<const char*, scan::NameMatcher*> engines[] = {
        {"ReferenceMatcher", &reference_},
        {"AutomatonMatcher", &automaton_},
        {"WordSetMatcher", &word_set_},
        {"the program's matcher", fast.get()}};
    for (const auto& [name, matcher] : engines) {
      if (matcher == fast.get() && !with_fast) continue;
      matcher->search(as_read, case_check, first_only, hits_);
      if (hits_ != want) {
        throw CheckFailed(std::string(name) + (first_only ? " (first only)" : "") + " on " + shown(as_read) +
                          ": got " + shown_hits(hits_) + ", want " + shown_hits(want));
      }
    }
  }

  void check_message(const scan::MessageView& buffer, const console::Settings& settings) {
    const bool case_check = settings.upper_case_check;
    if (!settings.all_mode) {
      for (int j = 1; j < buffer.n; ++j) check_text(buffer.line(j), case_check, true, false);
      return;
    }
    joined_.clear();
    for (int j = 1; j < buffer.n; ++j) {
      joined_ += buffer.line(j);
      joined_ += ' ';
    }
    if (joined_.size() <= base::max_text_length) check_text(joined_, case_check, false, true);
  }

  const std::vector<std::string> names;

 private:
  scan::ReferenceMatcher reference_;
  scan::AutomatonMatcher automaton_;
  scan::WordSetMatcher word_set_;

 public:
  const std::unique_ptr<scan::NameMatcher> fast;
  std::vector<std::unique_ptr<scan::NameMatcher>> for_threads;

 private:
  std::vector<scan::Hit> hits_;
  std::string joined_;
};

// The matchers for a name list, kept while the next input brings the same
// names: building them is the slowest step of a scan check.
inline MatcherPanel& matchers_for(const std::vector<std::string>& names) {
  static std::unique_ptr<MatcherPanel> panel;
  if (!panel || panel->names != names) {
    panel.reset();
    panel = std::make_unique<MatcherPanel>(names);
  }
  return *panel;
}

// ---- the whole scan

// The progress screen's part, without a screen: counts, and no Esc ever.
class QuietEvents : public scan::ScanEvents, public scan::CommitScreen {
 public:
  explicit QuietEvents(std::size_t names) : names_(names) {}
  bool poll_esc() override { return false; }
  void show_over_long() override { ++over_long; }
  void count_message() override { ++searched; }
  void mark_hit(int k) override {
    if (k < 1 || static_cast<std::size_t>(k) > names_) throw CheckFailed("mark_hit with name " + std::to_string(k));
    ++matched;
  }

  long long searched = 0;
  long long matched = 0;
  long long over_long = 0;

 private:
  std::size_t names_;
};

// The committing side: the same events and commit step on one thread and
// on several; on one, each message is also held to every matcher.
class QuietCommitter : public scan::MessageCommitter {
 public:
  QuietCommitter(QuietEvents& events, scan::MessageCommit& commit, MatcherPanel* panel,
                 const console::Settings& settings)
      : events_(events), commit_(commit), panel_(panel), settings_(settings) {}
  bool poll_esc(int /*percent*/) override { return events_.poll_esc(); }
  void show_over_long() override { events_.show_over_long(); }
  scan::AfterCommit commit(const scan::MessageView& message, const scan::Framed& /*framing*/,
                           const scan::MessageHits& hits) override {
    if (message.n < 2 || message.n > scan::message_slots) {
      throw CheckFailed("message of " + std::to_string(message.n) + " lines");
    }
    if (panel_ != nullptr) panel_->check_message(message, settings_);
    commit_.commit(message, hits);
    expect(commit_.messages_searched() == events_.searched, "the scan's count and the screen's differ");
    return scan::AfterCommit::go_on;
  }

 private:
  QuietEvents& events_;
  scan::MessageCommit& commit_;
  MatcherPanel* panel_;
  const console::Settings& settings_;
};

class QuietSearch : public scan::MessageSearcher {
 public:
  QuietSearch(scan::NameMatcher& matcher, const console::Settings& settings) : matcher_(matcher), settings_(settings) {}
  void search(const scan::MessageView& message, scan::MessageHits& hits) override {
    scan::search_message(message, settings_, matcher_, hits);
  }

 private:
  scan::NameMatcher& matcher_;
  const console::Settings& settings_;
};

enum class Outcome { finished, error_box, failure };

inline const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::finished: return "finished";
    case Outcome::error_box: return "error box";
    case Outcome::failure: return "failure";
  }
  return "?";
}

struct ScanResult {
  Outcome outcome = Outcome::finished;
  bool created = false;
  std::string results, subject, leftover;
  long long searched = 0;
  long long matched = 0;
};

inline constexpr std::string_view fuzz_message_file = "CAPTURE.TXT";

inline std::string report_header(std::string_view label) {
  return std::string(label) + std::string(fuzz_message_file) + "\n\r\n\r\r\n";
}

// The scan as the rules describe it, over the model's lines.
FUZZCHECK_MODEL inline ScanResult model_scan(const std::vector<std::string>& lines, const datafile::SearchSetup& setup,
                             const console::Settings& settings) {
  ScanResult out;
  ModelReader r{lines};
  bool eoi = false;
  auto read = [&](std::string& target) {
    if (!r.read(target)) eoi = true;
  };
  std::string current;
  auto seek_start = [&] {
    do {
      read(current);
    } while (!model_contains(current, setup.first_line) && !eoi);
  };
  try {
    seek_start();
    long long count = 1;
    do {
      read(current);
      ++count;
    } while (!model_contains(current, setup.subject) && !r.at_end());
    const long long subject_position = count;
    r.next = 0;
    eoi = false;

    out.created = true;
    out.results = report_header("***  Results of searching ");
    if (settings.make_subject_file) out.subject = report_header("***  Subject lines from ");
    if (settings.make_leftover_file) out.leftover = report_header("***  Leftover file from searching ");

    std::array<std::string, 241> slot;
    for (;;) {
      seek_start();
      if (eoi) break;
      for (std::string& s : slot) s.clear();
      slot[1] = (!current.empty() && current[0] == '\n') ? current.substr(1) : current;
      std::size_t n = 1;
      for (;;) {
        ++n;
        if (n > 240) {
          n = 240;
          slot[239] = scan::size_notice;
          do {
            read(slot[240]);
          } while (!model_begins(slot[240], setup.last_line) && !eoi);
          if (eoi && out.searched == 0) {
            out.outcome = Outcome::error_box;
            return out;
          }
          break;
        }
        read(slot[n]);
        if (model_begins(slot[n], setup.last_line) || eoi) break;
      }

      // The search.
      std::vector<scan::Hit> hits;
      std::size_t hit_line = 0;
      const bool case_check = settings.upper_case_check;
      if (settings.all_mode) {
        std::string joined;
        for (std::size_t j = 1; j < n; ++j) joined += slot[j] + " ";
        if (joined.size() > 32767) {
          out.outcome = Outcome::failure;
          return out;
        }
        hits = brute_matches(joined, setup.names, case_check, false);
      } else {
        for (std::size_t j = 1; j < n && hits.empty(); ++j) {
          hits = brute_matches(slot[j], setup.names, case_check, true);
          if (!hits.empty()) hit_line = j;
        }
      }
      if (!hits.empty()) {
        out.results += settings.all_mode ? "\n\r\n\r***  Names found:  " : "\n\r\n\r***  Name found:  ";
        for (std::size_t h = 0; h < hits.size(); ++h) {
          if (h > 0) out.results += ", ";
          out.results += setup.names[hits[h].name];
        }
        out.matched += static_cast<long long>(hits.size());
      }

      // The end-of-message output.
      ++out.searched;
      if (settings.make_subject_file) {
        if (subject_position >= 1 && subject_position <= 240) out.subject += slot[static_cast<std::size_t>(subject_position)];
        out.subject += "\r\n";
      }
      std::string* destination = !hits.empty() ? &out.results : settings.make_leftover_file ? &out.leftover : nullptr;
      if (destination != nullptr) {
        *destination += "\n\r\r\n";
        for (std::size_t j = 1; j <= n; ++j) {
          *destination += slot[j] + "\r\n";
          if (j == hit_line) {
            *destination += std::string(hits.front().position, ' ');
            *destination += std::string(setup.names[hits.front().name].size(), '~');
            *destination += "\r\n";
          }
        }
      }
      if (eoi) break;
    }
  } catch (const ModelReader::TooLong&) {
    out.outcome = Outcome::failure;
  }
  return out;
}

// A folder for the report files, made once per process and removed at exit.
inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::error_code ignored;
    const bool shm = std::filesystem::is_directory("/dev/shm", ignored);
    std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/wordsnip-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw CheckFailed("cannot make a scratch folder");
    static std::string to_remove;
    to_remove = pattern;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(to_remove, e);
    });
    return pattern;
  }();
  return folder;
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The scan through the program's framer, search and reports, driven the way
// the run sequence drives them: one message after another, or (with
// `job_bytes`) on several threads, in jobs of that many bytes, the file
// framed in segments of `segment_bytes` when it holds a few.
inline ScanResult program_scan(const std::string& message, std::size_t block, const datafile::SearchSetup& setup,
                               const console::Settings& settings, std::size_t job_bytes = 0,
                               std::size_t segment_bytes = scan::ScanPlan::default_segment_bytes) {
  const std::string& folder = scratch_folder();
  const scan::ReportNames names{std::string(fuzz_message_file), folder + "/CAPTUSRT.TXT",
                                settings.make_subject_file ? folder + "/CAPTUSUB.TXT" : std::string(),
                                settings.make_leftover_file ? folder + "/CAPTULFT.TXT" : std::string()};
  for (const char* name : {"/CAPTUSRT.TXT", "/CAPTUSUB.TXT", "/CAPTULFT.TXT"}) ::unlink((folder + name).c_str());

  ScanResult out;
  auto buffer = std::make_unique<scan::MessageBuffer>();
  datafile::LineReader reader(block);
  reader_from(reader, message, std::string(fuzz_message_file));
  std::string current;
  const scan::FramingInput in{reader, setup, current};
  QuietEvents events(setup.names.size());
  scan::Reports reports;
  // The scan runs with the matcher the program uses; every matcher is also
  // held to the brute-force one on each message.
  MatcherPanel& panel = matchers_for(setup.names);
  try {
    buffer->clear();
    expect(scan::learn_subject_position(in, *buffer, events).flow == scan::Flow::go_on, "learning pass did not go on");
    reports.create(names, base::FileIdentity{});
    out.created = true;
    scan::MessageCommit commit(setup.search_names, settings.all_mode, reports, events);
    const bool on_threads = job_bytes > 0;
    QuietCommitter committer(events, commit, on_threads ? nullptr : &panel, settings);
    const scan::ScanPlan plan{on_threads ? MatcherPanel::scan_threads : 1, std::max<std::size_t>(job_bytes, 1),
                              segment_bytes, false};
    const scan::ScanResult result = scan::run_scan(
        in, *buffer, plan,
        [&](int count) {
          std::vector<std::unique_ptr<scan::MessageSearcher>> searchers;
          // When the system starts no framing thread, the scan takes the
          // one-thread pass, which asks for one searcher; its reports are
          // held to the model all the same.
          if (!on_threads || count == 1) {
            searchers.push_back(std::make_unique<QuietSearch>(*panel.fast, settings));
            return searchers;
          }
          expect(count == MatcherPanel::scan_threads, "searchers asked for " + std::to_string(count) + " threads");
          for (int i = 0; i < count; ++i) searchers.push_back(std::make_unique<QuietSearch>(*panel.for_threads[i], settings));
          return searchers;
        },
        committer);
    if (result.end == scan::ScanEnd::error_box) out.outcome = Outcome::error_box;
    if (on_threads) {
      expect(result.end != scan::ScanEnd::abandoned, "the scan on threads was abandoned with no Esc");
    }
  } catch (const base::Failure& failure) {
    expect(failure.description() == "Illegal function call", "scan: wrong failure " + failure.description());
    out.outcome = Outcome::failure;
  }
  reports.close_all();
  out.searched = events.searched;
  out.matched = events.matched;
  const bool results_exist = ::access(names.results.c_str(), F_OK) == 0;
  expect(results_exist == out.created, "scan: results file existence");
  if (out.created) {
    out.results = file_bytes(names.results);
    if (!names.subject.empty()) out.subject = file_bytes(names.subject);
    if (!names.leftover.empty()) out.leftover = file_bytes(names.leftover);
  }
  return out;
}

inline void check_scan(const std::uint8_t* data, std::size_t size) {
  Cursor in{data, size};
  const std::uint8_t head = in.byte();
  console::Settings settings;
  settings.make_subject_file = (head & 1) != 0;
  settings.all_mode = (head & 2) != 0;
  settings.make_leftover_file = (head & 4) != 0;
  settings.upper_case_check = (head & 8) == 0;
  const std::size_t block = block_size_for(static_cast<std::uint8_t>(head >> 4));
  const std::size_t data_length = in.byte() | std::size_t{in.byte()} << 8;
  const std::uint8_t count = in.byte();
  const std::uint8_t kind = in.byte();
  const std::string data_file = in.take(data_length);
  const std::string message = with_padding(in.rest(), count, kind);

  datafile::SearchSetup setup;
  datafile::LoadResult loaded{};
  if (!program_load(data_file, 512, "TXT", setup, loaded) || loaded != datafile::LoadResult::loaded) return;
  setup.names = setup.search_names;  // the model takes the names as searched

  const ScanResult want = model_scan(model_lines(message), setup, settings);
  // One message after another, then on threads in jobs of as many bytes
  // as the block has: the file framed as a whole, then in about eight
  // segments.
  struct Pass {
    std::size_t job_bytes;
    std::size_t segment_bytes;
    const char* what;
  };
  const std::size_t whole = scan::ScanPlan::default_segment_bytes;
  for (const Pass& pass : {Pass{0, whole, ""}, Pass{block, whole, ", on threads"},
                           Pass{block, 1 + message.size() / 8, ", on threads in segments"}}) {
    const ScanResult got = program_scan(message, block, setup, settings, pass.job_bytes, pass.segment_bytes);
    const std::string mode =
        std::string(settings.all_mode ? "ALL" : "FIRST") + " mode, block " + std::to_string(block) + pass.what;
    expect(got.outcome == want.outcome,
           "scan (" + mode + "): ended in " + outcome_name(got.outcome) + ", want " + outcome_name(want.outcome));
    expect(got.created == want.created, "scan (" + mode + "): report files created or not");
    expect(got.searched == want.searched, "scan (" + mode + "): " + std::to_string(got.searched) +
                                              " messages searched, want " + std::to_string(want.searched));
    expect(got.matched == want.matched, "scan (" + mode + "): names-matched counter " + std::to_string(got.matched) +
                                            ", want " + std::to_string(want.matched));
    expect_same(got.results, want.results, "scan (" + mode + "): results file");
    expect_same(got.subject, want.subject, "scan (" + mode + "): subject file");
    expect_same(got.leftover, want.leftover, "scan (" + mode + "): leftover file");
  }
}

// For the fuzz targets: a failed check is a crash with its reason printed.
template <void (*Check)(const std::uint8_t*, std::size_t)>
int run_or_abort(const std::uint8_t* data, std::size_t size) {
  try {
    Check(data, size);
  } catch (const CheckFailed& failed) {
    std::fprintf(stderr, "check failed: %s\n", failed.what());
    std::abort();
  }
  return 0;
}

}  // namespace fuzzcheck
