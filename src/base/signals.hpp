// The one static of the program: the number of the terminating signal that
// has arrived (0 while none has; SIGPIPE once standard output's reader has
// gone). The handler stores it (and, when the program
// is in the background, lets go of the terminal); the program looks at it
// where it reads keys and file blocks, and unwinds from there.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace base {

// The signals that end the program: interrupt, hang-up, terminate, quit.
// A handler is installed only for those not ignored when the program starts;
// a broken pipe's signal is caught and does nothing (the write fails).
sigset_t terminating_signals();
void install_signal_handlers();
// The number of the terminating signal that has arrived, 0 while none has.
int pending_signal();
// Stops the program as signal `number` would have, unless a signal came
// first: the reader of standard output has gone (SIGPIPE).
void stop_as_if_signalled(int number);
// Throws Interrupted when a terminating signal has arrived.
void check_signal();
// Breaks off the system call that `thread` waits in (a read of a pipe), which
// then fails with EINTR, by a signal that does nothing else (a broken pipe's):
// a helper thread blocks the terminating signals, so no other wakes it. A
// call it is about to make is not broken off: whoever waits for the thread
// calls this again until it has ended.
void break_off_blocking_call(std::thread& thread);

// Runs `work` on a thread of its own, which leaves the terminating signals to
// this one, and waits for it, looking for a signal every 20 ms: long work of
// a library (preparing a very long name list) does not hold up the end of
// the run. Throws Interrupted when a signal comes first; the work then runs
// out unseen, so it must own everything it touches. What `work` throws is
// thrown here. When no thread can start, `work` runs on this one, and a
// signal that comes meanwhile is seen once it is done.
void run_watching_signals(std::function<void()> work);

}  // namespace base
