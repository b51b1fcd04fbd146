// A base read ahead, its windows' texts framed apart on several threads,
// against the same base scanned on one thread: small windows (a base of
// many of them), tiny jobs, an Esc at a random poll, and damage in a late
// window or right at a window's start. A committer records every poll with
// the share read, every over-long flag and every message (its lines, what
// framing told of it, its hits); the runs must record the same and end the
// same way. The messages alone are those of the same text read whole.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/settings.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "input/base_layout.hpp"
#include "input/bases.hpp"
#include "scan/framer.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/scan.hpp"
#include "scan/search.hpp"
#include "support/bases.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::BaseMessage;

class Recorder final : public scan::MessageCommitter {
 public:
  explicit Recorder(long long esc_at_poll) : esc_at_(esc_at_poll) {}
  bool poll_esc(int percent) override {
    log.push_back("poll " + std::to_string(percent));
    return ++polls_ == esc_at_;
  }
  void show_over_long() override { log.push_back("over long"); }
  scan::AfterCommit commit(const scan::MessageView& message, const scan::Framed& framing,
                           const scan::MessageHits& hits) override {
    std::string entry = "message lines " + std::to_string(framing.start_line) + ".." +
                        std::to_string(framing.end_line) + " at " + std::to_string(framing.start_offset) +
                        (framing.over_long ? " over long" : "") + ", dropped " + std::to_string(framing.lines_dropped) +
                        ", polls " + std::to_string(framing.polls) + (framing.flow == scan::Flow::last ? ", last" : "");
    for (const scan::Hit& hit : hits.found) entry += " " + std::to_string(hit.name) + "@" + std::to_string(hit.position);
    for (int i = 1; i <= message.n; ++i) entry += "|" + std::string(message.line(i));
    log.push_back(std::move(entry));
    return scan::AfterCommit::go_on;
  }
  std::vector<std::string> log;

 private:
  long long esc_at_;
  long long polls_ = 0;
};

class NoKeys final : public scan::ScanEvents {
 public:
  bool poll_esc() override { return false; }
  void show_over_long() override {}
};

class Search final : public scan::MessageSearcher {
 public:
  explicit Search(const scan::NameMatcher& names) : names_(names.clone()) {}
  void search(const scan::MessageView& message, scan::MessageHits& hits) override {
    scan::search_message(message, console::Settings{}, *names_, hits, false, nullptr);
  }

 private:
  std::unique_ptr<scan::NameMatcher> names_;
};

struct Outcome {
  std::vector<std::string> log;
  std::string end;
};

// The run's way: the learning pass, then the scan, over `source`.
Outcome scan_source(std::unique_ptr<input::ByteSource> source, const scan::ScanPlan& plan, long long esc_at) {
  datafile::SearchSetup setup;
  setup.first_line = input::base_first_line;
  setup.subject = input::base_subject;
  setup.last_line = input::base_last_line;
  datafile::LineReader reader;
  reader.open_source(std::move(source), "X.QWK");
  std::string current;
  const scan::FramingInput in{.reader = reader, .setup = setup, .current_line = current};
  scan::MessageBuffer buffer;
  NoKeys keys;
  Outcome out;
  Recorder recorder(esc_at);
  const scan::ReferenceMatcher names({"SMITH", "JONES"});
  const scan::MakeSearchers searchers = [&names](int count) {
    std::vector<std::unique_ptr<scan::MessageSearcher>> all;
    for (int i = 0; i < count; ++i) all.push_back(std::make_unique<Search>(names));
    return all;
  };
  try {
    if (scan::learn_subject_position(in, buffer, keys).flow != scan::Flow::go_on) {
      out.end = "no learning";
      return out;
    }
    const scan::ScanResult result = scan::run_scan(in, buffer, plan, searchers, recorder);
    switch (result.end) {
      case scan::ScanEnd::completed: out.end = "completed"; break;
      case scan::ScanEnd::abandoned: out.end = "abandoned"; break;
      case scan::ScanEnd::error_box: out.end = "error box"; break;
      case scan::ScanEnd::not_started: out.end = "not started"; break;
      case scan::ScanEnd::stopped: out.end = "stopped"; break;
    }
  } catch (const base::Failure& failure) {
    out.end = "failure " + failure.description() + " " + failure.where();
  }
  out.log = std::move(recorder.log);
  return out;
}

