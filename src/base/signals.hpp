// The one static of the program: the number of the terminating signal that
// has arrived (0 while none has). The handler stores it (and, when the program
// is in the background, lets go of the terminal); the program looks at it
// where it reads keys and file blocks, and unwinds from there.
#pragma once

#include <csignal>

namespace base {

// The signals that end the program: interrupt, hang-up, terminate, quit.
// A handler is installed only for those not ignored when the program starts.
sigset_t terminating_signals();
void install_signal_handlers();
// Throws Interrupted when a terminating signal has arrived.
void check_signal();

}  // namespace base
