// Message framing. A message begins at a line that contains the First Line
// entry (less one leading LF) and ends at the first later line that begins
// with the Last Line entry, or at the end of the input. A message keeps at
// most 240 lines: past that, line 239 becomes the size notice and line 240
// takes every further line until the end line comes. The keyboard is polled
// after every line read while a start line is sought and after every line
// read past the limit; Esc there finishes the run at once.
//
// Framing takes a message in place where it can: while the reader's block
// holds plain lines (datafile::LineReader::plain_line_end), a start line is
// sought among them without copying one, and a message whose lines from its
// start line to its end line are all plain, at most 240 of them, is copied
// into the buffer in one piece, as read (message.hpp). Every other message,
// and every line that is not plain, goes the way of the rules above, line by
// line from where the lines in place stopped: the same lines, polls, line
// numbers and share read come of both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/events.hpp"
#include "scan/message.hpp"

namespace scan {

inline constexpr std::string_view size_notice = "*** MESSAGE SIZE EXCEEDED...NO FURTHER LINES ACCEPTED! ***";
inline constexpr std::string_view bad_last_line_message = "Probable bad <Last Line> entry in .DAT file.";

// For a caller that looks at the lines an over-long message loses (the
// check); the run has none.
class OverLongWatch {
 public:
  virtual ~OverLongWatch() = default;
  // The buffer holds 240 lines as read, none an end line, before line 239
  // becomes the size notice; `start_line` is the reader's number of line 1.
  virtual void buffer_full(const MessageBuffer& buffer, std::uint64_t start_line) = 0;
  // A line read past the limit into line 240, with the reader's number.
  virtual void line_past_limit(std::string_view line, std::uint64_t number) = 0;
};

struct FramingInput {
  datafile::LineReader& reader;
  const datafile::SearchSetup& setup;
  std::string& current_line;  // the line last read while a start line is sought
  OverLongWatch* watch = nullptr;
  // False: every line goes the way of the rules, one by one, and every
  // message is held as the buffer's lines (the check's way, and the tests').
  bool in_place = true;
};

// What one step of framing did, beside the lines it left in the buffer.
// Line numbers are the reader's (from 1).
struct Framed {
  Flow flow = Flow::go_on;
  // The start line of the message (of the first message, in the learning
  // pass): the line read at the last poll while a start line was sought.
  std::uint64_t start_line = 0;
  // Where the start line begins in the input (datafile::LineReader::
  // next_line_offset before it was read).
  std::uint64_t start_offset = 0;
  // The line read last: the end line, or the input's last line.
  std::uint64_t end_line = 0;
  bool over_long = false;
  std::uint64_t lines_dropped = 0;  // lines of the file that the message lost past the limit
  std::uint64_t polls = 0;          // the keyboard polls made
};

// The learning pass: finds the first start line, learns the subject-line
// position and rewinds the file. `go_on`, or `esc`.
Framed learn_subject_position(FramingInput in, MessageBuffer& buffer, ScanEvents& events);

// Reads the next message into the buffer: `go_on` when one is ready, `last`
// when one is ready and the input ends with it, `end` when no further message
// starts, `esc` on Esc, `error_box` when the first message (`first_message`)
// runs past the buffer to the end of the input.
Framed frame_next_message(FramingInput in, MessageBuffer& buffer, ScanEvents& events, bool first_message);

}  // namespace scan