// Messages of many shapes: empty bodies, bodies longer than a message may
// be (past 240 lines), killed ones, names now and then.
std::vector<BaseMessage> random_messages(std::mt19937& random, std::size_t count) {
  auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<BaseMessage> messages;
  for (std::size_t i = 0; i < count; ++i) {
    BaseMessage m;
    m.from = below(9) == 0 ? "JOHN SMITH" : "FROM " + std::to_string(i);
    m.subject = below(7) == 0 ? "about Jones" : "Re: " + std::to_string(i);
    m.number = std::to_string(i + 1);
    m.killed = below(9) == 0;
    m.date = "02 Jan 93  13:45:00";
    const std::size_t lines = below(30) == 0 ? 235 + below(20) : below(12);
    for (std::size_t l = 0; l < lines; ++l) m.lines.push_back(below(8) == 0 ? "ask Smith" : "line " + std::to_string(l));
    messages.push_back(std::move(m));
  }
  return messages;
}

std::unique_ptr<input::ByteSource> ahead(const std::string& bytes, base::BaseFormat format, std::size_t window) {
  return input::render_ahead(std::make_unique<input::MemorySource>(bytes), "", format, false, "X.QWK", window);
}

// Only the messages, in order.
std::vector<std::string> messages_of(const std::vector<std::string>& log) {
  std::vector<std::string> messages;
  for (const std::string& entry : log) {
    if (entry.starts_with("message")) messages.push_back(entry);
  }
  return messages;
}

TEST(BasePieces, WindowsFramedApartRecordWhatOneThreadRecords) {
  int damaged = 0, escaped = 0;
  for (unsigned seed = 1; seed <= 48; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto format = seed % 2 == 0 ? base::BaseFormat::qwk : base::BaseFormat::pkt;
    const std::vector<BaseMessage> messages = random_messages(random, 60 + seed * 5);
    std::string bytes = format == base::BaseFormat::qwk ? testing_support::qwk_packet(messages)
                                                        : testing_support::pkt_packet(messages);
    // Damage in the last quarter now and then: the base cut short there.
    if (seed % 3 == 0) {
      bytes.resize(bytes.size() - std::uniform_int_distribution<std::size_t>(1, bytes.size() / 4)(random));
    }
    const std::size_t window = std::uniform_int_distribution<std::size_t>(200, 6000)(random);
    const long long esc_at = seed % 4 == 1 ? std::uniform_int_distribution<long long>(1, 400)(random) : 0;
    const Outcome want = scan_source(ahead(bytes, format, window), scan::ScanPlan{1}, esc_at);
    ASSERT_FALSE(want.log.empty());
    if (want.end.starts_with("failure")) ++damaged;
    if (esc_at > 0 && want.end != "completed") ++escaped;
    for (const int threads : {3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window));
      scan::ScanPlan plan;
      plan.threads = threads;
      plan.job_bytes = std::uniform_int_distribution<std::size_t>(1, 4096)(random);
      const Outcome got = scan_source(ahead(bytes, format, window), plan, esc_at);
      EXPECT_EQ(got.end, want.end);
      ASSERT_EQ(got.log.size(), want.log.size());
      for (std::size_t i = 0; i < want.log.size(); ++i) ASSERT_EQ(got.log[i], want.log[i]) << "entry " << i;
    }
    // The same messages as the text read whole (its share read is that of
    // the text's bytes, not the base's).
    if (esc_at == 0) {
      const input::BaseText whole =
          format == base::BaseFormat::qwk ? input::read_qwk(bytes, false) : input::read_pkt(bytes, false);
      const Outcome text = scan_source(std::make_unique<input::MemorySource>(whole.text), scan::ScanPlan{1}, 0);
      EXPECT_EQ(messages_of(text.log), messages_of(want.log));
      EXPECT_EQ(whole.damage.empty(), !want.end.starts_with("failure"));
    }
  }
  EXPECT_GE(damaged, 8);
  EXPECT_GE(escaped, 5);
}

