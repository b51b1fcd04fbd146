// The run sequence in the test process, with a front end of queued keys: the
// palette choice, the end on Esc at the learning pass, a completed run, and
// keys other than Esc in the final wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/fake_frontend.hpp"
#include "console/text_dump.hpp"
#include "run/run_sequence.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::FakeFrontend;
using testing_support::Scratch;

// Runs the program in `dir` as its current directory.
class InFolder {
 public:
  // The old directory is saved before the change. If the change throws, the destructor does not
  // run, and nothing needs restoring.
  explicit InFolder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Restoring in the destructor covers every way out of the scope, exceptions included, so a
  // failed run does not leave later tests in a scratch folder. The current directory belongs to
  // the whole process, so two of these must not be alive on different threads.
  ~InFolder() { std::filesystem::current_path(before_); }
  // A copy would set the directory back a second time, at a moment nobody expects.
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// A scratch folder with a data file and a capture file, and a console to run the program on. Of
// the two messages in the capture only the first holds a listed name, Smith. That is where the
// counts in the tests come from: two messages, one with a hit, one name matched.
struct Program {
  explicit Program(bool monochrome = false) : frontend(monochrome), con(frontend) {
    // The first line lists the accepted extensions, then come the entries for the start, subject
    // and end lines, and the names follow the "~~" line.
    scratch.write("WORDSNIP.DAT", crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"}));
    scratch.write("capture.txt", crlf({"Msg 1", "Subj: one", "Smith was here", "---", "Msg 2", "Subj: two",
                                       "nobody", "---"}));
  }
  // Queues all keys before the run starts, then runs inside the scratch folder, so the relative
  // names in `tail` and the options are found there. The old directory is back when this returns.
  // `record` may stay null when a test needs no counts.
  int go(const std::string& tail, const std::vector<std::string>& keys, const run::RunOptions& options = {},
         run::RunRecord* record = nullptr) {
    frontend.type(keys);
    InFolder in(scratch.dir);
    return run::run_program(con, tail, options, record);
  }
  std::string screen_text() const { return console::text_dump(con.screen()); }
  std::string row(int r) const { return console::row_text(con.screen(), r); }

  Scratch scratch;
  FakeFrontend frontend;
  console::Console con;
};

TEST(RunSequence, PaletteFollowsTheDisplay) {
  for (bool mono : {false, true}) {
    Program r(mono);
    // Esc at the menu ends the run with result 0 before any report is made, which the folder
    // listing at the end of the loop confirms.
    EXPECT_EQ(r.go("capture.txt", {"\x1b"}), 0);
    EXPECT_EQ(r.con.screen().cell(1, 1).foreground, mono ? 15 : 9);
    // A cell of the reversed kind: black on light grey in colour, light grey on black in
    // monochrome. Together with the top left corner it tells the two palettes apart.
    EXPECT_EQ(r.con.screen().cell(5, 13).foreground, mono ? 7 : 0);
    EXPECT_EQ(r.con.screen().cell(5, 13).background, mono ? 0 : 7);
    EXPECT_EQ(r.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
  }
}

TEST(RunSequence, EscAtTheLearningPassAbandonsWithoutReportFiles) {
  Program r;
  // L and F ask for the leftover and subject files and Enter starts the scan. The Esc behind them
  // is met at the first poll, in the learning pass, so even the requested files must not appear in
  // the folder.
  EXPECT_EQ(r.go("capture.txt", {"L", "F", "\r", "\x1b"}), 0);
  // Lengths are in bytes here: the border character takes 3 in UTF-8, then come 2 blanks and 23
  // characters of text, 28 in all.
  EXPECT_EQ(r.row(2).substr(0, 28), "\xE2\x95\x91  Searching:  CAPTURE.TXT");
  EXPECT_EQ(r.row(4).substr(0, 3 + 2 + 39), "\xE2\x95\x91  Creating SUBJECT File and LEFTOVER File");
  EXPECT_NE(r.row(5).find("WORDSNIPPER SEARCH ABANDONED...Press Esc key to continue.."), std::string::npos);
  EXPECT_EQ(r.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
}

TEST(RunSequence, CompletedRunShowsTheCreatedFiles) {
  Program r;
  // Keys other than Esc in the final wait change nothing.
  EXPECT_EQ(r.go("capture.txt", {"\r", "\r", "x", std::string("\0;", 2)}), 0);
  EXPECT_EQ(r.row(2).substr(0, 25), "\xE2\x95\x91  CAPTUSRT.TXT created");
  EXPECT_NE(r.row(2).find("Messages searched:  2 "), std::string::npos);
  EXPECT_NE(r.row(3).find("Names matched:  1 "), std::string::npos);
  EXPECT_NE(r.row(5).find("WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.."), std::string::npos);
  EXPECT_EQ(r.con.screen().cell(6, 4).ch, '*');
  // The report name keeps five letters of CAPTURE and adds SRT. The listing is in byte order, so
  // capitals come before small letters.
  EXPECT_EQ(r.scratch.entries(), (std::vector<std::string>{"CAPTUSRT.TXT", "WORDSNIP.DAT", "capture.txt"}));
  EXPECT_EQ(r.frontend.keys_left(), 0u);
}

TEST(RunSequence, MissingDataFileReportsUnderTheTitleFrame) {
  Program r;
  // Removed after the constructor wrote it, so the failure comes from opening the data file and
  // not from the capture.
  std::filesystem::remove(r.scratch.dir / "WORDSNIP.DAT");
  EXPECT_EQ(r.go("capture.txt", {"\r"}), 0);
  EXPECT_EQ(r.row(4), "");
  EXPECT_EQ(r.row(5), "File not found (opening WORDSNIP.DAT)");
  EXPECT_EQ(r.row(6), "");
  EXPECT_EQ(r.frontend.waits, 0);  // nobody at the console: no key wait
  // The Enter is still in the queue: the run ended before the menu and read no key at all. The
  // result is 0 all the same, so a caller learns of the failure from the screen.
  EXPECT_EQ(r.frontend.keys_left(), 1u);
}

TEST(RunSequence, ErrorBoxWaitsForEscOnly) {
  Program r;
  // A name that ends in its dot has no extension and brings up the error box. Enter, the plain key
  // and the two-character key are read and ignored, Esc ends the wait, and "y" stays in the queue
  // as the one key left.
  EXPECT_EQ(r.go("capture.", {"\r", "x", std::string("\0;", 2), "\x1b", "y"}), 0);
  EXPECT_EQ(r.frontend.keys_left(), 1u);
  // The box for the 40-character message has its left border in column 14, so 13 blanks come
  // before the border's 3 bytes.
  EXPECT_EQ(r.row(10).substr(0, 13 + 3), std::string(13, ' ') + "\xE2\x95\x91");
  EXPECT_EQ(r.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
}

// Two runs are compared cell by cell, one with the settings given in the options and one with the
// keys pressed. Each key toggles, so the screens agree only while the defaults are the opposite of
// the presets: the upper-case check on, the other four off.
TEST(RunSequence, PresetSettingsShowOnTheMenuAsIfTheirKeysWerePressed) {
  run::RunOptions options;
  options.settings.make_subject_file = true;
  options.settings.all_mode = true;
  options.settings.make_leftover_file = true;
  options.settings.upper_case_check = false;
  options.settings.sound = true;
  Program preset;
  EXPECT_EQ(preset.go("capture.txt", {"\x1b"}, options), 0);
  Program keyed;
  EXPECT_EQ(keyed.go("capture.txt", {"F", "N", "L", "U", "S", "\x1b"}), 0);
  EXPECT_EQ(preset.screen_text(), keyed.screen_text());
  // The dump compares characters but carries no colours, so a setting highlighted differently
  // would slip through without this loop.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(preset.con.screen().cell(row, column).foreground, keyed.con.screen().cell(row, column).foreground);
      ASSERT_EQ(preset.con.screen().cell(row, column).background, keyed.con.screen().cell(row, column).background);
    }
  }
  EXPECT_NE(preset.row(10).find("Speed Rating:  4 "), std::string::npos) << preset.row(10);
  // The keys still toggle a preset value: F turns the subject file off again.
  Program toggled;
  // The preset has the subject file on and F turns it off, so the listing holds the leftover and
  // sorted reports but no CAPTUSUB.TXT.
  EXPECT_EQ(toggled.go("capture.txt", {"F", "\r"}, options), 0);
  EXPECT_EQ(toggled.scratch.entries(),
            (std::vector<std::string>{"CAPTULFT.TXT", "CAPTUSRT.TXT", "WORDSNIP.DAT", "capture.txt"}));
}

TEST(RunSequence, BatchRunSkipsMenuAndFinalWaitAndKeepsItsCounts) {
  Program r;
  run::RunOptions options;
  options.batch = true;
  options.settings.make_subject_file = true;
  run::RunRecord record;
  EXPECT_EQ(r.go("capture.txt", {"x"}, options, &record), 0);
  EXPECT_EQ(r.frontend.waits, 0);
  EXPECT_EQ(record.tally.messages, 2);
  EXPECT_EQ(record.tally.messages_with_hits, 1);
  EXPECT_EQ(record.tally.names_matched, 1);
  ASSERT_TRUE(record.name_list);
  EXPECT_EQ(*record.name_list, (std::vector<std::string>{"SMITH", "LEE"}));
  EXPECT_EQ(record.tally.name_messages, (std::vector<long long>{1, 0}));
  EXPECT_EQ(record.reports, (std::vector<std::string>{"CAPTUSRT.TXT", "CAPTUSUB.TXT"}));
  EXPECT_EQ(record.error, "");
}

TEST(RunSequence, BatchRunRecordsTheErrorText) {
  run::RunOptions options;
  options.batch = true;
  struct Case {
    std::string tail;
    std::string error;
  };
  // Each tail fails at a different stage: no argument, a name without extension, an extension the
  // data file does not list, and a file that is not there. The recorded text of the first lacks
  // the blanks that pad it in the drawn box.
  for (const Case& c : {Case{"", "MISSING SEARCH INFO FILE"},
                        Case{"capture.", "BAD FILENAME FORMAT...extension required"},
                        Case{"capture.zip", "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT"},
                        Case{"missing.txt", "File not found (opening MISSING.TXT)"}}) {
    Program r;
    run::RunRecord record;
    EXPECT_EQ(r.go(c.tail, {}, options, &record), 0);
    EXPECT_EQ(record.error, c.error);
    EXPECT_EQ(r.frontend.waits, 0);
    // An error leaves no report names in the record, though the run still returns 0.
    EXPECT_TRUE(record.reports.empty());
  }
}

// The fixed text takes 33 of the 66 characters that fit a box, which leaves 33 for the file name.
// Folders are dropped first. A name that is still too long keeps its last 30 characters behind
// three dots, so the third message comes to exactly 66.
TEST(RunSequence, DataFileFromTheOptionsIsNamedInItsBoxWithinTheBox) {
  struct Case {
    std::string data_file;
    std::string message;
  };
  const std::string deep = "a/very/long/folder/name/that/goes/on/";
  const Case cases[] = {
      {"other.dat", "FILE NAME EXTENSION NOT FOUND IN other.dat"},
      {deep + "other.dat", "FILE NAME EXTENSION NOT FOUND IN other.dat"},
      {"a-data-file-with-a-name-far-too-long-for-the-box.dat",
       "FILE NAME EXTENSION NOT FOUND IN ...e-far-too-long-for-the-box.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_file);
    Program r;
    std::filesystem::create_directories(r.scratch.dir / deep);
    // This data file lists ZIP alone, so capture.txt is refused and the box appears in each case.
    const std::string dat = crlf({"ZIP", "Msg", "Subj:", "---", "~~", "Smith"});
    r.scratch.write(c.data_file, dat);
    run::RunOptions options;
    options.data_file = c.data_file;
    EXPECT_EQ(r.go("capture.txt", {"\x1b"}, options), 0);
    EXPECT_LE(c.message.size(), 66u);
    EXPECT_NE(r.screen_text().find(c.message), std::string::npos) << r.screen_text();
  }
}

// A front end that notes the thread of every call. The scan on several
// threads reads the message file on a thread of its own; the screen must
// still be drawn, and the keys read, on the thread that runs the program.
class ThreadNotingFrontend : public FakeFrontend {
 public:
  std::string poll_key() override {
    note();
    return FakeFrontend::poll_key();
  }
  std::string wait_for_key() override {
    note();
    return FakeFrontend::wait_for_key();
  }
  void present(const console::Screen& screen, bool now) override {
    note();
    FakeFrontend::present(screen, now);
  }
  // Negative values are not counted, so `shares_shown` tells how often a real percentage was
  // passed.
  void show_progress(int percent) override {
    note();
    if (percent >= 0) ++shares_shown;
  }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  std::set<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  int shares_shown = 0;

 private:
  // Called first in every override. Calls may come from several threads when the rule under test
  // is broken, so the set is guarded; it holds each thread once, and a second element is enough to
  // show the breach.
  void note() {
    std::lock_guard lock(mutex_);
    threads_.insert(std::this_thread::get_id());
  }
  std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

TEST(RunSequence, TheScanOnThreadsDrawsOnTheProgramsThreadAlone) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith"}));
  // Some megabytes, so that the framing thread reads many blocks.
  std::string capture;
  // One message takes about 250 bytes, so the 3,145,728 bytes hold over 12,000 messages. Every
  // seventh names Smith.
  for (int i = 0; capture.size() < (std::size_t{3} << 20); ++i) {
    capture += crlf({"Msg " + std::to_string(i), "Subj: a message", i % 7 == 0 ? "Smith wrote" : "nobody wrote",
                     std::string(200, 'x'), "---"});
  }
  scratch.write("big.cap", capture);
  ThreadNotingFrontend frontend;
  console::Console con(frontend);
  frontend.type({"\r"});
  run::RunOptions options;
  options.search_threads = 4;
  {
    InFolder in(scratch.dir);
    EXPECT_EQ(run::run_program(con, "big.cap", options), 0);
  }
  EXPECT_NE(console::text_dump(con.screen()).find("COMPLETE"), std::string::npos) << console::text_dump(con.screen());
  EXPECT_GT(frontend.shares_shown, 0);
  // Equality with a set of one id checks two things at once: the calls came from this thread, and
  // no other thread made one.
  EXPECT_EQ(frontend.threads(), (std::set<std::thread::id>{std::this_thread::get_id()}));
}

TEST(CommandTail, ArgumentsJoinedWithSingleBlanks) {
  char prog[] = "wordsnip";
  char a[] = "capture.txt";
  char b[] = "more";
  char* argv[] = {prog, a, b, nullptr};
  // The program's own name is left out and the rest are joined with one blank between them. With a
  // count of 1 nothing is left, and the tail is empty rather than a blank.
  EXPECT_EQ(run::command_tail(3, argv), "capture.txt more");
  EXPECT_EQ(run::command_tail(1, argv), "");
}

}  // namespace
