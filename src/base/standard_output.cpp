/*
 * Output goes straight to descriptors, and the first failure on standard output is kept in one
 * atomic. finish_standard_output adds what stdio met and turns the kept error into the exit
 * status, so it belongs after the last write.
 */
#include "base/standard_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/signals.hpp"

namespace base {
namespace {
// Written by the thread that writes standard output, read at the end.
std::atomic<int> output_error{0};
}  // namespace

void keep_standard_descriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int nowhere = ::open("/dev/null", O_RDONLY);
    if (nowhere < 0) continue;
    // open takes the lowest free number, which is usually `fd` itself; dup2 is needed only when a
    // lower one was free.
    if (nowhere != fd) {
      ::dup2(nowhere, fd);
      ::close(nowhere);
    }
  }
}

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    // A signal caught before any byte went out is no failure: the same rest is tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    // Nothing was taken off `text`, so going on could loop for ever.
    if (put == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

void write_standard_output(std::string_view text) {
  if (const int error = write_all(STDOUT_FILENO, text); error != 0) note_standard_output_error(error);
}

void write_out(int fd, std::string_view text) {
  if (fd == STDOUT_FILENO) {
    write_standard_output(text);
  } else {
    (void)write_all(fd, text);
  }
}

void note_standard_output_error(int error) {
  int none = 0;
  // Only 0 is replaced: EPIPE after ENOSPC leaves ENOSPC kept, yet still asks for the stop below.
  output_error.compare_exchange_strong(none, error);
  if (error == EPIPE) stop_as_if_signalled(SIGPIPE);
}

int finish_standard_output(int status) {
  if (std::fflush(stdout) != 0) {
    note_standard_output_error(errno);
  } else if (std::ferror(stdout)) {
    // An earlier stdio write failed though this flush did not; its errno is long gone, so EIO
    // stands in.
    note_standard_output_error(EIO);
  }
  if (status >= 128) return status;
  const int error = output_error.load();
  if (error == 0) return status;
  if (error == EPIPE) return 128 + SIGPIPE;
  (void)write_all(STDERR_FILENO, "wordsnip: write error: " + std::string(std::strerror(error)) + "\n");
  return 2;
}

}  // namespace base
