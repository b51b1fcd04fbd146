// The scan on several threads against the scan on one, in process: random
// captures (CR, LF, NUL runs, over-long messages, messages that never end),
// tiny jobs and segments, and an Esc at a random poll. A committer records
// every poll, over-long flag and message (its lines and what framing told of
// it); both runs must record the same, and end the same way.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/framer.hpp"
#include "scan/scan.hpp"

namespace {

// Each callback becomes one text entry, in the order it arrives, so two runs compare by plain
// string equality and a change of order between polls, flags and messages shows up as well.
class Recorder final : public scan::MessageCommitter {
 public:
  explicit Recorder(long long esc_at_poll) : esc_at_(esc_at_poll) {}
  bool poll_esc(int /*percent*/) override {
    log.push_back("poll");
    // Polls count from 1, so an esc_at_poll of 0 matches none of them and stands for no Esc. Only
    // the one matching poll answers true.
    return ++polls_ == esc_at_;
  }
  void show_over_long() override { log.push_back("over long"); }
  void commit(const scan::MessageView& message, const scan::Framed& framing,
              const scan::MessageHits& hits) override {
    // The text is copied into the entry, so the log stays readable after the scan has moved on
    // from this message.
    std::string entry = "message lines " + std::to_string(framing.start_line) + ".." +
                        std::to_string(framing.end_line) + (framing.over_long ? " over long" : "") + ", dropped " +
                        std::to_string(framing.lines_dropped) + ", polls " + std::to_string(framing.polls) +
                        (framing.flow == scan::Flow::last ? ", last" : "") + (hits.any() ? ", hits" : "") + ":";
    for (int i = 1; i <= message.n; ++i) entry += "|" + std::string(message.line(i));
    entry += "|subject " + std::string(message.subject_line());
    log.push_back(std::move(entry));
  }
  std::vector<std::string> log;

 private:
  long long esc_at_;
  long long polls_ = 0;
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

// Builds its own reader, buffer and recorder on each call, so two runs over the same bytes share
// no state. The block size is a parameter because it must be equal in both runs.
Outcome scan_capture(const std::string& bytes, std::size_t block, const scan::ScanPlan& plan, long long esc_at) {
  datafile::SearchSetup setup;
  setup.first_line = "Msg";
  setup.subject = "Subj:";
  setup.last_line = "---";
  datafile::LineReader reader(block);
  reader.open_source(std::make_unique<datafile::MemorySource>(bytes), "DIFF.CAP");
  std::string current;
  const scan::FramingInput in{reader, setup, current};
  scan::MessageBuffer buffer;
  NoKeys keys;
  Outcome out;
  // Leaves the log empty; the end text alone then tells how the run went.
  if (scan::learn_subject_position(in, buffer, keys).flow != scan::Flow::go_on) {
    out.end = "no learning";
    return out;
  }
  // Made after the learning, so poll 1 is the first poll of the scan itself.
  Recorder recorder(esc_at);
  try {
    const scan::ScanResult result = scan::run_scan(in, buffer, plan, {}, recorder);
    switch (result.end) {
      case scan::ScanEnd::completed: out.end = "completed"; break;
      case scan::ScanEnd::abandoned: out.end = "abandoned"; break;
      // The start line is part of the text, so both runs must stop at the same message and not
      // merely in the same way.
      case scan::ScanEnd::error_box: out.end = "error box at " + std::to_string(result.last.start_line); break;
      case scan::ScanEnd::not_started: out.end = "not started"; break;
    }
  } catch (const base::Failure& failure) {
    // A failure counts as an outcome too. The recorder lives outside the try block, so the entries
    // made before the throw are still compared.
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

}  // namespace
