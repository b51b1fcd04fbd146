#include "headless/stdin_frontend.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "base/signals.hpp"
#include "base/standard_output.hpp"
#include "console/text_dump.hpp"

namespace headless {

StdinFrontend::StdinFrontend(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), monochrome_(console::no_color_requested()) {
  // A file or a pipe holds exactly the bytes written to it: every poll looks.
  struct stat st {};
  exact_polls_ = ::fstat(input_fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool StdinFrontend::fill(bool wait) {
  if (next_ < pending_.size()) return true;
  if (input_ended_) return false;
  if (!wait && !exact_polls_) {
    // The scan polls after every message; with a terminal or another device
    // that has nothing to give, asking the system each time costs more than
    // the search. A key that arrives is still seen within a millisecond.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    if (ns - last_poll_ns_ < 1000000) return false;
    last_poll_ns_ = ns;
  }
  pending_.clear();
  next_ = 0;
  for (;;) {
    // A wait wakes up now and then to look for a signal that arrived just
    // before it began.
    pollfd p{input_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait ? 100 : 0);
    if ((ready < 0 && errno == EINTR) || (ready == 0 && wait)) {
      base::check_signal();
      continue;
    }
    if (ready == 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(input_fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      base::check_signal();
      continue;
    }
    if (got <= 0) {
      input_ended_ = true;
      return false;
    }
    pending_.assign(chunk, static_cast<std::size_t>(got));
    last_poll_ns_ = 0;  // more keys may follow at once: the next poll looks
    return true;
  }
}

std::string StdinFrontend::take_key() {
  const char byte = pending_[next_++];
  if (byte == '\n') return std::string(1, '\r');
  if (byte != '\0') return std::string(1, byte);
  // A special key: NUL and the scan code after it.
  if (!fill(true)) return {};
  std::string key(1, '\0');
  key += pending_[next_++];
  return key;
}

std::string StdinFrontend::poll_key() {
  if (!fill(false)) return {};
  return take_key();
}

std::string StdinFrontend::wait_for_key() {
  for (;;) {
    if (!fill(true)) return std::string(1, '\x1b');  // a key script that runs out ends the program
    std::string key = take_key();
    if (!key.empty()) return key;
  }
}

void StdinFrontend::close(const console::Screen& screen) {
  // The run is over by now: a failure to write changes nothing of it, and
  // is told when the program ends.
  const int error = base::write_all(output_fd_, console::text_dump(screen));
  if (error != 0 && output_fd_ == STDOUT_FILENO) base::note_standard_output_error(error);
}

}  // namespace headless
