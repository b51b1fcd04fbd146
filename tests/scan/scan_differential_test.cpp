// The scan on several threads against the scan on one, in process: random
// captures (CR, LF, NUL runs, over-long messages, messages that never end),
// tiny jobs and segments, and an Esc at a random poll. A committer records
// every poll, over-long flag and message (its lines, what framing told of
// it and its hits); both runs must record the same, and end the same way.
// With names, the one thread searches with the reference matcher and the
// others with the engines the program builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "console/settings.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/framer.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/scan.hpp"
#include "scan/search.hpp"

namespace {

class Recorder final : public scan::MessageCommitter {
 public:
  // Esc at poll `esc_at_poll`, and stop after commit `stop_after` (0: never).
  explicit Recorder(long long esc_at_poll, long long stop_after = 0, bool with_percent = false)
      : esc_at_(esc_at_poll), stop_after_(stop_after), with_percent_(with_percent) {}
  bool poll_esc(int percent) override {
    log.push_back(with_percent_ ? "poll " + std::to_string(percent) : "poll");
    return ++polls_ == esc_at_;
  }
  void show_over_long() override { log.push_back("over long"); }
  scan::AfterCommit commit(const scan::MessageView& message, const scan::Framed& framing,
                           const scan::MessageHits& hits) override {
    std::string entry = "message lines " + std::to_string(framing.start_line) + ".." +
                        std::to_string(framing.end_line) + (framing.over_long ? " over long" : "") + ", dropped " +
                        std::to_string(framing.lines_dropped) + ", polls " + std::to_string(framing.polls) +
                        (framing.flow == scan::Flow::last ? ", last" : "") + (hits.any() ? ", hits" : "") + ":";
    if (hits.any()) {
      entry += " line " + std::to_string(hits.line);
      for (const scan::Hit& hit : hits.found) entry += " " + std::to_string(hit.name) + "@" + std::to_string(hit.position);
    }
    if (hits.too_long) entry += " too long";
    if (hits.every_counted) {
      entry += " every";
      for (const scan::Hit& hit : hits.every) entry += " " + std::to_string(hit.name) + "@" + std::to_string(hit.position);
    }
    for (int i = 1; i <= message.n; ++i) entry += "|" + std::string(message.line(i));
    entry += "|subject " + std::string(message.subject_line());
    log.push_back(std::move(entry));
    return ++commits_ == stop_after_ ? scan::AfterCommit::stop : scan::AfterCommit::go_on;
  }
  std::vector<std::string> log;

 private:
  long long esc_at_;
  long long stop_after_;
  bool with_percent_;
  long long polls_ = 0;
  long long commits_ = 0;
};

// Serves the learning step, which runs before the recorder exists: no Esc, nothing logged.
class NoKeys final : public scan::ScanEvents {
 public:
  bool poll_esc() override { return false; }
  void show_over_long() override {}
};

std::string random_capture(std::mt19937& random) {
  static const char* const pieces[] = {"Msg ", "---", "Subj: ", "body", "x", "\n", "\0\0\0\0", "  "};
  std::string bytes;
  const int lines = std::uniform_int_distribution<int>(0, 900)(random);
  std::uniform_int_distribution<int> piece(0, 7);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int i = 0; i < lines; ++i) {
    if (percent(random) < 2) {  // an over-long message
      bytes += "Msg long\r";
      const int body = std::uniform_int_distribution<int>(230, 300)(random);
      // No end line is added behind this body, so whatever random lines follow decide where the
      // message closes. The few "Msg" lines put start lines inside an open message.
      for (int j = 0; j < body; ++j) bytes += (percent(random) < 5 ? "Msg inside\r" : "b\r");
      continue;
    }
    const int count = std::uniform_int_distribution<int>(0, 3)(random);
    for (int j = 0; j < count; ++j) {
      const std::string_view p = pieces[piece(random)];
      bytes.append(p.data(), p == std::string_view("\0\0\0\0", 4) ? 4 : p.size());
    }
    bytes += percent(random) < 10 ? "\r\n" : "\r";
  }
  return bytes;
}

