// The framing log: what a framing thread notes for the committing thread,
// in place of the screen and the keyboard. Every poll framing makes is
// counted into the entry under way, split where the polls begin to count
// past line 240 and where the reader came to its end; the over-long flag is
// noted, and each step closes with what came of it: a message, the end, the
// error box, a failure, or only polls when the step goes on in the next
// entry. Replayed in order, the entries make the same polls, in the same
// places, as the one-by-one pass (commit_replay.hpp). A segment's reader
// that has nothing left polls no more: the whole pass makes that poll in the
// next segment. The framing thread writes the log through its logger
// (framing_logger.hpp); a job carries it (job_pool.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "scan/framer.hpp"

namespace scan {

// Polls that framing made in a row, and how many of the first of them came
// while the reader still had something to read (it stays at its end once
// there).
struct PollRun {
  std::uint64_t count = 0;
  std::uint64_t before_end = 0;
  // At the last of them the reader could not tell whether it was at its
  // end: the read to find out failed.
  bool last_unknown = false;
};

// One step of the scan as framing saw it: polls while a start line was
// sought, maybe the over-long flag and the polls past line 240, then what
// came of it.
struct LogEntry {
  enum class Kind : std::uint8_t {
    polls,      // polls alone; the step goes on in the next entry
    message,    // a message is ready
    end,        // no further message starts
    error_box,  // the first message ran past the buffer to the end
    failure,    // framing failed (the job holds the failure)
  };
  Kind kind = Kind::polls;
  bool over_long = false;
  // A message that ran past the buffer to the end, the first of its
  // segment: the error box when no message came before it.
  bool error_box_if_first = false;
  bool last = false;    // the input ended within this message
  bool at_end = false;  // the reader was at its end once framing was done
  // Framing could not tell whether the reader was at its end after the
  // message: the read to find out failed.
  bool end_unknown = false;
  // The failure of that read, where the reader could not tell. The
  // one-by-one pass meets it where an Esc makes it ask; and reading on, so
  // does framing.
  std::exception_ptr end_failure;
  // What framing told of the message, line numbers counted in its stretch.
  Framed framed;
  int n = 0;
  int gap = 1;  // the message's lines as the buffer's, or as read (message.hpp)
  int percent = -1;
  PollRun seek;
  PollRun past_limit;
  std::size_t text_begin = 0;
  std::size_t starts_begin = 0;
};

}  // namespace scan
