// The message buffer: up to 240 lines, and the line count n of the current
// message (2 <= n <= 240). Line 1 is the start line, line n the end line;
// lines beyond n are empty. The lines stand one after another in one text,
// each followed by one blank, so that lines 1..n-1 as they stand are the
// search text of the message, and each line is copied once, from the reader
// into the buffer. A message taken whole from the reader's block (framer.hpp)
// stands as it was read instead: each line followed by its CR LF, and the
// message copied in one piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scan {

inline constexpr int message_slots = 240;

// A message that stands elsewhere (framed ahead into a job), read as the
// buffer is: `starts[i - 1]` is where line i begins in `text`, and
// `starts[n]` is the size of the text. Each line is followed by `gap` bytes:
// the one blank of the buffer's lines, or the CR LF of lines as read.
struct MessageView {
  const char* text = nullptr;
  const std::uint32_t* starts = nullptr;
  int n = 0;
  long long subject_position = 0;
  int gap = 1;

  std::size_t size() const { return n < 1 ? 0 : starts[n]; }
  std::string_view line(int i) const {
    if (i < 1 || i > n) return {};
    const auto at = static_cast<std::size_t>(i);
    return {text + starts[at - 1], starts[at] - starts[at - 1] - static_cast<std::size_t>(gap)};
  }
  // The lines stand as they were read, each followed by its CR LF.
  bool as_read() const { return gap == 2; }
  // Lines 1..n-1, each followed by its gap.
  std::string_view search_text() const { return n < 1 ? std::string_view{} : std::string_view{text, starts[n - 1]}; }
  // The size of lines 1..n-1 joined, each followed by one blank.
  std::size_t joined_size() const {
    return n < 1 ? 0 : starts[n - 1] - static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(gap - 1);
  }
  // Where lines 1..n-1 begin in the search text, and its size.
  std::span<const std::uint32_t> line_starts() const {
    if (n < 1) return {};
    return {starts, static_cast<std::size_t>(n)};
  }
  std::string_view subject_line() const {
    if (subject_position < 1 || subject_position > message_slots) return {};
    return line(static_cast<int>(subject_position));
  }
};

struct MessageBuffer {
  std::string text;  // lines 1..n, each followed by one blank
  // Line i (from 1) is text[start[i - 1], start[i] - 1), and start[n] is the
  // size of the text: the view's convention.
  std::array<std::uint32_t, message_slots + 1> start{};
  int n = 0;
  long long subject_position = 0;
  // Where line 1 begins in `text`: 0, but in the framing thread of the scan
  // on several threads, which keeps the messages of a job one after
  // another. The search text, the line starts and the view read a buffer
  // whose origin is 0.
  std::size_t origin = 0;
  // 1: each line followed by one blank; 2: the message as read, each line
  // followed by its CR LF (taken whole from the reader's block).
  int gap = 1;

  // Empties the buffer for the next message, keeping the text's capacity.
  void clear() {
    text.resize(origin);
    n = 0;
    gap = 1;
    start[0] = static_cast<std::uint32_t>(origin);
  }
  std::string_view line(int i) const { return view().line(i); }
  // Ends line n + 1, whose bytes the caller has appended to `text`.
  void end_line() {
    text += ' ';
    ++n;
    start[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(text.size());
  }
  void add_line(std::string_view bytes) {
    text.append(bytes);
    end_line();
  }
  // Drops line n, so that the next line added takes its place.
  void drop_last_line() {
    --n;
    text.resize(start[static_cast<std::size_t>(n)]);
  }
  // Lines 1..n-1, each followed by one blank.
  std::string_view search_text() const { return view().search_text(); }
  // Where lines 1..n-1 begin in the search text, and its size.
  std::span<const std::uint32_t> line_starts() const { return view().line_starts(); }
  // The text at the subject-line position: empty beyond the message.
  std::string_view subject_line() const { return view().subject_line(); }
  MessageView view() const { return {text.data(), start.data(), n, subject_position, gap}; }
  operator MessageView() const { return view(); }  // NOLINT: a buffer is read as any message is
};

}  // namespace scan
