#include "base/signals.hpp"

#include <fcntl.h>
#include <unistd.h>


#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <system_error>

#include "base/failure.hpp"

namespace base {
namespace {
// Lock-free, so the handler may store it; atomic, since the runs of a batch
// read it on threads of their own.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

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

// A write to a pipe without a reader fails with EPIPE, which the writer
// handles; the signal that comes with it does nothing. It is caught, not
// ignored, so that it can wake a thread from a blocked read (a batch whose
// reader has gone ends its runs with it).
extern "C" void on_broken_pipe(int) {}

extern "C" void on_signal(int number) {
  const int saved_errno = errno;
  caught.store(number, std::memory_order_relaxed);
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
  struct sigaction pipe_action {};
  pipe_action.sa_handler = on_broken_pipe;
  sigemptyset(&pipe_action.sa_mask);
  pipe_action.sa_flags = 0;
  sigaction(SIGPIPE, &pipe_action, nullptr);
}

int pending_signal() { return caught.load(std::memory_order_relaxed); }

void stop_as_if_signalled(int number) {
  int none = 0;
  caught.compare_exchange_strong(none, number, std::memory_order_relaxed);
}

void check_signal() {
  if (const int number = pending_signal(); number != 0) throw Interrupted{number};
}

}  // namespace base
