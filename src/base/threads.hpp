// Threads of the program's own. Every helper thread leaves the terminating
// signals to the main thread, which sees them at a key read, a block read or
// a wait and unwinds from there. The jobs of a batch run are the one kind of
// thread that takes them (see run/batch.cpp).
#pragma once

#include <functional>
#include <thread>

namespace base {

// Starts `body` on a thread that blocks the terminating signals, named
// `name` when given (at most 15 bytes). A thread that the system does not let
// start comes back not joinable, for the caller to do without it.
std::thread start_quiet_thread(std::function<void()> body, const char* name = nullptr);

// The processors this process may run on (its affinity mask), at least 1.
int available_processors();

}  // namespace base
