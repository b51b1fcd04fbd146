// The terminating signal that has arrived: its number, 0 while none has
// (SIGPIPE once standard output's reader has gone). The handler stores it
// (and, when the program is in the background, lets go of the terminal); the
// program looks at it where it reads keys and file blocks, and unwinds from
// there. It is one of the two states that the whole process shares, besides
// constant tables: the other is the listings a batch keeps (files.hpp).
#pragma once

#include <csignal>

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
}  // namespace base