struct Outcome {
  std::vector<std::string> log;
  std::string end;
};

// How a scan frames: in place where it can (the run's way) or line by line
// (the reference), and whether its polls are recorded with the share read.
struct Framing {
  bool in_place = true;
  bool with_percent = false;
};

Outcome scan_capture(const std::string& bytes, std::size_t block, const scan::ScanPlan& plan, long long esc_at,
                     const scan::MakeSearchers& searchers = {}, long long stop_after = 0, Framing framing = {}) {
  datafile::SearchSetup setup;
  setup.first_line = "Msg";
  setup.subject = "Subj:";
  setup.last_line = "---";
  datafile::LineReader reader(block);
  reader.open_source(std::make_unique<input::MemorySource>(bytes), "DIFF.CAP");
  std::string current;
  const scan::FramingInput in{.reader = reader, .setup = setup, .current_line = current, .in_place = framing.in_place};
  scan::MessageBuffer buffer;
  NoKeys keys;
  Outcome out;
  try {
    if (scan::learn_subject_position(in, buffer, keys).flow != scan::Flow::go_on) {
      out.end = "no learning";
      return out;
    }
  } catch (const base::Failure& failure) {
    out.end = "learning failed: " + failure.description() + " " + failure.where();
    return out;
  }
  Recorder recorder(esc_at, stop_after, framing.with_percent);
  try {
    const scan::ScanResult result = scan::run_scan(in, buffer, plan, searchers, recorder);
    switch (result.end) {
      case scan::ScanEnd::completed: out.end = "completed"; break;
      case scan::ScanEnd::abandoned: out.end = "abandoned"; break;
      case scan::ScanEnd::error_box: out.end = "error box at " + std::to_string(result.last.start_line); break;
      case scan::ScanEnd::not_started: out.end = "not started"; break;
      case scan::ScanEnd::stopped: out.end = "stopped"; break;
    }
  } catch (const base::Failure& failure) {
    out.end = "failure " + failure.description() + " " + failure.where();
  }
  out.log = std::move(recorder.log);
  return out;
}

// The seeds are fixed, so a failing one can be run again with the same capture, block size, plan
// and Esc.
TEST(ScanDifferential, ThreadsRecordWhatOneThreadRecords) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string bytes = random_capture(random);
    // A power of two from 8 to 16384 bytes.
    const std::size_t block = std::size_t{1} << std::uniform_int_distribution<int>(3, 14)(random);
    // No Esc, or one at a random poll.
    const long long esc_at = seed % 3 == 0 ? 0 : std::uniform_int_distribution<long long>(1, 2000)(random);
    const Outcome want = scan_capture(bytes, block, scan::ScanPlan{1}, esc_at);
    scan::ScanPlan plan;
    plan.threads = 3;
    plan.job_bytes = std::uniform_int_distribution<std::size_t>(1, 4096)(random);
    plan.segment_bytes = std::uniform_int_distribution<std::size_t>(16, 2048)(random);
    const Outcome got = scan_capture(bytes, block, plan, esc_at);
    EXPECT_EQ(got.end, want.end);
    // Must stop the test on a difference, since the loop below indexes both logs by the length of
    // one.
    ASSERT_EQ(got.log.size(), want.log.size());
    for (std::size_t i = 0; i < want.log.size(); ++i) ASSERT_EQ(got.log[i], want.log[i]) << "entry " << i;
  }
}

