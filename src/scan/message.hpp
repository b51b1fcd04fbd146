// The message buffer: 240 line slots reused for every message, and the line
// count n of the current one (2 <= n <= 240). Slot 1 is the start line, slot
// n the end line; slots the current message did not fill are empty.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace scan {

inline constexpr int message_slots = 240;

struct MessageBuffer {
  std::array<std::string, message_slots + 1> slot{};  // slots 1..240; [0] unused
  int n = 0;
  int filled = 0;  // the highest slot any message has written since the last clear
  long long subject_position = 0;

  // Empties the slots of the previous message, keeping their capacity.
  void clear() {
    for (int i = 1; i <= filled; ++i) slot[i].clear();
    filled = 0;
    n = 0;
  }
  std::string& line(int i) { return slot[static_cast<std::size_t>(i)]; }
  const std::string& line(int i) const { return slot[static_cast<std::size_t>(i)]; }
  // The text at the subject-line position: empty beyond the buffer.
  std::string_view subject_line() const {
    if (subject_position < 1 || subject_position > message_slots) return {};
    return slot[static_cast<std::size_t>(subject_position)];
  }
};

// What the search leaves for the report writer.
struct HitState {
  bool hit = false;      // a hit has been recorded for this message
  int hit_line = 0;      // FIRST mode: the line of the hit, 0 when none
  int hit_name = 0;      // FIRST mode: the name's index, from 1
  std::size_t hit_position = 0;  // 1-based position of the accepted occurrence
};

}  // namespace scan
