#include "scan/framer.hpp"

#include "base/bytes.hpp"

namespace scan {
namespace {

// One pass of the framer over the input: what it reads and whether the input
// has ended under it.
struct Reading {
  explicit Reading(const FramingInput& in) : reader(in.reader), setup(in.setup), current_line(in.current_line) {}
  datafile::LineReader& reader;
  const datafile::SearchSetup& setup;
  std::string& current_line;
  bool end_of_input = false;
};

// Reads a line into `target`; at the end, sets the flag and leaves it as it was.
void read_into(Reading& in, std::string& target) {
  if (!in.reader.read_line(target)) in.end_of_input = true;
}

// Reads lines until one contains the First Line entry, polling after each.
// False on Esc.
bool find_start_line(Reading& in, ScanEvents& events) {
  do {
    read_into(in, in.current_line);
    if (events.poll_esc()) return false;
  } while (!base::contains(in.current_line, in.setup.first_line) && !in.end_of_input);
  return true;
}

void take_start_line(const std::string& current, MessageBuffer& buffer) {
  buffer.clear();
  std::string_view first = current;
  if (!first.empty() && first[0] == '\n') first.remove_prefix(1);
  buffer.add_line(first);
}

bool is_end_line(const Reading& in, std::string_view line) {
  return base::begins_with(line, in.setup.last_line);
}

// Reads the next line as line n + 1 of the buffer; at the end, sets the flag
// and adds an empty line.
void read_next_line(Reading& in, MessageBuffer& buffer) {
  if (!in.reader.append_line(buffer.text)) in.end_of_input = true;
  buffer.end_line();
}

// A message is in the buffer.
Flow ready(const Reading& in) { return in.end_of_input ? Flow::last : Flow::go_on; }

Flow read_over_long(Reading& in, MessageBuffer& buffer, ScanEvents& events, bool first_message) {
  events.show_over_long();
  // Line 239 becomes the size notice; line 240 keeps the last line read
  // until a further one is read.
  const std::string last(buffer.line(message_slots));
  buffer.drop_last_line();
  buffer.drop_last_line();
  buffer.add_line(size_notice);
  buffer.add_line(last);
  do {
    if (in.reader.at_end()) {
      in.end_of_input = true;
    } else {
      buffer.drop_last_line();
      read_next_line(in, buffer);
    }
    if (events.poll_esc()) return Flow::esc;
  } while (!is_end_line(in, buffer.line(message_slots)) && !in.end_of_input);
  if (in.end_of_input && first_message) return Flow::error_box;
  return ready(in);
}

}  // namespace

Flow learn_subject_position(FramingInput input, MessageBuffer& buffer, ScanEvents& events) {
  Reading in(input);
  if (!find_start_line(in, events)) return Flow::esc;
  long long count = 1;
  do {
    read_into(in, in.current_line);
    ++count;
  } while (!base::contains(in.current_line, in.setup.subject) && !in.reader.at_end());
  buffer.subject_position = count;
  in.reader.rewind();
  return Flow::go_on;
}

Flow frame_next_message(FramingInput input, MessageBuffer& buffer, ScanEvents& events, bool first_message) {
  Reading in(input);
  if (!find_start_line(in, events)) return Flow::esc;
  if (in.end_of_input) return Flow::end;
  take_start_line(in.current_line, buffer);
  for (;;) {
    if (buffer.n == message_slots) return read_over_long(in, buffer, events, first_message);
    read_next_line(in, buffer);
    if (is_end_line(in, buffer.line(buffer.n)) || in.end_of_input) return ready(in);
  }
}

}  // namespace scan