// A committer that answers stop after its n-th message ends the scan there,
// on one thread and on several alike: nothing after that message is
// committed or polled, and the scan ends as stopped (the check's end at a
// joined text too long).
TEST(ScanDifferential, AStopAfterAMessageEndsTheScanThere) {
  int tried = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string bytes = random_capture(random);
    const Outcome all = scan_capture(bytes, 64, scan::ScanPlan{1}, 0);
    const auto messages = std::count_if(all.log.begin(), all.log.end(),
                                        [](const std::string& e) { return e.starts_with("message"); });
    if (messages < 2) continue;
    ++tried;
    for (const long long stop_after : {1LL, static_cast<long long>(messages) - 1}) {
      SCOPED_TRACE("stop after " + std::to_string(stop_after));
      const Outcome want = scan_capture(bytes, 64, scan::ScanPlan{1}, 0, {}, stop_after);
      EXPECT_EQ(want.end, "stopped");
      ASSERT_FALSE(want.log.empty());
      EXPECT_TRUE(want.log.back().starts_with("message"));
      EXPECT_EQ(std::count_if(want.log.begin(), want.log.end(),
                              [](const std::string& e) { return e.starts_with("message"); }),
                stop_after);
      scan::ScanPlan plan;
      plan.threads = 3;
      plan.job_bytes = 256;
      plan.segment_bytes = 512;
      const Outcome got = scan_capture(bytes, 64, plan, 0, {}, stop_after);
      EXPECT_EQ(got.end, want.end);
      EXPECT_EQ(got.log, want.log);
    }
  }
  EXPECT_GE(tried, 10);
}

// Messages whose lines hold the names of name_pool below (some in small
// letters, one on the last line searched now and then), long runs of words,
// code page 437 and UTF-8 letters, NUL runs and lone LFs; over-long messages
// now and then.
std::string random_messages(std::mt19937& random) {
  static const std::string long_run = [] {
    std::string run;
    while (run.size() < 300) run += "the caller said, ";
    return run;
  }();
  static const std::vector<std::string> names = {"\x90mile",      "\x90lodie",     "Bj\x94rk", ",BJOERKx \x80" "elik: Celik",
                                                 "\xc3\x89mile", "\xc3\x89lodie", "smith",    "SMITH"};
  static const std::vector<std::string> others = {long_run, "body", " ", std::string("\0\0", 2), "\n", "x", "\x90", "K"};
  auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  auto piece = [&] { return below(6) == 0 ? names[below(names.size())] : others[below(others.size())]; };
  std::string bytes;
  for (std::size_t m = 0, messages = below(60); m < messages; ++m) {
    bytes += "Msg " + std::to_string(m + 1) + "\r\nSubj: " + piece() + "\r\n";
    const std::size_t lines = below(20) == 0 ? 230 + below(30) : below(8);
    for (std::size_t i = 0; i < lines; ++i) {
      for (std::size_t j = below(5); j > 0; --j) bytes += piece() + (below(3) == 0 ? " " : "");
      bytes += below(10) == 0 ? "\r" : "\r\n";
    }
    if (below(2) == 0) bytes += names[below(names.size())] + "\r\n";  // a name on the last line searched
    bytes += "---\r\n";
  }
  return bytes;
}

// Short lists of code page 437 and UTF-8 names that share their first bytes
// or share none, now and then with one more, or with 150 more (the word set's
// length on several threads).
std::vector<std::string> name_pool(std::mt19937& random) {
  static const std::vector<std::vector<std::string>> lists = {
      {"\x90lodie", "\x90mile"}, {"Bj\x94rk", "\x80" "elik"}, {"\xc3\x89lodie", "\xc3\x89mile"}, {"Smith", "\x90mile"}};
  auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<std::string> names = lists[below(lists.size())];
  if (below(3) == 0) names.push_back(lists[below(lists.size())][below(2)]);
  if (below(3) == 0) {
    for (int i = 0; i < 150; ++i) names.push_back("\x9a" + std::to_string(i) + "x");
  }
  std::shuffle(names.begin(), names.end(), random);
  for (std::string& name : names) base::upper_case(name);
  return names;
}

