// The scan on several threads against the one-by-one pass, through the built
// binary: seeded random captures (both modes, the upper-case check on and
// off, over-long messages, a first message that never ends, a line over the
// limit, a joined text over the limit, an end-of-file mark, runs of CR, LF
// and NUL bytes, empty First and Last Line entries, names and words with
// code page 437 letters, long lines, lists long enough that the runs on
// several threads take another engine than the one-thread run), key scripts that press
// Esc at a random poll, and report files that fill the disk. Every run at 2,
// 4 and 8 search threads, with jobs small enough to split each capture
// into many, and segments small enough that many framing steps and messages
// cross from one to the next, must give the screen, the exit status and the
// report bytes of the run with WORDSNIP_THREADS=1. Headless keys from a file are exact: every
// poll takes the next key, so a key script hits the same poll on every path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

// With code page 437 names that share their first byte (Elodie, Emile) and
// two that share none.
const std::vector<std::string> pool = {"Smith",    "Lee",     "Jo Ann",   "Ann",        "Bob", "O'Neil",
                                       "Al",       "\x90lodie", "\x90mile", "Bj\x94rk", "\x80" "elik"};

struct Random {
  explicit Random(std::uint32_t seed) : engine(seed) {}
  // 0..n-1
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); }
  bool one_in(std::size_t n) { return below(n) == 0; }
  std::mt19937 engine;
};

// A body line of words, now and then with a name in some case.
std::string body_line(Random& r, std::size_t words) {
  static const std::vector<std::string> plain = {"the",   "board",   "caller",   "Anne",   "smithers",     "lee's",
                                                 "JO",    "ann",     "bob",      "2400",   "sysop",        "Leeds",
                                                 "\x90mile", "\x90lodie,", ",BJOERKx", "\x80" "elik:", "\xc3\x89mile"};
  std::string line;
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) line += r.one_in(6) ? "\t" : " ";
    if (r.one_in(9)) {
      std::string name = pool[r.below(pool.size())];
      if (r.one_in(3)) name[0] = static_cast<char>(name[0] | 0x20);
      line += name;
    } else {
      line += plain[r.below(plain.size())];
    }
  }
  return line;
}

// `count` lines of one letter.
std::string many_lines(std::size_t count) {
  std::string out;
  out.reserve(3 * count);
  for (std::size_t i = 0; i < count; ++i) out += "z\r\n";
  return out;
}

struct Case {
  std::string data_file;
  std::string capture;
  std::string keys;
  unsigned long long file_size_limit = 0;
  int thread_limit = -1;  // the threads the program may start; -1: no limit
  long long bad_byte = -1;  // reads that take this byte of the capture fail whole; -1: none
  std::string what;
};

