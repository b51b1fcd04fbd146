// Failing systems, through the built binary: a full disk, missing folders,
// names that cannot be files, a report that would be the message file, and a
// terminate signal in the middle of a scan. Each case checks the failure
// report on the screen and that the report files keep exactly what was
// written before the fault, nothing more and nothing less.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::hit_header;
using testing_support::leftover_header;
using testing_support::results_header;
using testing_support::row_beginning_with;
using testing_support::subject_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

namespace {

const std::string data_file = crlf({"TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});

// One message with a hit on SMITH when `hit`, else none.
std::string message(int i, bool hit) {
  return crlf({"Msg #" + std::to_string(i), "Subj: note " + std::to_string(i),
               hit ? "a word for Smith today" : "nothing to see here", "---"});
}

// What the results file holds for the message `message(i, true)` in FIRST mode.
std::string results_entry(int i) {
  return hit_header("SMITH", false) + "\n\r\r\n" +
         crlf({"Msg #" + std::to_string(i), "Subj: note " + std::to_string(i), "a word for Smith today",
               std::string(11, ' ') + "~~~~~", "---"});
}


// Long report files are compared by size and first difference, not printed.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes, want " << want.size() << "; first difference at byte "
                                       << at << ": got \"" << got.substr(at, 40) << "\", want \""
                                       << want.substr(at, 40) << "\"";
}

bool screen_holds(const RunResult& run, const std::string& text) { return run.screen.find(text) != std::string::npos; }

// The progress screen stands behind the report: its header on row 2.
void expect_progress_screen(const RunResult& run, const std::string& message_file) {
  EXPECT_NE(run.rows[1].find("Searching:  " + message_file), std::string::npos) << run.screen;
}

// The failure report: its description line directly below the names grid
// (row 7 with one grid row), and no completion banner.
void expect_failure_report(const RunResult& run, const std::string& description, int row = 7) {
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(row_beginning_with(run, description), row) << run.screen;
  EXPECT_FALSE(screen_holds(run, "WORDSNIPPER SEARCH")) << run.screen;
}

TEST(Faults, ReportOnAFullDiskStopsWithDiskFull) {
  // The results file itself is the full device.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", message(1, true));
    std::filesystem::create_symlink("/dev/full", scratch.dir / "CAPTUSRT.TXT");
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
    expect_failure_report(run, "Disk full");
    expect_progress_screen(run, "CAPTURE.TXT");
  }
  // The subject file is: the results file, made before it, keeps its header.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", message(1, true));
    std::filesystem::create_symlink("/dev/full", scratch.dir / "CAPTUSUB.TXT");
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "F\r");
    expect_failure_report(run, "Disk full");
    EXPECT_EQ(scratch.read("CAPTUSRT.TXT"), results_header("CAPTURE.TXT"));
    EXPECT_FALSE(scratch.exists("CAPTULFT.TXT"));
  }
}

TEST(Faults, DiskFullInTheMiddleOfTheScanKeepsEveryByteWrittenBefore) {
  // 3000 messages with a hit give some 250 kB of results; the disk "fills"
  // at 100,000 bytes, in the middle of a message.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  std::string messages;
  std::string full_results = results_header("CAPTURE.TXT");
  for (int i = 1; i <= 3000; ++i) {
    messages += message(i, true);
    full_results += results_entry(i);
  }
  scratch.write("capture.txt", messages);
  constexpr rlim_t limit = 100000;
  ASSERT_GT(full_results.size(), 2 * limit);
  testing_support::RunOptions options;
  options.file_size_limit = limit;
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r", options);
  // The report stands below the counter last written, on row 2.
  expect_failure_report(run, "Disk full (writing CAPTUSRT.TXT)", 3);
  EXPECT_TRUE(same_bytes(scratch.read("CAPTUSRT.TXT"), full_results.substr(0, limit)));
  EXPECT_TRUE(same_bytes(scratch.read("capture.txt"), messages));
}

