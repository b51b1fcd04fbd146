#include "scan/framer.hpp"

#include "base/bytes.hpp"

namespace scan {
namespace {

// One pass of the framer over the input: what it reads, whether the input
// has ended under it, and what it tells of the step.
struct Reading {
  Reading(const FramingInput& in, ScanEvents& polls)
      : reader(in.reader),
        setup(in.setup),
        current_line(in.current_line),
        watch(in.watch),
        events(polls),
        in_place(in.in_place) {}
  datafile::LineReader& reader;
  const datafile::SearchSetup& setup;
  std::string& current_line;
  OverLongWatch* watch;
  ScanEvents& events;
  bool in_place;
  bool end_of_input = false;
  // The start line found stands in the reader's block at [start_at,
  // start_end), its CR LF behind it, and the reader right behind that.
  bool start_in_block = false;
  std::size_t start_at = 0;
  std::size_t start_end = 0;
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

// Takes the next line where it stands when it is plain: `line` is then in
// the block, and the reader right behind its CR LF. False, with nothing
// taken, when it is not.
bool take_in_place(Reading& in, std::string_view& line, std::size_t& at) {
  const datafile::LineReader::Block block = in.reader.block();
  const std::size_t stop = in.reader.plain_line_end(block, block.pos, block.next);
  if (stop == datafile::LineReader::no_plain_end) return false;
  at = block.pos;
  line = {block.bytes + block.pos, stop - block.pos};
  in.reader.pass_plain_lines(stop + 2, block.next + 1);
  return true;
}

// Reads lines until one contains the First Line entry, polling after each.
// False on Esc. A line taken in place is copied into the current line only
// where it could be looked at there: before a read by the rules (which
// leaves the current line as it was when nothing is left), before a poll
// that may read the next block (the reader is at the block's end), and at
// the end of the step.
bool find_start_line(Reading& in) {
  in.start_in_block = false;
  std::string_view pending;  // the line read last, in the block, when not yet copied
  const auto settle = [&] {
    if (pending.data() != nullptr) in.current_line.assign(pending);
    pending = {};
  };
  for (;;) {
    std::string_view line;
    std::size_t at = 0;
    bool found = false;
    const std::uint64_t offset = in.reader.next_line_offset();
    if (in.in_place && take_in_place(in, line, at)) {
      pending = line;
      found = base::contains(line, in.setup.first_line);
      const datafile::LineReader::Block block = in.reader.block();
      if (block.pos == block.fill) settle();
    } else {
      settle();
      read_into(in, in.current_line);
      found = base::contains(in.current_line, in.setup.first_line);
    }
    in.framed.start_line = in.reader.lines_read();
    in.framed.start_offset = offset;
    if (in.poll_esc()) {
      settle();
      return false;
    }
    if (found || in.end_of_input) {
      // A line not yet copied still stands in the block.
      if (found && pending.data() != nullptr) {
        in.start_in_block = true;
        in.start_at = at;
        in.start_end = at + pending.size();
      }
      settle();
      return true;
    }
  }
}

// Takes the message whose start line stands in the block (the reader right
// behind it) in one piece, when its lines up to its end line are plain and
// at most 240: the reader is then right behind its end line. False, with
// nothing read, when they are not.
bool take_message_in_place(Reading& in, MessageBuffer& buffer) {
  const datafile::LineReader::Block block = in.reader.block();
  const std::size_t at = in.start_at;
  if (in.start_end > at && block.bytes[at] == '\n') return false;  // the start line loses its LF
  const std::size_t origin = buffer.origin;
  const auto place = [&](std::size_t offset) { return static_cast<std::uint32_t>(origin + offset - at); };
  buffer.start[0] = place(at);
  buffer.start[1] = place(block.pos);
  std::size_t pos = block.pos;
  std::size_t next = block.next;
  const std::string_view last = in.setup.last_line;
  int n = 1;
  for (;;) {
    if (n == message_slots) return false;
    const std::size_t stop = in.reader.plain_line_end(block, pos, next);
    if (stop == datafile::LineReader::no_plain_end) return false;
    const std::string_view line(block.bytes + pos, stop - pos);
    pos = stop + 2;
    ++next;
    ++n;
    buffer.start[static_cast<std::size_t>(n)] = place(pos);
    // Most lines differ from the Last Line entry in their first byte.
    if ((last.empty() || (!line.empty() && line[0] == last[0])) && base::begins_with(line, last)) break;
  }
  buffer.text.resize(origin);
  buffer.text.append(block.bytes + at, pos - at);
  buffer.n = n;
  buffer.gap = 2;
  in.reader.pass_plain_lines(pos, next);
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
  if (in.start_in_block && take_message_in_place(in, buffer)) return ready(in);
  take_start_line(in.current_line, buffer);
  for (;;) {
    if (buffer.n == message_slots) return read_over_long(in, buffer, first_message);
    (void)read_next_line(in, buffer);
    if (is_end_line(in, buffer.line(buffer.n)) || in.end_of_input) return ready(in);
  }
}

}  // namespace scan