Case random_case(std::uint32_t seed) {
  Random r(seed);
  Case c;
  std::vector<std::string> names = pool;
  names.push_back(body_line(r, 1));
  // Two names alone that share a first byte, or none (the library's set
  // of so few is another engine than that of more); or a list long enough
  // that a run on several threads takes the word set.
  if (r.one_in(4)) {
    names = r.one_in(2) ? std::vector<std::string>{"\x90lodie", "\x90mile"}
                        : std::vector<std::string>{"Bj\x94rk", "\x80" "elik"};
  } else if (r.one_in(3)) {
    for (int i = 0; i < 120; ++i) names.push_back("\x9a" + std::to_string(i) + "x");
  }
  const bool any_start = r.one_in(10);  // an empty First Line entry: every non-empty line starts a message
  const bool any_end = r.one_in(10);    // an empty Last Line entry: every line ends one
  c.data_file = crlf({"CAP", any_start ? "" : "Msg", "Subj:", any_end ? "" : "---", "~~"}) + crlf(names);

  const std::size_t messages = 5 + r.below(120);
  const bool bad_first = r.one_in(12);                                  // the first message never ends
  const bool long_last = r.one_in(6);                                   // the last one runs past 240 lines to the end
  // Lines that start no message before the first: segments of end lines alone.
  const std::size_t lead = r.one_in(bad_first ? 2 : 6) ? 20 + r.below(100) : 0;
  const std::size_t over_limit_line = r.one_in(6) ? r.below(messages) : messages;  // a line too long
  const std::size_t long_join = r.one_in(5) ? r.below(messages) : messages;        // ALL mode cannot join it
  // More polls in a row than framing hands over at once: between messages,
  // or past line 240 of one.
  const std::size_t long_gap = r.one_in(8) ? r.below(messages) : messages;
  const std::size_t long_tail = r.one_in(8) ? r.below(messages) : messages;
  // Bytes that the line rules take apart: CR and LF runs, NULs, an end line
  // that holds a NUL or an LF.
  static const std::vector<std::string> raw = {
      "\n\r",      "\r\r\n",    "\n\r\n\r",         "--- a\0b\r\n"s, "--- y\n\r\n",     "\0\0\0\r\n"s,
      "---\r\r\n", "--- z\r\n\n", "\r\n\r--- w\r", "\n\n\r\r",     "Msg\n\r--- v\r", "--- M\0sg 1\r\n"s};
  std::string& out = c.capture;
  for (std::size_t i = 0; i < lead; ++i) out += crlf({r.one_in(3) ? "--- lead" : body_line(r, r.below(5))});
  for (std::size_t m = 0; m < messages; ++m) {
    for (std::size_t i = r.below(4); i > 0; --i) out += crlf({r.one_in(3) ? "" : body_line(r, 1 + r.below(6))});
    if (r.one_in(4)) out += raw[r.below(raw.size())];
    if (m == long_gap) out += many_lines(70000);
    out += crlf({(r.one_in(8) ? "\nMsg " : "Msg ") + std::to_string(m + 1) + " from " + body_line(r, 2)});
    out += crlf({"Subj: " + body_line(r, 1 + r.below(4))});
    std::size_t lines = r.below(12);
    const bool last_runs_on = long_last && m + 1 == messages;
    if (r.one_in(15) || (bad_first && m == 0) || last_runs_on) lines = 235 + r.below(200);  // over-long
    for (std::size_t i = 0; i < lines; ++i) out += crlf({body_line(r, r.one_in(12) ? 30 + r.below(60) : r.below(10))});
    if (m == long_tail) out += many_lines(70000);
    if (m == long_join) {
      for (int i = 0; i < 3; ++i) out += crlf({std::string(12000, 'x') + " Smith"});
    }
    if (m == over_limit_line) out += crlf({std::string(33000, 'y')});
    if (bad_first && m == 0) break;
    if (r.one_in(6)) out += raw[r.below(raw.size())];
    if (last_runs_on) break;
    if (m + 1 < messages || !r.one_in(4)) out += crlf({"--- end"});
  }
  if (r.one_in(8)) out.insert(r.below(out.size()), "\x1a");

  // The menu: ALL mode, the upper-case check off, subject and leftover files.
  std::string menu;
  if (r.one_in(2)) menu += "N";
  if (r.one_in(2)) menu += "U";
  if (r.one_in(2)) menu += "F";
  if (r.one_in(2)) menu += "L";
  c.keys = menu + "\r";
  // A report file that fills the disk after some messages.
  const bool disk_fills = r.one_in(5);
  if (disk_fills) c.file_size_limit = 100 + r.below(out.size() / 4);
  // Keys typed ahead for the polls, the Esc at a random one (or none; rarely
  // where a failure is planned).
  const bool fault = disk_fills || bad_first || over_limit_line < messages || long_join < messages;
  const std::size_t polls = 3 * messages + (long_gap < messages || long_tail < messages ? 70000 : 0);
  const std::size_t esc_at = r.one_in(fault ? 4 : 2) ? 1 + r.below(polls) : 0;
  static const std::vector<std::string> fillers = {"x", std::string("\0;", 2), "\r", "q"};
  for (std::size_t i = 1; i < esc_at; ++i) c.keys += fillers[r.below(fillers.size())];
  if (esc_at > 0) c.keys += "\x1b";

  // A read that fails, somewhere past the first block read.
  if (r.one_in(4) && out.size() > 70000) c.bad_byte = static_cast<long long>(65536 + r.below(out.size() - 65536));

  c.what = "seed " + std::to_string(seed) + ", menu \"" + menu + "\", " + std::to_string(messages) +
           " messages, Esc at poll " + std::to_string(esc_at) + ", size limit " +
           std::to_string(c.file_size_limit) + (bad_first ? ", first message never ends" : "") +
           (long_last ? ", last message runs to the end" : "") + (lead > 0 ? ", lines before the first" : "") +
           (any_start ? ", empty First Line entry" : "") + (any_end ? ", empty Last Line entry" : "") +
           (over_limit_line < messages ? ", line too long in message " + std::to_string(over_limit_line + 1) : "") +
           (long_join < messages ? ", long join in message " + std::to_string(long_join + 1) : "") +
           (long_gap < messages ? ", many lines before message " + std::to_string(long_gap + 1) : "") +
           (long_tail < messages ? ", many lines in message " + std::to_string(long_tail + 1) : "") +
           (c.bad_byte >= 0 ? ", reads of byte " + std::to_string(c.bad_byte) + " fail" : "");
  return c;
}

