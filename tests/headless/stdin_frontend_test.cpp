// The headless front end: keys from a pipe or a file (NUL pairs, LF as
// Enter), the end of the key script, NO_COLOR, and the screen dump at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "headless/stdin_frontend.hpp"
#include "support/run_binary.hpp"

namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    close_write();
    ::close(fds[0]);
  }
  void send(const std::string& bytes) const { EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void close_write() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(StdinFrontend, KeysFromAPipe) {
  Pipe keys;
  headless::StdinFrontend fe(keys.fds[0], -1);
  EXPECT_EQ(fe.poll_key(), "");  // nothing written yet: no waiting
  keys.send(std::string("a\0;\nB\r\x1b", 7));
  EXPECT_EQ(fe.poll_key(), "a");
  EXPECT_EQ(fe.poll_key(), std::string("\0;", 2));  // NUL and the scan code: F1
  EXPECT_EQ(fe.poll_key(), "\r");                   // LF is Enter
  EXPECT_EQ(fe.wait_for_key(), "B");                // as typed; Console::wait_key upper-cases
  EXPECT_EQ(fe.poll_key(), "\r");
  EXPECT_EQ(fe.poll_key(), "\x1b");
  EXPECT_EQ(fe.poll_key(), "");  // the writer is still there: nothing waiting
  keys.send("z");
  EXPECT_EQ(fe.poll_key(), "z");
  keys.close_write();
  EXPECT_EQ(fe.poll_key(), "");
  EXPECT_EQ(fe.wait_for_key(), "\x1b");  // an exhausted script ends the program at its next wait
  EXPECT_EQ(fe.wait_for_key(), "\x1b");
  EXPECT_EQ(fe.poll_key(), "");
}

TEST(StdinFrontend, SpecialKeySplitAcrossWrites) {
  Pipe keys;
  headless::StdinFrontend fe(keys.fds[0], -1);
  keys.send(std::string("\0", 1));
  keys.send("H");
  EXPECT_EQ(fe.poll_key(), std::string("\0H", 2));
  keys.send(std::string("\0\0", 2));  // NUL as the scan code stays a two-byte key
  EXPECT_EQ(fe.poll_key(), std::string("\0\0", 2));
}

TEST(StdinFrontend, NulAtTheEndOfTheScript) {
  Pipe keys;
  headless::StdinFrontend fe(keys.fds[0], -1);
  keys.send(std::string("x\0", 2));
  keys.close_write();
  EXPECT_EQ(fe.wait_for_key(), "x");
  EXPECT_EQ(fe.wait_for_key(), "\x1b");
  EXPECT_EQ(fe.poll_key(), "");
}

TEST(StdinFrontend, KeysFromAFile) {
  testing_support::Scratch s;
  s.write("keys", std::string("fN\n\0D", 5));
  const int fd = ::open((s.dir / "keys").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    headless::StdinFrontend fe(fd, -1);
    console::Console con(fe);
    EXPECT_EQ(con.wait_key(), "F");  // a..z come back as capitals
    EXPECT_EQ(con.read_key(), "N");
    EXPECT_EQ(con.read_key(), "\r");
    EXPECT_EQ(con.wait_key(), std::string("\0D", 2));  // F10, not changed by upper-casing
    EXPECT_EQ(con.read_key(), "");
    EXPECT_EQ(con.wait_key(), "\x1b");
  }
  ::close(fd);
}

TEST(StdinFrontend, MonochromeWhenNoColorIsSetAndNotEmpty) {
  const char* before = std::getenv("NO_COLOR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_TRUE(headless::StdinFrontend(0, 1).is_monochrome());
  ::setenv("NO_COLOR", "", 1);
  EXPECT_FALSE(headless::StdinFrontend(0, 1).is_monochrome());
  ::unsetenv("NO_COLOR");
  EXPECT_FALSE(headless::StdinFrontend(0, 1).is_monochrome());
  if (before != nullptr) ::setenv("NO_COLOR", saved.c_str(), 1);
}

TEST(StdinFrontend, NeverInteractiveAndSilent) {
  headless::StdinFrontend fe(0, 1);
  EXPECT_FALSE(fe.is_interactive());
  fe.beep();  // nothing to hear or see
}

TEST(StdinFrontend, CloseWritesExactly25Lines) {
  Pipe out;
  headless::StdinFrontend fe(-1, out.fds[1]);
  console::Screen screen;
  screen.write_text("\xC9\xCD hello   ");
  screen.set_cursor(25, 80);
  screen.write_text("\xDB");
  fe.close(screen);
  out.close_write();
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out.fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  std::string expected = "\xE2\x95\x94\xE2\x95\x90 hello\n" + std::string(23, '\n') + std::string(79, ' ') + "\xE2\x96\x88\n";
  EXPECT_EQ(got, expected);
}

}  // namespace