// A search thread's search as the run makes it; `join_lines` as the run
// decides it from the names.
class EngineSearch final : public scan::MessageSearcher {
 public:
  EngineSearch(std::unique_ptr<scan::NameMatcher> matcher, const console::Settings& settings, bool count_every_name,
               std::shared_ptr<const scan::LineJoins> joins)
      : matcher_(std::move(matcher)), settings_(settings), count_every_name_(count_every_name) {
    room_.joins = std::move(joins);
  }
  void search(const scan::MessageView& message, scan::MessageHits& hits) override {
    scan::search_message(message, settings_, *matcher_, hits, count_every_name_, &room_);
  }

 private:
  std::unique_ptr<scan::NameMatcher> matcher_;
  console::Settings settings_;
  bool count_every_name_;
  scan::SearchRoom room_;
};

scan::MakeSearchers searchers_of(const scan::NameMatcher& prototype, const console::Settings& settings,
                                 bool count_every_name = false, std::shared_ptr<const scan::LineJoins> joins = {}) {
  return [&prototype, settings, count_every_name, joins](int count) {
    std::vector<std::unique_ptr<scan::MessageSearcher>> searchers;
    for (int i = 0; i < count; ++i) {
      searchers.push_back(std::make_unique<EngineSearch>(prototype.clone(), settings, count_every_name, joins));
    }
    return searchers;
  };
}

TEST(ScanDifferential, ThreadsFindWhatTheReferenceFinds) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string bytes = random_messages(random);
    const std::vector<std::string> names = name_pool(random);
    console::Settings settings;
    settings.all_mode = seed % 2 == 0;
    settings.upper_case_check = seed % 3 != 0;
    const std::size_t block = std::size_t{1} << std::uniform_int_distribution<int>(3, 14)(random);
    const scan::ReferenceMatcher reference(names);
    const Outcome want = scan_capture(bytes, block, scan::ScanPlan{1}, 0, searchers_of(reference, settings));
    // The engines as a run chooses them on one thread and on several.
    const auto fastest = scan::make_fast_matcher(names);
    const auto soonest = scan::make_fast_matcher(names, nullptr, scan::SetChoice::ready_soon);
    scan::ScanPlan plan;
    plan.threads = 3;
    plan.job_bytes = std::uniform_int_distribution<std::size_t>(1, 4096)(random);
    plan.segment_bytes = std::uniform_int_distribution<std::size_t>(16, 2048)(random);
    for (const scan::NameMatcher* engine : {fastest.get(), soonest.get()}) {
      for (const scan::ScanPlan& run : {scan::ScanPlan{1}, plan}) {
        const Outcome got = scan_capture(bytes, block, run, 0, searchers_of(*engine, settings));
        EXPECT_EQ(got.end, want.end);
        ASSERT_EQ(got.log.size(), want.log.size());
        for (std::size_t i = 0; i < want.log.size(); ++i) ASSERT_EQ(got.log[i], want.log[i]) << "entry " << i;
      }
    }
  }
}

// Captures of CR LF lines, mostly plain, with every kind of line that is
// not now and then: a lone CR or LF, LF CR inside a line, CR LF LF (a start
// line that begins with an LF), NUL runs, a line longer than a line may be,
// a Ctrl-Z, over-long messages, messages that never end; names with blanks
// split across line ends, and names at a line's end with a blank behind.
std::string random_plain_capture(std::mt19937& random) {
  auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  static const std::vector<std::string> words = {"JOHN", "SMITH", "john smith", "Bj\x94rk", "body", "the", "x",
                                                 "JOHN SMITH", "SMITH,", "Msg"};
  static const std::vector<std::string> odd = {"\r", "\n", "\n\r", std::string("\0\0\0", 3), "\r\n\n",
                                               std::string(1, '\0')};
  // Half the messages hold no odd line at all.
  std::size_t odd_one_in = 40;
  const auto line_end = [&]() -> std::string {
    return odd_one_in > 0 && below(odd_one_in) == 0 ? odd[below(odd.size())] + "\r\n" : "\r\n";
  };
  const auto text = [&] {
    std::string line;
    for (std::size_t j = below(6); j > 0; --j) line += words[below(words.size())] + (below(4) == 0 ? "" : " ");
    return line;
  };
  std::string bytes;
  for (std::size_t m = 0, messages = below(40); m < messages; ++m) {
    odd_one_in = below(2) == 0 ? 0 : 40;
    for (std::size_t j = below(3); j > 0; --j) bytes += text() + line_end();  // lines no message holds
    bytes += (below(30) == 0 ? "\n" : "") + std::string("Msg ") + std::to_string(m + 1) + line_end();
    bytes += "Subj: " + text() + line_end();
    const std::size_t lines = below(15) == 0 ? 230 + below(20) : below(10);
    for (std::size_t i = 0; i < lines; ++i) bytes += text() + line_end();
    if (below(25) == 0) bytes += std::string(33000, 'y') + "\r\n";  // too long a line
    if (below(60) == 0) bytes += "\x1a";
    if (below(20) != 0 || m + 1 < messages) bytes += "--- end" + line_end();
  }
  return bytes;
}

