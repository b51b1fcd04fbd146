#include "base/threads.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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

void break_off_blocking_call(std::thread& thread) {
  if (thread.joinable()) ::pthread_kill(thread.native_handle(), SIGPIPE);
}

namespace detail {

void run_watching_signals(std::function<void()> work) {
  struct Shared {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::exception_ptr failure;
  };
  const auto shared = std::make_shared<Shared>();
  shared->work = std::move(work);
  std::thread thread = start_quiet_thread([shared] {
    std::exception_ptr failure;
    try {
      shared->work();
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(shared->mutex);
    shared->failure = failure;
    shared->done = true;
    shared->done_changed.notify_all();
  });
  if (!thread.joinable()) {
    shared->work();
    check_signal();
    return;
  }
  std::unique_lock lock(shared->mutex);
  while (!shared->done_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return shared->done; })) {
    if (pending_signal() != 0) {
      lock.unlock();
      thread.detach();
      check_signal();
    }
  }
  lock.unlock();
  thread.join();
  if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace detail

}  // namespace base