struct Outcome {
  RunResult run;
  std::vector<std::string> files;  // name, then bytes, for every report file
};

struct Config {
  int threads;
  std::size_t job_bytes;          // 0: the default
  std::size_t segment_bytes = 0;  // 0: the default
};

Outcome run_case(const Case& c, int threads, std::size_t job_bytes, std::size_t segment_bytes = 0) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", c.data_file);
  scratch.write("MAIL.CAP", c.capture);
  RunOptions options;
  options.env["WORDSNIP_THREADS"] = std::to_string(threads);
  if (job_bytes > 0) options.env["WORDSNIP_BATCH_BYTES"] = std::to_string(job_bytes);
  if (segment_bytes > 0) options.env["WORDSNIP_SEGMENT_BYTES"] = std::to_string(segment_bytes);
  options.file_size_limit = c.file_size_limit;
  options.thread_limit = c.thread_limit;
  options.failing_byte = c.bad_byte;
  options.failing_file = "MAIL.CAP";
  Outcome out;
  out.run = run_wordsnip(scratch, {"MAIL.CAP"}, c.keys, options);
  for (const std::string& name : scratch.entries()) {
    if (name == "WORDSNIP.DAT" || name == "MAIL.CAP") continue;
    out.files.push_back(name);
    out.files.push_back(scratch.read(name));
  }
  return out;
}

TEST(ScanThreads, SameAsTheOneByOnePass) {
  const std::vector<Config> configs = {{2, 1},      {2, 700},       {8, 1},       {8, 3000},
                                       {8, 0},      {2, 700, 257},  {8, 1, 257},  {4, 3000, 4096},
                                       {8, 0, 257}, {4, 1, 4096}};
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const Case c = random_case(seed);
    const Outcome want = run_case(c, 1, 0);
    for (const Config& config : configs) {
      const Outcome got = run_case(c, config.threads, config.job_bytes, config.segment_bytes);
      const std::string where = c.what + "; " + std::to_string(config.threads) + " threads, jobs of " +
                                std::to_string(config.job_bytes) + " bytes, segments of " +
                                std::to_string(config.segment_bytes) + " bytes";
      EXPECT_EQ(got.run.exit_status, want.run.exit_status) << where;
      EXPECT_EQ(got.run.screen, want.run.screen) << where;
      ASSERT_EQ(got.files.size(), want.files.size()) << where;
      for (std::size_t i = 0; i < got.files.size(); i += 2) {
        EXPECT_EQ(got.files[i], want.files[i]) << where;
        EXPECT_TRUE(got.files[i + 1] == want.files[i + 1]) << where << ": " << got.files[i] << " differs";
      }
    }
  }
}

