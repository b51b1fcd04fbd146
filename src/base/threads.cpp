/*
 * Starts helper threads that never take the terminating signals, and counts the usable processors.
 */
#include "base/threads.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <system_error>

#include "base/signals.hpp"

namespace base {

std::thread start_quiet_thread(std::function<void()> body, const char* name) {
  const sigset_t handled = terminating_signals();
  sigset_t before;
  // A new thread inherits its creator's mask, so blocking comes before the start and leaves no
  // moment when the thread could take a signal.
  pthread_sigmask(SIG_BLOCK, &handled, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
  } catch (...) {
    // Without this the calling thread would keep the signals blocked after the throw.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (thread.joinable() && name != nullptr) pthread_setname_np(thread.native_handle(), name);
  return thread;
}

int available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace base