// Damage at the very start of a window: the messages of the windows before
// it, then the failure, on every thread count; and a base of one killed
// message after many windows, whose last window gives no text.
TEST(BasePieces, DamageAtAWindowsStartAndAnEmptyLastWindowEndAsOnOneThread) {
  std::mt19937 random(99);
  std::vector<BaseMessage> messages = random_messages(random, 120);
  for (BaseMessage& m : messages) m.killed = false;
  const std::string good = testing_support::qwk_packet(messages);
  // A QWK message is its header block and its text blocks: the blocks of
  // the header of message 100, found by its number.
  const std::size_t at = [&] {
    for (std::size_t b = 128; b < good.size(); b += 128) {
      if (good.compare(b + 1, 3, "100") == 0 && good[b + 4] == ' ') return b;
    }
    return std::size_t{0};
  }();
  ASSERT_GT(at, 0U);
  std::string damaged = good;
  damaged.replace(at + 116, 6, "999999");  // its block count runs past the end
  std::vector<BaseMessage> with_killed = messages;
  BaseMessage killed;
  killed.killed = true;
  killed.lines = {"gone"};
  with_killed.push_back(killed);
  const std::string killed_last = testing_support::qwk_packet(with_killed);
  for (const std::string* bytes : {static_cast<const std::string*>(&damaged), &killed_last}) {
    // Windows that end right at the damaged header, and others.
    for (const std::size_t window : {at, at / 3, std::size_t{128 * 7}, std::size_t{1000}}) {
      SCOPED_TRACE("window " + std::to_string(window));
      const Outcome want = scan_source(ahead(*bytes, base::BaseFormat::qwk, window), scan::ScanPlan{1}, 0);
      if (bytes == &damaged) {
        EXPECT_TRUE(want.end.starts_with("failure")) << want.end;
      } else {
        EXPECT_EQ(want.end, "completed");
      }
      for (const int threads : {3, 8}) {
        scan::ScanPlan plan;
        plan.threads = threads;
        plan.job_bytes = 700;
        const Outcome got = scan_source(ahead(*bytes, base::BaseFormat::qwk, window), plan, 0);
        EXPECT_EQ(got.end, want.end);
        EXPECT_EQ(got.log, want.log);
      }
    }
  }
}

// Through the built binary, a base of many windows (read ahead) on 1, 3
// and 8 threads: the same report files, summary and tally, and the same
// messages as the text of the layout; cut short in its last window, the
// messages before the damage are written, then the damage, exit 2.
TEST(BasePieces, ABaseOfManyWindowsOnThreadsWritesWhatOneThreadWrites) {
  std::mt19937 random(5);
  const std::vector<BaseMessage> messages = random_messages(random, 36000);
  const std::string data = testing_support::crlf({"TXT", "From: ", "Subject: ", "\x1f", "~~", "Smith", "Jones"});
  const std::string qwk = testing_support::qwk_packet(messages);
  ASSERT_GT(qwk.size(), 2 * input::base_read_whole);
  const std::string cut = qwk.substr(0, qwk.size() - 300);
  struct Run {
    std::string reports, out, errors;
    int status = 0;
  };
  const auto run = [&](const std::string& bytes, bool as_text, const char* threads) {
    testing_support::Scratch s;
    s.write("WORDSNIP.DAT", data);
    s.write(as_text ? "x.txt" : "x.base", bytes);
    testing_support::RunOptions options;
    options.env["WORDSNIP_THREADS"] = threads;
    options.env["WORDSNIP_BATCH_BYTES"] = "4096";
    std::vector<std::string> args = {"--batch", "-a", "-s", "-l", "-t"};
    if (!as_text) args.emplace_back("--format=qwk");
    args.emplace_back(as_text ? "x.txt" : "x.base");
    const testing_support::RunResult result = testing_support::run_wordsnip(s, args, "", options);
    Run r;
    r.status = result.exit_status;
    r.out = result.screen;
    r.errors = result.errors;
    const std::string ext = as_text ? "TXT" : "BASE";
    for (const char* report : {"SRT", "SUB", "LFT"}) {
      const std::string written = s.read(std::string("X") + report + "." + ext);
      r.reports += written.substr(written.find('\n') + 1);
    }
    return r;
  };
  const Run one = run(qwk, false, "1");
  ASSERT_EQ(one.status, 0) << one.errors;
  EXPECT_NE(one.reports.find("Smith"), std::string::npos);
  const Run text = run(input::read_qwk(qwk, false).text, true, "1");
  EXPECT_TRUE(text.reports == one.reports) << "the base's reports differ from the text's";
  const Run damaged = run(cut, false, "1");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.errors, "");
  EXPECT_LT(damaged.reports.size(), one.reports.size());
  EXPECT_GT(damaged.reports.size(), one.reports.size() / 2);
  for (const char* threads : {"3", "8"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    const Run many = run(qwk, false, threads);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_TRUE(many.reports == one.reports) << "the threads' reports differ from one thread's";
    const Run cut_many = run(cut, false, threads);
    EXPECT_EQ(cut_many.status, damaged.status);
    EXPECT_EQ(cut_many.out, damaged.out);
    EXPECT_EQ(cut_many.errors, damaged.errors);
    EXPECT_TRUE(cut_many.reports == damaged.reports) << "the damaged base's reports differ from one thread's";
  }
}

}  // namespace