// Small captures with an Esc at each poll in turn, the last ones included:
// the polls while the tail of the file is sought, and those past line 240 of
// a message that runs to the end (there the reader is at its end, and the
// search counts as completed).
TEST(ScanThreads, EscAtEveryPoll) {
  std::vector<std::string> long_body;
  for (int i = 0; i < 243; ++i) long_body.push_back("line " + std::to_string(i) + (i == 100 ? " Smith" : ""));
  const std::string two = crlf({"Msg 1", "Subj: Lee", "---", "junk", "Msg 2", "Subj: Smith", "---"});
  const std::vector<std::pair<std::string, std::string>> captures = {
      {"ends with an end line", two},
      {"trailing lines", two + crlf({"after", "", "the end"})},
      {"over-long last message", two + crlf({"Msg 3"}) + crlf(long_body)},
      {"first message never ends", crlf({"Msg 1"}) + crlf(long_body)},
      {"no end line", two + crlf({"Msg 3", "Subj: Al"})},
      // A cut lands right before the mark: there the whole pass is at its end.
      {"a Ctrl-Z behind the last end line", two + "\x1a"},
  };
  for (const auto& [what, capture] : captures) {
    for (std::size_t esc_at = 1; esc_at <= 16; ++esc_at) {
      Case c;
      c.data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + crlf(pool);
      c.capture = capture;
      c.keys = "NL\r" + std::string(esc_at - 1, 'x') + "\x1b";
      const Outcome want = run_case(c, 1, 0);
      for (const Config config : {Config{2, 1}, Config{8, 0}, Config{4, 1, 16}}) {
        const Outcome got = run_case(c, config.threads, config.job_bytes, config.segment_bytes);
        const std::string where = what + ", Esc at poll " + std::to_string(esc_at) + ", " +
                                  std::to_string(config.threads) + " threads, segments of " +
                                  std::to_string(config.segment_bytes) + " bytes";
        EXPECT_EQ(got.run.screen, want.run.screen) << where;
        EXPECT_EQ(got.files, want.files) << where;
      }
    }
  }
}

// A DOS file ends CR LF Ctrl-Z. An Esc at the poll after its last message
// finds the whole pass at its end; so it must find the threads, also at the
// default segment size, where the last cut lands right before the mark.
TEST(ScanThreads, EscAfterTheLastMessageOfAFileThatEndsWithCtrlZCompletes) {
  Case c;
  c.data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + crlf(pool);
  const std::string body = crlf(std::vector<std::string>(150, std::string(100, 'b') + " Smith"));
  std::size_t messages = 0;
  while (c.capture.size() < (std::size_t{16} << 20) + 4096) {
    ++messages;
    c.capture += crlf({"Msg " + std::to_string(messages), "Subj: Lee"}) + body + crlf({"---"});
  }
  c.capture += "\x1a";
  // The learning pass polls once; then each message once while its start
  // line is sought and once after it is written.
  c.keys = "\r" + std::string(2 * messages, 'x') + "\x1b";
  const Outcome want = run_case(c, 1, 0);
  ASSERT_TRUE(testing_support::completed(want.run)) << want.run.screen;
  for (const Config config : {Config{4, 0}, Config{2, 0, 4096}}) {
    const Outcome got = run_case(c, config.threads, config.job_bytes, config.segment_bytes);
    const std::string where = std::to_string(config.threads) + " threads, segments of " +
                              std::to_string(config.segment_bytes) + " bytes";
    EXPECT_EQ(got.run.screen, want.run.screen) << where;
    EXPECT_TRUE(got.files == want.files) << where;
  }
}

// Threads that the system refuses to start: the scan goes on with those
// that started, its searches on the committing thread when no search thread
// runs, or as the one-by-one pass when no framing thread runs, and gives the
// one-by-one pass's screen and reports. When not even the report file's
// writer starts, the failure report names the cause.
// True when a user other than the binary's owner may run it: every folder on
// its path may be entered by others, and the file run by them.
bool others_can_run(const std::string& path) {
  for (std::string at = path; !at.empty() && at != "/"; at = at.substr(0, at.find_last_of('/'))) {
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (at.find('/') == std::string::npos) break;
  }
  return true;
}

