// The terminal front end on a pseudo-terminal: bytes written to the
// terminal's keyboard side come back as key texts. Alt+key is Esc and the
// key at once, a chord that is no key; Esc alone stays Esc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "terminal/curses_frontend.hpp"

namespace {

// A child process runs the front end on a new pseudo-terminal and sends each
// key that `wait_for_key` returns down a pipe, one line per key, as the
// decimal values of its bytes.
class FrontendOnPty {
 public:
  explicit FrontendOnPty(int keys_wanted) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("pty");
    const std::string slave = ::ptsname(master_);
    int keys[2];
    if (::pipe(keys) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(keys[0]);
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(127);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::setenv("TERM", "xterm-256color", 1);
      auto frontend = terminal::make_curses_frontend();
      if (!frontend) _exit(126);
      if (::write(keys[1], "ready\n", 6) != 6) _exit(125);
      for (int k = 0; k < keys_wanted; ++k) {
        std::string line;
        for (const char c : frontend->wait_for_key()) line += std::to_string(static_cast<unsigned char>(c)) + " ";
        line += "\n";
        if (::write(keys[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(125);
      }
      frontend.reset();
      _exit(0);
    }
    ::close(keys[1]);
    keys_ = keys[0];
  }
  ~FrontendOnPty() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(keys_);
    ::close(master_);
  }
  FrontendOnPty(const FrontendOnPty&) = delete;
  FrontendOnPty& operator=(const FrontendOnPty&) = delete;

  void type(const std::string& bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write");
    }
  }
  // The next line from the child within two seconds ("" if none); what the
  // front end draws meanwhile is read and dropped.
  std::string next_line() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      const auto end = got_.find('\n');
      if (end != std::string::npos) {
        std::string line = got_.substr(0, end);
        got_.erase(0, end + 1);
        return line;
      }
      pollfd p[2] = {{keys_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      char chunk[4096];
      if (p[1].revents & POLLIN) (void)::read(master_, chunk, sizeof chunk);
      if (p[0].revents & POLLIN) {
        const ssize_t n = ::read(keys_, chunk, sizeof chunk);
        if (n <= 0) return {};
        got_.append(chunk, static_cast<std::size_t>(n));
      }
    }
    return {};
  }

 private:
  int master_ = -1;
  int keys_ = -1;
  pid_t pid_ = -1;
  std::string got_;
};

TEST(AltChord, EscWithAKeyBehindItIsNoKey) {
  FrontendOnPty pty(4);
  ASSERT_EQ(pty.next_line(), "ready");
  pty.type("\x1b" "f");   // Alt+F
  pty.type("a");
  EXPECT_EQ(pty.next_line(), "97 ");
  pty.type("\x1b" "\xc3\xa9" "b");  // Alt+é, then b
  EXPECT_EQ(pty.next_line(), "98 ");
  pty.type("\x1b" "\x1bOA" "c");  // Alt+Up, then c
  EXPECT_EQ(pty.next_line(), "99 ");
  // Esc alone, and Up alone, are keys.
  pty.type("\x1b");
  EXPECT_EQ(pty.next_line(), "27 ");
}

TEST(AltChord, KeysThatStartWithEscAreStillKeys) {
  FrontendOnPty pty(2);
  ASSERT_EQ(pty.next_line(), "ready");
  pty.type("\x1bOA");  // Up
  EXPECT_EQ(pty.next_line(), "0 72 ");
  pty.type("\x1bOP");  // F1
  EXPECT_EQ(pty.next_line(), "0 59 ");
}

}  // namespace
