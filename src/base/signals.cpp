#include "base/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/failure.hpp"

namespace base {
namespace {
volatile std::sig_atomic_t caught = 0;

// A run stopped with Ctrl-Z and then killed (kill %1) goes on in the
// background, where any use of the terminal would stop it again. The terminal
// was restored when the run stopped; from here on the program leaves it
// alone: what would have gone to it goes nowhere, and the run ends at once.
void let_go_of_the_terminal_in_the_background() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    const pid_t owner = ::tcgetpgrp(fd);
    if (owner <= 0 || owner == ::getpgrp()) continue;
    const int nowhere = ::open("/dev/null", O_RDWR);
    if (nowhere < 0) continue;
    ::dup2(nowhere, fd);
    ::close(nowhere);
  }
}

extern "C" void on_signal(int number) {
  const int saved_errno = errno;
  caught = number;
  let_go_of_the_terminal_in_the_background();
  errno = saved_errno;
}
}  // namespace

constexpr int terminating[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT};

sigset_t terminating_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : terminating) sigaddset(&set, number);
  return set;
}

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  for (const int number : terminating) {
    // A signal ignored at start stays ignored: under nohup, hang-up; in a
    // background job of a shell without job control, interrupt and quit.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

void check_signal() {
  if (caught != 0) {
    throw Interrupted{caught};
  }
}

}  // namespace base