// Framing in place against framing line by line, on one thread (polls with
// the share read they were made at) and on several; the engines the run
// builds against the reference matcher; both modes, the case check on and
// off, every name counted or not, lists with names that hold a blank and
// lists without; blocks from 8 bytes to 64 KiB, an Esc at a random poll.
TEST(ScanDifferential, FramingInPlaceRecordsWhatLineByLineRecords) {
  static const std::vector<std::vector<std::string>> lists = {
      {"SMITH"}, {"JOHN SMITH", "SMITH"}, {"BJ\x94RK", "JOHN"}, {"SMITH ", "JOHN"}, {"X", "BODY", "THE"},
      {" JOHN", "THE BODY"}, {"SMITH  JOHN", "X"}};
  for (unsigned seed = 1; seed <= 180; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string bytes = random_plain_capture(random);
    const std::vector<std::string>& names = lists[seed % lists.size()];
    console::Settings settings;
    settings.all_mode = seed % 2 == 0;
    settings.upper_case_check = seed % 3 != 0;
    const bool every = seed % 4 == 1;
    const std::size_t block = std::size_t{1} << std::uniform_int_distribution<int>(3, 16)(random);
    const long long esc_at = seed % 3 == 0 ? std::uniform_int_distribution<long long>(1, 1500)(random) : 0;
    const scan::ReferenceMatcher reference(names);
    const Outcome want = scan_capture(bytes, block, scan::ScanPlan{1}, esc_at, searchers_of(reference, settings, every),
                                      0, {.in_place = false, .with_percent = true});
    const auto engine = scan::make_fast_matcher(names);
    const auto join = std::make_shared<const scan::LineJoins>(names, false);
    const Outcome one = scan_capture(bytes, block, scan::ScanPlan{1}, esc_at,
                                     searchers_of(*engine, settings, every, join), 0, {.with_percent = true});
    EXPECT_EQ(one.end, want.end);
    ASSERT_EQ(one.log.size(), want.log.size());
    for (std::size_t i = 0; i < want.log.size(); ++i) ASSERT_EQ(one.log[i], want.log[i]) << "entry " << i;
    // On several threads the polls are told the share read at their step.
    const Outcome plain = scan_capture(bytes, block, scan::ScanPlan{1}, esc_at,
                                       searchers_of(reference, settings, every), 0, {.in_place = false});
    scan::ScanPlan plan;
    plan.threads = 3;
    plan.job_bytes = std::uniform_int_distribution<std::size_t>(1, 8192)(random);
    plan.segment_bytes = std::uniform_int_distribution<std::size_t>(16, 4096)(random);
    const Outcome many = scan_capture(bytes, block, plan, esc_at, searchers_of(*engine, settings, every, join));
    EXPECT_EQ(many.end, plain.end);
    ASSERT_EQ(many.log.size(), plain.log.size());
    for (std::size_t i = 0; i < plain.log.size(); ++i) ASSERT_EQ(many.log[i], plain.log[i]) << "entry " << i;
  }
}

}  // namespace
