// Threads of the program's own. A quiet thread leaves the terminating
// signals to the main thread, which sees them at a key read, a block read or
// a wait and unwinds from there; a thread that waits in a read is woken by
// break_off_blocking_call. The batch's job threads are the one kind of thread
// that is not quiet: the main thread passes a signal on to each of them, so
// that a read that blocks ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace base {

// Starts `body` on a thread that blocks the terminating signals, named
// `name` when given (at most 15 bytes). A thread that the system does not let
// start comes back not joinable, for the caller to do without it.
std::thread start_quiet_thread(std::function<void()> body, const char* name = nullptr);

// The processors this process may run on (its affinity mask), at least 1.
int available_processors();

// Breaks off the system call that `thread` waits in (a read of a pipe), which
// then fails with EINTR, by a signal that does nothing else (a broken pipe's):
// a helper thread blocks the terminating signals, so no other wakes it. A
// call it is about to make is not broken off: whoever waits for the thread
// calls this again until it has ended.
void break_off_blocking_call(std::thread& thread);

namespace detail {
void run_watching_signals(std::function<void()> work);
}  // namespace detail

// Runs `work` on a thread of its own, which leaves the terminating signals to
// this one, and waits for it, looking for a signal every 20 ms: long work of
// a library (preparing a very long name list) does not hold up the end of
// the run. Returns what `work` returns. Throws Interrupted when a signal
// comes first; the work then runs out unseen, so it must own everything it
// touches (its value too is kept where the work can reach it). What `work`
// throws is thrown here. When no thread can start, `work` runs on this one,
// and a signal that comes meanwhile is seen once it is done.
template <class Work>
auto run_watching_signals(Work work) -> decltype(work()) {
  using Value = decltype(work());
  if constexpr (std::is_void_v<Value>) {
    detail::run_watching_signals(std::move(work));
  } else {
    auto value = std::make_shared<std::optional<Value>>();
    detail::run_watching_signals([value, work = std::move(work)]() mutable { value->emplace(work()); });
    return std::move(**value);
  }
}

}  // namespace base
