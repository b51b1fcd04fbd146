#include "scan/framer.hpp"

#include "base/bytes.hpp"

namespace scan {
namespace {

// One pass of the framer over the input: what it reads, whether the input
// has ended under it, and what it tells of the step.
struct Reading {
  Reading(const FramingInput& in, ScanEvents& polls)
      : reader(in.reader), setup(in.setup), current_line(in.current_line), watch(in.watch), events(polls) {}
  datafile::LineReader& reader;
  const datafile::SearchSetup& setup;
  std::string& current_line;
  OverLongWatch* watch;
  ScanEvents& events;
  bool end_of_input = false;
  Framed framed;

  bool poll_esc() {
    ++framed.polls;
    return events.poll_esc();
  }
  // The step ends in `flow`, with the line read last.
  Framed done(Flow flow) {
    framed.flow = flow;
    framed.end_line = reader.lines_read();
    return framed;
  }
};

// Reads a line into `target`; at the end, sets the flag and leaves it as it was.
void read_into(Reading& in, std::string& target) {
  if (!in.reader.read_line(target)) in.end_of_input = true;
}

// Reads lines until one contains the First Line entry, polling after each.
// False on Esc.
bool find_start_line(Reading& in) {
  do {
    read_into(in, in.current_line);
    in.framed.start_line = in.reader.lines_read();
    if (in.poll_esc()) return false;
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

// Reads the next line as line n + 1 of the buffer; at the end, sets the flag,
// adds an empty line and returns false.
bool read_next_line(Reading& in, MessageBuffer& buffer) {
  const bool read = in.reader.append_line(buffer.text);
  if (!read) in.end_of_input = true;
  buffer.end_line();
  return read;
}

// A message is in the buffer.
Framed ready(Reading& in) { return in.done(in.end_of_input ? Flow::last : Flow::go_on); }

Framed read_over_long(Reading& in, MessageBuffer& buffer, bool first_message) {
  in.framed.over_long = true;
  in.events.show_over_long();
  if (in.watch != nullptr) in.watch->buffer_full(buffer, in.framed.start_line);
  // Line 239 becomes the size notice; line 240 keeps the last line read
  // until a further one is read.
  const std::string last(buffer.line(message_slots));
  buffer.drop_last_line();
  buffer.drop_last_line();
  buffer.add_line(size_notice);
  buffer.add_line(last);
  ++in.framed.lines_dropped;
  do {
    if (in.reader.at_end()) {
      in.end_of_input = true;
    } else {
      buffer.drop_last_line();
      ++in.framed.lines_dropped;
      if (read_next_line(in, buffer) && in.watch != nullptr) {
        in.watch->line_past_limit(buffer.line(message_slots), in.reader.lines_read());
      }
    }
    if (in.poll_esc()) return in.done(Flow::esc);
  } while (!is_end_line(in, buffer.line(message_slots)) && !in.end_of_input);
  if (in.end_of_input && first_message) return in.done(Flow::error_box);
  return ready(in);
}

}  // namespace

Framed learn_subject_position(FramingInput input, MessageBuffer& buffer, ScanEvents& events) {
  Reading in(input, events);
  if (!find_start_line(in)) return in.done(Flow::esc);
  long long count = 1;
  do {
    read_into(in, in.current_line);
    ++count;
  } while (!base::contains(in.current_line, in.setup.subject) && !in.reader.at_end());
  buffer.subject_position = count;
  in.reader.rewind();
  return in.done(Flow::go_on);
}

Framed frame_next_message(FramingInput input, MessageBuffer& buffer, ScanEvents& events, bool first_message) {
  Reading in(input, events);
  if (!find_start_line(in)) return in.done(Flow::esc);
  if (in.end_of_input) return in.done(Flow::end);
  take_start_line(in.current_line, buffer);
  for (;;) {
    if (buffer.n == message_slots) return read_over_long(in, buffer, first_message);
    (void)read_next_line(in, buffer);
    if (is_end_line(in, buffer.line(buffer.n)) || in.end_of_input) return ready(in);
  }
}

}  // namespace scan
