// Message framing. A message begins at a line that contains the First Line
// entry (less one leading LF) and ends at the first later line that begins
// with the Last Line entry, or at the end of the input. A message keeps at
// most 240 lines: past that, line 239 becomes the size notice and line 240
// takes every further line until the end line comes. The keyboard is polled
// after every line read while a start line is sought and after every line
// read past the limit; Esc there finishes the run at once.
#pragma once

#include <string>
#include <string_view>

#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/events.hpp"
#include "scan/message.hpp"

namespace scan {

inline constexpr std::string_view size_notice = "*** MESSAGE SIZE EXCEEDED...NO FURTHER LINES ACCEPTED! ***";
inline constexpr std::string_view bad_last_line_message = "Probable bad <Last Line> entry in .DAT file.";

struct FramingInput {
  datafile::LineReader& reader;
  const datafile::SearchSetup& setup;
  std::string& current_line;  // the line last read while a start line is sought
};

// The learning pass: finds the first start line, learns the subject-line
// position and rewinds the file. `go_on`, or `esc`.
Flow learn_subject_position(FramingInput in, MessageBuffer& buffer, ScanEvents& events);

// Reads the next message into the buffer: `go_on` when one is ready, `last`
// when one is ready and the input ends with it, `end` when no further message
// starts, `esc` on Esc, `error_box` when the first message (`first_message`)
// runs past the buffer to the end of the input.
Flow frame_next_message(FramingInput in, MessageBuffer& buffer, ScanEvents& events, bool first_message);

}  // namespace scan
