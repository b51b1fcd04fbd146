// Standard output and what became of it. The texts for scripts (usage,
// summaries, check reports, the headless screen) go there; when a write
// fails, the program goes on with its work, keeps the first error, and ends
// with it: "wordsnip: write error: TEXT" on standard error and exit status 2.
// A reader that has gone (a pipe closed at its other end) is no error to
// tell: it stops the program as a SIGPIPE would, quietly, with 128 + 13.
#pragma once

#include <string_view>

namespace base {

// Puts /dev/null on those of descriptors 0, 1 and 2 that are closed, so that
// no file the program opens takes their place; on 1 and 2 read-only, so that
// a write there still fails as on a closed descriptor.
void keep_standard_descriptors();

// Writes all of `text` to `fd`; 0, else the error that stopped it.
int write_all(int fd, std::string_view text);

// Writes all of `text` to standard output; a failure is kept (see above).
void write_standard_output(std::string_view text);
// Writes all of `text` to the descriptor: on standard output a failure is
// kept as above, on standard error it is let go.
void write_out(int fd, std::string_view text);
// Keeps `error` met writing to standard output, unless one came before.
// EPIPE also stops the program as a terminating signal does (SIGPIPE).
void note_standard_output_error(int error);

// At the end: flushes the stdio stream of standard output and returns the
// status the program ends with. A signal's status stands; else a lost
// output gives 2, told on standard error, and a reader gone gives 128 + 13.
int finish_standard_output(int status);

}  // namespace base