TEST(Faults, ReportInAFolderThatDoesNotExistStopsWithPathNotFound) {
  // The first "." starts the extension, so BBS.DIR/FILE.TXT reports to
  // BBSSRT.DIR/FILE.TXT, in a folder that does not exist.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"DIR/FILE.TXT", "Msg", "Subj:", "---", "~~", "Smith"}));
  std::filesystem::create_directory(scratch.dir / "bbs.dir");
  scratch.write("bbs.dir/file.txt", message(1, true));
  const auto run = run_wordsnip(scratch, {"bbs.dir/file.txt"}, "\r");
  expect_failure_report(run, "Path not found");
  expect_progress_screen(run, "BBS.DIR/FILE.TXT");
  EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "bbs.dir"}));
  EXPECT_EQ(scratch.read("bbs.dir/file.txt"), message(1, true));
}

TEST(Faults, MessageFileThatCannotBeOpenedStopsOverTheProgressScreen) {
  struct Case {
    const char* what;
    std::string argument;
    std::string description;
  };
  const Case cases[] = {
      {"missing", "capture.txt", "File not found"},
      {"in a missing folder", "nodir/x.txt", "Path not found"},
      {"a directory", "capdir.txt", "Path/File access error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    std::filesystem::create_directory(scratch.dir / "capdir.txt");
    const auto run = run_wordsnip(scratch, {c.argument}, "\r");
    expect_failure_report(run, c.description);
    // The menu has been passed: the progress screen is up, no report exists.
    EXPECT_NE(run.rows[2].find("for FIRST Names"), std::string::npos) << run.screen;
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capdir.txt"}));
  }
}

TEST(Faults, NameThatCannotBeAFileStopsWithBadFileName) {
  for (const std::string argument : {"cap*.txt", "cap?.txt", "\tcapture.txt"}) {
    SCOPED_TRACE(argument);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", message(1, true));
    scratch.write("cap1.txt", message(1, true));
    const auto run = run_wordsnip(scratch, {argument}, "\r");
    expect_failure_report(run, "Bad file name");
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "cap1.txt", "capture.txt"}));
  }
}

TEST(Faults, ReportThatWouldBeTheMessageFileStopsWithFileAlreadyOpen) {
  const std::string messages = message(1, true) + message(2, false);
  // By name: ABCDESRT.TXT reports to ABCDE + SRT.TXT, its own name.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("abcdesrt.txt", messages);
    const auto run = run_wordsnip(scratch, {"abcdesrt.txt"}, "\r");
    expect_failure_report(run, "File already open");
    EXPECT_EQ(scratch.read("abcdesrt.txt"), messages);
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "abcdesrt.txt"}));
  }
  // By a link: the results file name leads to the message file.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", messages);
    std::filesystem::create_symlink("capture.txt", scratch.dir / "CAPTUSRT.TXT");
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
    expect_failure_report(run, "File already open");
    EXPECT_EQ(scratch.read("capture.txt"), messages);
  }
  // The leftover file by a hard link, after the results file was made.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", messages);
    std::filesystem::create_hard_link(scratch.dir / "capture.txt", scratch.dir / "CAPTULFT.TXT");
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "L\r");
    expect_failure_report(run, "File already open");
    EXPECT_EQ(scratch.read("capture.txt"), messages);
    EXPECT_EQ(scratch.read("CAPTUSRT.TXT"), results_header("CAPTURE.TXT"));
  }
}

TEST(Faults, ReportThatWouldBeTheDataFileStopsWithFileAlreadyOpen) {
  const std::string messages = message(1, true) + message(2, false);
  // By name: the results file of data.txt is DATASRT.TXT, the data file.
  {
    Scratch scratch;
    scratch.write("DATASRT.TXT", data_file);
    scratch.write("data.txt", messages);
    const auto run = run_wordsnip(scratch, {"-d", "DATASRT.TXT", "data.txt"}, "\r");
    expect_failure_report(run, "File already open");
    EXPECT_EQ(scratch.read("DATASRT.TXT"), data_file);
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"DATASRT.TXT", "data.txt"}));
    // The next run still reads its data file.
    const auto again = run_wordsnip(scratch, {"-d", "DATASRT.TXT", "data.txt"}, "\r");
    expect_failure_report(again, "File already open");
  }
  // The leftover file by a hard link to WORDSNIP.DAT, after the results file was made.
  {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", messages);
    std::filesystem::create_hard_link(scratch.dir / "WORDSNIP.DAT", scratch.dir / "CAPTULFT.TXT");
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "L\r");
    expect_failure_report(run, "File already open");
    EXPECT_EQ(scratch.read("WORDSNIP.DAT"), data_file);
    EXPECT_EQ(scratch.read("CAPTUSRT.TXT"), results_header("CAPTURE.TXT"));
  }
}