TEST(ScanThreads, ThreadsThatCannotStartLeaveTheScanToFewer) {
  if (testing_support::exact_thread_limits() && !others_can_run(testing_support::wordsnip_binary())) {
    GTEST_SKIP() << "the limited run moves to a user of its own, who cannot reach "
                 << testing_support::wordsnip_binary() << ": build in a folder that others may enter";
  }
  Case c;
  c.data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + crlf(pool);
  Random r(18);
  for (int m = 1; m <= 300; ++m) {
    c.capture += crlf({"Msg " + std::to_string(m), "Subj: " + body_line(r, 3)});
    for (std::size_t i = r.below(8); i > 0; --i) c.capture += crlf({body_line(r, 1 + r.below(9))});
    c.capture += crlf({"--- end"});
  }
  c.keys = "LF\r";
  const Outcome want = run_case(c, 1, 0);
  ASSERT_TRUE(testing_support::completed(want.run)) << want.run.screen;
  // With no thread to spare, the report files are written, the name set is
  // built and the scan is done on the main thread alone (a sanitizer's
  // runtime may take a thread of its own).
  const int most = testing_support::exact_thread_limits() ? 12 : 0;
  bool ran = false;
  for (int limit = 0; limit <= most; ++limit) {
    c.thread_limit = limit;
    const Outcome alone = run_case(c, 1, 0);
    if (alone.run.screen.find("Too many threads (starting a thread)") != std::string::npos) {
      EXPECT_FALSE(ran) << "limit " << limit;
    } else {
      ran = true;
      EXPECT_EQ(alone.run.screen, want.run.screen) << "limit " << limit;
      EXPECT_TRUE(alone.files == want.files) << "limit " << limit;
    }
    for (const Config config : {Config{4, 1, 257}, Config{8, 0}, Config{2, 700}}) {
      const Outcome got = run_case(c, config.threads, config.job_bytes, config.segment_bytes);
      const std::string where = "limit " + std::to_string(limit) + ", " + std::to_string(config.threads) +
                                " threads, segments of " + std::to_string(config.segment_bytes) + " bytes";
      EXPECT_EQ(got.run.exit_status, alone.run.exit_status) << where;
      EXPECT_EQ(got.run.screen, alone.run.screen) << where;
      EXPECT_TRUE(got.files == alone.files) << where;
    }
  }
  EXPECT_EQ(ran, most > 0);
}

// A capture whose bytes up to `tail` end exactly where the second block of
// 64 KiB that a reader of the whole file reads begins; a message of
// `body_lines` lines of 80 bytes (and one line to fill) comes right before
// the tail, and more messages follow it.
std::string ending_at_block(const std::string& tail, std::size_t body_lines) {
  constexpr std::size_t block = std::size_t{1} << 16;
  const std::string line = std::string(76, 'b') + " Al\r\n";
  std::string out;
  for (int m = 1; out.size() + 12000 + body_lines * line.size() < block; ++m) {
    out += crlf({"Msg " + std::to_string(m), "Subj: Lee"});
    for (int i = 0; i < 100; ++i) out += line;
    out += crlf({"--- end"});
  }
  out += crlf({"Msg before the block", "Subj: Smith"});
  for (std::size_t i = 0; i < body_lines; ++i) out += line;
  out += crlf({std::string(block - out.size() - tail.size() - 2, 'f')}) + tail;
  for (int m = 1; m <= 5; ++m) out += crlf({"Msg after " + std::to_string(m), "Subj: Al", "Smith", "--- end"});
  return out;
}

