// The one static of the program: the number of the terminating signal that
// has arrived (0 while none has). The handler only stores it; the program
// looks at it where it reads keys and file blocks, and unwinds from there.
#pragma once

namespace base {

void install_signal_handlers();
int pending_signal();
// Throws Interrupted when a terminating signal has arrived.
void check_signal();

}  // namespace base
