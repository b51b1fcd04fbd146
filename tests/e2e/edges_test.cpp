// Faults at the edges, through the built binary: signals that were ignored
// at start, a terminating signal wherever the program waits, and file names
// that are found as they were typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::results_header;
using testing_support::Scratch;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});

struct Start {
  std::vector<int> ignored;  // signals ignored when the program starts
  uid_t user = 0;            // run as this user (0: as the test runs)
  gid_t group = 0;
  std::string program;       // a copy of the binary to run (empty: the built one)
};

// The program running headless in the scratch folder, keys from a pipe that
// stays open until the test closes it, the final screen to a file. A program
// that never started, or ended before its keys, fails the test with its
// status; the test goes on (a write to the closed pipe is no signal here).
class Running {
 public:
  Running(const Scratch& scratch, const std::vector<std::string>& args, const Start& start = {})
      : screen_file_(scratch.dir / ".screen") {
    ::signal(SIGPIPE, SIG_IGN);
    int keys[2];
    if (::pipe(keys) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(keys[1]);
      if (::chdir(scratch.dir.c_str()) != 0) _exit(127);
      const int out = ::open(screen_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(127);
      ::dup2(keys[0], 0);
      ::dup2(out, 1);
      ::signal(SIGPIPE, SIG_DFL);
      for (const int number : start.ignored) ::signal(number, SIG_IGN);
      if (start.user != 0 && (::setgid(start.group) != 0 || ::setuid(start.user) != 0)) {
        std::perror("cannot become the user to run as");
        _exit(126);
      }
      ::unsetenv("NO_COLOR");
      testing_support::exec_wordsnip(args, start.program);
    }
    ::close(keys[0]);
    keys_ = keys[1];
  }
  ~Running() {
    if (keys_ >= 0) ::close(keys_);
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  void type(const std::string& keys) {
    if (::write(keys_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size())) return;
    const int error_number = errno;
    ADD_FAILURE() << "the keys did not reach the program (" << std::strerror(error_number)
                  << "); it ended with status " << exit_within(milliseconds(5000))
                  << " (127: it could not be started, see above)";
  }
  void end_keys() {
    ::close(keys_);
    keys_ = -1;
  }
  void signal(int number) const { ::kill(pid_, number); }
  // The exit status (128 + n for signal n) once the program has ended
  // within `limit`, else -1.
  int exit_within(milliseconds limit) {
    if (status_ >= 0) return status_;
    const auto until = Clock::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
      if (Clock::now() >= until) return -1;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  // True once the program's main thread sleeps in the kernel function
  // `where` (as /proc tells it: "do_sys_poll" waiting for a key,
  // "wait_for_partner" opening a FIFO that has no writer) within `limit`.
  bool waits_in(const std::string& where, milliseconds limit) const {
    const auto until = Clock::now() + limit;
    const std::string wchan = "/proc/" + std::to_string(pid_) + "/wchan";
    for (;;) {
      std::ifstream in(wchan);
      std::string function;
      std::getline(in, function);
      if (function == where) return true;
      if (Clock::now() >= until) {
        ADD_FAILURE() << "the program did not come to wait in " << where << " (it waits in '" << function << "')";
        return false;
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
  }
  std::string screen() const {
    std::ifstream in(screen_file_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::filesystem::path screen_file_;
  pid_t pid_ = -1;
  int keys_ = -1;
  int status_ = -1;
};

// Waits until `path` exists and holds at least `size` bytes.
bool file_reaches(const std::filesystem::path& path, std::size_t size, milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    std::error_code missing;
    const auto got = std::filesystem::file_size(path, missing);
    if (!missing && got >= size) return true;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return false;
}

TEST(Edges, SignalsIgnoredAtStartStayIgnored) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("bbs.cap", crlf({"Msg 1", "Subj: hello", "Smith", "---"}));
  // As under nohup, and in a background job of a shell without job control.
  Running run(scratch, {"bbs.cap"}, Start{{SIGHUP, SIGINT, SIGQUIT}, 0, 0, {}});
  ASSERT_TRUE(run.waits_in("do_sys_poll", milliseconds(10000)));  // the program waits on the menu
  for (const int number : {SIGHUP, SIGINT, SIGQUIT}) run.signal(number);
  EXPECT_EQ(run.exit_within(milliseconds(400)), -1) << "an ignored signal ended the program";
  run.signal(SIGTERM);  // not ignored: ends the run
  EXPECT_EQ(run.exit_within(milliseconds(3000)), 128 + SIGTERM);
}

TEST(Edges, EachTerminatingSignalEndsTheRunWithItsStatus) {
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("bbs.cap", crlf({"Msg 1", "Subj: hello", "Smith", "---"}));
    Running run(scratch, {"bbs.cap"});
    ASSERT_TRUE(run.waits_in("do_sys_poll", milliseconds(10000)));  // on the menu
    run.signal(number);
    EXPECT_EQ(run.exit_within(milliseconds(3000)), 128 + number) << "signal " << number;
    // The final screen is still written: the program unwound to its end.
    EXPECT_NE(run.screen().find("SET-UP MENU"), std::string::npos) << "signal " << number;
  }
}

TEST(Edges, SignalDuringAnOpenThatWaitsEndsTheRun) {
  // A FIFO with no writer: opening it waits. The message file after Enter,
  // and the data file at start.
  struct Case {
    std::string fifo;
    std::string keys;
    std::string on_screen;  // what the final screen shows
  };
  const Case cases[] = {
      {"bbs.cap", "\r", "Searching:  BBS.CAP"},
      {"WORDSNIP.DAT", "", "BBS WORD SNIPPER"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    if (c.fifo != "WORDSNIP.DAT") scratch.write("WORDSNIP.DAT", data_file);
    ASSERT_EQ(::mkfifo((scratch.dir / c.fifo).c_str(), 0644), 0);
    Running run(scratch, {"bbs.cap"});
    run.type(c.keys);
    ASSERT_TRUE(run.waits_in("wait_for_partner", milliseconds(10000))) << c.fifo;  // in the open
    run.signal(SIGTERM);
    EXPECT_EQ(run.exit_within(milliseconds(2000)), 128 + SIGTERM) << c.fifo;
    const std::string screen = run.screen();
    EXPECT_NE(screen.find(c.on_screen), std::string::npos) << c.fifo << "\n" << screen;
    EXPECT_EQ(screen.find("Interrupted"), std::string::npos) << c.fifo << "\n" << screen;
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << c.fifo << "\n" << screen;
  }
}

// One message that names `name`.
// True when the user of `start` may run or enter each of `paths`.
bool reachable_as(const Start& start, const std::vector<std::string>& paths) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(start.group) != 0 || ::setuid(start.user) != 0) _exit(1);
    for (const std::string& path : paths) {
      if (::access(path.c_str(), X_OK) != 0) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string message_naming(const std::string& name) { return crlf({"Msg 1", "Subj: hello", "a word for " + name, "---"}); }

TEST(Edges, TheFileTypedIsTheFileSearched) {
  // Two files whose names differ only in case: the one typed is searched,
  // and the report goes beside it, under the names in capitals.
  struct Case {
    std::string typed;
    std::string name_found;
    std::string results;  // where the results file is
  };
  const Case cases[] = {
      {"bbs.cap", "SMITH", "BBSSRT.CAP"},
      {"BBS.CAP", "LEE", "BBSSRT.CAP"},
      {"sub/bbs.cap", "SMITH", "sub/BBSSRT.CAP"},
      {"SUB/BBS.CAP", "LEE", "SUB/BBSSRT.CAP"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    std::filesystem::create_directory(scratch.dir / "sub");
    std::filesystem::create_directory(scratch.dir / "SUB");
    for (const std::string dir : {"", "sub/", "SUB/"}) {
      scratch.write(dir + "bbs.cap", message_naming("Smith"));
      scratch.write(dir + "BBS.CAP", message_naming("Lee"));
    }
    const auto run = testing_support::run_wordsnip(scratch, {c.typed}, "\r");
    EXPECT_EQ(run.exit_status, 0) << c.typed;
    const auto capitals = [](std::string text) {
      for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return text;
    };
    const std::string shown = capitals(c.typed);
    EXPECT_NE(run.rows[1].find(capitals(c.results) + " created"), std::string::npos) << run.screen;
    const std::string results = scratch.read(c.results);
    EXPECT_EQ(results.rfind(results_header(shown), 0), 0U) << c.typed << ": " << results;
    EXPECT_NE(results.find("***  Name found:  " + c.name_found), std::string::npos) << c.typed << ": " << results;
  }
}

TEST(Edges, AFolderThatCanBeEnteredButNotListed) {
  // x711 may be passed through but not read; the file in it is found as
  // typed, or in capitals, and its reports are made beside it. Root may
  // list any folder, so as root the program runs as nobody.
  struct Case {
    std::string folder;  // the folder inside x711 as it is on disk
    std::string file;
  };
  const Case cases[] = {{"caps", "bbs.cap"}, {"CAPS", "BBS.CAP"}};
  // nobody must reach the program wherever the checkout lies (a clone in a
  // folder that only its owner may enter): a copy of it is run.
  Scratch programs;
  Start as_nobody{{}, 65534, 65534, (programs.dir / "wordsnip").string()};
  if (::geteuid() == 0) {
    std::filesystem::copy_file(testing_support::wordsnip_binary(), as_nobody.program);
    std::filesystem::permissions(as_nobody.program, std::filesystem::perms(0755));
    if (!reachable_as(as_nobody, {as_nobody.program, programs.dir.parent_path()})) {
      GTEST_SKIP() << "nobody cannot reach " << programs.dir << ": set TMPDIR to a folder that others may enter";
    }
  }
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    const auto folder = scratch.dir / "x711" / c.folder;
    std::filesystem::create_directories(folder);
    scratch.write("x711/" + c.folder + "/" + c.file, message_naming("Smith"));
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::filesystem::permissions(scratch.dir / "x711", std::filesystem::perms(0711));
    Start start;
    if (::geteuid() == 0) start = as_nobody;
    Running run(scratch, {"x711/caps/bbs.cap"}, start);
    run.type("\r");
    run.end_keys();
    EXPECT_EQ(run.exit_within(milliseconds(5000)), 0) << c.folder;
    const std::string screen = run.screen();
    EXPECT_NE(screen.find("X711/CAPS/BBSSRT.CAP created"), std::string::npos) << c.folder << "\n" << screen;
    std::ifstream in(folder / "BBSSRT.CAP", std::ios::binary);
    std::ostringstream results;
    results << in.rdbuf();
    EXPECT_NE(results.str().find("***  Name found:  SMITH"), std::string::npos) << c.folder << ": " << results.str();
  }
}

TEST(Edges, AnOldReportGivesWayToTheNewOneWithoutItsNameMissing) {
  // The folder's events, all queued while the run goes on: the name of the
  // old report is never removed, a new file takes it in one step (with the
  // old one's mode and group), and nothing else is left in the folder.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("bbs.cap", message_naming("Smith"));
  scratch.write("BBSSRT.CAP", std::string(100000, 'o'));
  const std::string report = (scratch.dir / "BBSSRT.CAP").string();
  ASSERT_EQ(::chmod(report.c_str(), 0640), 0);
  const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
  ASSERT_EQ(::chown(report.c_str(), static_cast<uid_t>(-1), group), 0);
  struct stat old {};
  ASSERT_EQ(::stat(report.c_str(), &old), 0);
  const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(::inotify_add_watch(events, scratch.dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO), 0);
  const auto run = testing_support::run_wordsnip(scratch, {"bbs.cap"}, "\r");
  std::vector<std::string> seen;  // "delete NAME", "moved to NAME", ...
  alignas(inotify_event) char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(events, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len > 0 ? event->name : "";
      if ((event->mask & IN_DELETE) != 0) seen.push_back("delete " + name);
      if ((event->mask & IN_MOVED_TO) != 0) seen.push_back("moved to " + name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(events);
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "delete BBSSRT.CAP"), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "moved to BBSSRT.CAP"), 1);
  struct stat now {};
  ASSERT_EQ(::stat(report.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_gid, group);
  EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"BBSSRT.CAP", "WORDSNIP.DAT", "bbs.cap"}));
  EXPECT_EQ(scratch.read("BBSSRT.CAP").rfind(results_header("BBS.CAP"), 0), 0U);
}

TEST(Edges, AReportNameIsNeverCutInsideAUtf8Character) {
  struct Case {
    std::string message_file;
    std::string results;
  };
  const Case cases[] = {
      {"\xC3\xA9\xC3\xA9\xC3\xA9.cap", "\xC3\xA9\xC3\xA9SRT.CAP"},  // ééé: two whole characters
      {"\x82t\x82t\x82t.cap", "\x82T\x82T\x82SRT.CAP"},              // code page 437: five bytes
  };
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write(c.message_file, message_naming("Smith"));
    const auto run = testing_support::run_wordsnip(scratch, {c.message_file}, "\r");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(scratch.exists(c.results)) << run.screen;
    EXPECT_NE(scratch.read(c.results).find("***  Name found:  SMITH"), std::string::npos);
  }
}

TEST(Edges, ASignalWhileTheNamesArePreparedEndsTheRunAtOnce) {
  // 100,000 names take the matching library seconds to prepare; that happens
  // after the results file is made. A signal then ends the run within a
  // fraction of that time.
  std::vector<std::string> lines{"CAP", "Msg", "Subj:", "---", "~~"};
  for (int k = 1; k <= 100000; ++k) lines.push_back("N" + std::to_string(k * 7919) + "Q" + std::to_string(k % 97));
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf(lines));
  scratch.write("bbs.cap", message_naming("Smith"));
  Running run(scratch, {"bbs.cap"});
  run.type("\r");
  ASSERT_TRUE(file_reaches(scratch.dir / "BBSSRT.CAP", results_header("BBS.CAP").size(), milliseconds(20000)));
  const auto signalled = Clock::now();
  run.signal(SIGTERM);
  EXPECT_EQ(run.exit_within(milliseconds(10000)), 128 + SIGTERM);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - signalled);
  EXPECT_LT(took.count(), 5000) << "the run ended " << took.count() << " ms after the signal";
  EXPECT_EQ(scratch.read("BBSSRT.CAP"), results_header("BBS.CAP"));
}

}  // namespace