// A disk whose failing read fails whole ("Device I/O error"), the bad byte
// in the second block: the threads stop after the same messages as the
// one-by-one pass, with the same failure report, also where framing asks
// the reader whether it is at its end right at the block's start (behind a
// message, a start line sought, a message over the limit), and where a
// segment is cut there; an Esc at each poll in turn.
TEST(ScanThreads, ReadErrorsStopWhereTheOneByOnePassStops) {
  const std::vector<std::pair<std::string, std::string>> captures = {
      {"a message ends at the block", ending_at_block("--- e\r\n", 100)},
      {"an over-long message ends at the block", ending_at_block("--- e\r\n", 241)},
      {"a line sought ends at the block", ending_at_block("--- e\r\nsought\r\n", 100)},
      {"an end line's CR ends the block", ending_at_block("--- e\r", 100)},
      {"a message runs over the block", ending_at_block("", 100) + crlf({"--- e"})},
  };
  for (const auto& [what, capture] : captures) {
    for (const long long bad : {65536LL, 65600LL}) {
      for (std::size_t esc_at = 0; esc_at <= 26; ++esc_at) {
        Case c;
        c.data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + crlf(pool);
        c.capture = capture;
        c.bad_byte = bad;
        c.keys = "F\r";
        if (esc_at > 0) c.keys += std::string(esc_at - 1, 'x') + "\x1b";
        const Outcome want = run_case(c, 1, 0);
        if (esc_at == 0) {
          ASSERT_NE(want.run.screen.find("Device I/O error"), std::string::npos) << what << "\n" << want.run.screen;
        }
        for (const Config config : {Config{2, 1}, Config{8, 0}, Config{4, 1, 4096}, Config{2, 700, 257}}) {
          const Outcome got = run_case(c, config.threads, config.job_bytes, config.segment_bytes);
          const std::string where = what + ", byte " + std::to_string(bad) + ", Esc at poll " +
                                    std::to_string(esc_at) + ", " + std::to_string(config.threads) +
                                    " threads, segments of " + std::to_string(config.segment_bytes) + " bytes";
          EXPECT_EQ(got.run.screen, want.run.screen) << where;
          EXPECT_TRUE(got.files == want.files) << where;
        }
      }
    }
  }
}

// The jobs in flight are counted by the room of their storage, and the pool
// has only as many as its limit holds: with eight search threads and six
// framing threads on a file of many segments, what the scan holds beyond the
// one-by-one pass stays within that limit (twice the segments framed ahead,
// 24 MB) and the jobs in the making. When the jobs were counted by the bytes
// handed over, the 84 jobs of the pool each kept the room it once took, some
// 40 MB beyond the one-thread run.
TEST(ScanThreads, MemoryIsBoundedByTheJobsRoom) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + crlf(pool));
  {
    // Written, then let go: the test's own memory is not the program's.
    const std::string body = crlf(std::vector<std::string>(30, std::string(60, 'b') + " the board"));
    std::string capture;
    for (std::size_t messages = 1; capture.size() < (std::size_t{96} << 20); ++messages) {
      capture += crlf({"Msg " + std::to_string(messages), "Subj: Lee"}) + body + crlf({"---"});
    }
    scratch.write("MAIL.CAP", capture);
  }
  const auto run_on = [&](int threads) {
    RunOptions options;
    options.env["WORDSNIP_THREADS"] = std::to_string(threads);
    RunResult run = run_wordsnip(scratch, {"MAIL.CAP"}, "\r", options);
    EXPECT_TRUE(testing_support::completed(run)) << run.screen;
    return run;
  };
  const RunResult one = run_on(1);
  // How far framing runs ahead of the search within the limit depends on how
  // the threads are scheduled: the least of three runs is the one measured.
  // When the committing thread lags (a loaded machine), the pool fills to its
  // 24 MiB of jobs; beside them stand six framing threads' blocks, listings
  // and job in the making (some 6 MiB), the report buffers and the
  // allocator's room. Jobs that kept the room they once took (the fault this
  // guards) held more than 40 MiB beyond one thread.
  long least = 0;
  for (int run = 0; run < 3; ++run) {
    const RunResult eight = run_on(8);
    EXPECT_EQ(eight.screen, one.screen);
    if (run == 0 || eight.peak_memory_kb < least) least = eight.peak_memory_kb;
  }
  EXPECT_LT(least, one.peak_memory_kb + 40 * 1024) << "KiB, against " << one.peak_memory_kb << " KiB on one thread";
}

}  // namespace
