#include "base/signals.hpp"

#include <csignal>

#include "base/failure.hpp"

namespace base {
namespace {
volatile std::sig_atomic_t caught = 0;

extern "C" void on_signal(int number) { caught = number; }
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