TEST(Faults, TerminateSignalDuringAScanEndsWith143AndWholeMessagesInTheReports) {
  // The results file is a FIFO that the test reads. The program can be ahead
  // of the reader by no more than the pipe and the report writer's two
  // buffers hold, and the whole results are several times that: the signal
  // goes once the results of the first messages have come, the test reads on
  // until the program has closed the file, and most of the capture is never
  // scanned, however fast or slow the machine.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  constexpr int messages = 100000;
  constexpr int signal_after = 1000;  // messages whose results are read before the signal
  const auto hit = [](int i) { return i % 2 == 0; };
  std::string capture;
  std::string all_results = results_header("CAPTURE.TXT");
  std::size_t signal_at = 0;
  for (int i = 1; i <= messages; ++i) {
    capture += message(i, hit(i));
    if (hit(i)) all_results += results_entry(i);
    if (i == signal_after) signal_at = all_results.size();
  }
  scratch.write("capture.txt", capture);
  const auto results_path = scratch.dir / "CAPTUSRT.TXT";
  ASSERT_EQ(::mkfifo(results_path.c_str(), 0600), 0);
  // Opened before the program starts, so that its opening for writing finds
  // a reader and does not wait.
  const int fifo = ::open(results_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const std::size_t ahead =
      static_cast<std::size_t>(::fcntl(fifo, F_GETPIPE_SZ)) + 2 * base::OutputFile::default_buffer;
  ASSERT_GT(all_results.size(), signal_at + 4 * ahead);

  const pid_t pid = testing_support::start_wordsnip(scratch, {"capture.txt"}, "LF\r");
  std::string results;
  bool signalled = false;
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // a guard against a hang
  for (;;) {
    pollfd ready{fifo, POLLIN, 0};
    ::poll(&ready, 1, 100);
    char block[1 << 16];
    const ssize_t got = ::read(fifo, block, sizeof block);
    if (got > 0) results.append(block, static_cast<std::size_t>(got));
    if (!signalled && results.size() >= signal_at) {
      ::kill(pid, SIGTERM);
      signalled = true;
    }
    if (got <= 0 && ::waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(fifo);
      FAIL() << "the program did not end; " << results.size() << " bytes of results read";
    }
  }
  for (char block[1 << 16];;) {  // what the program wrote just before it ended
    const ssize_t got = ::read(fifo, block, sizeof block);
    if (got <= 0) break;
    results.append(block, static_cast<std::size_t>(got));
  }
  ::close(fifo);
  ASSERT_TRUE(signalled) << "the program ended before its scan was under way";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 143);

  // Every report file is the start of what a whole run writes, cut after a
  // whole message, and the three agree on how many messages were done.
  const std::string subjects = scratch.read("CAPTUSUB.TXT");
  const std::string leftovers = scratch.read("CAPTULFT.TXT");
  std::string want_results = results_header("CAPTURE.TXT");
  std::string want_subjects = subject_header("CAPTURE.TXT");
  std::string want_leftovers = leftover_header("CAPTURE.TXT");
  int done = 0;
  while (want_subjects.size() < subjects.size() && done < messages) {
    ++done;
    want_subjects += "Subj: note " + std::to_string(done) + "\r\n";
    if (hit(done)) {
      want_results += results_entry(done);
    } else {
      want_leftovers += "\n\r\r\n" + message(done, false);
    }
  }
  EXPECT_GE(done, signal_after);
  EXPECT_LT(done, messages) << "the whole file was scanned before the signal";
  EXPECT_TRUE(same_bytes(subjects, want_subjects));
  EXPECT_TRUE(same_bytes(results, want_results));
  EXPECT_TRUE(same_bytes(leftovers, want_leftovers));
}

}  // namespace
