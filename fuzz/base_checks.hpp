// The checks the message base fuzz targets share: the rendered text keeps
// the layout's invariant (input/bases.hpp) whatever the bytes read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "input/bases.hpp"

namespace fuzz_bases {

[[noreturn]] inline void fail(const char* why) {
  std::fprintf(stderr, "check failed: %s\n", why);
  std::abort();
}

inline void check_layout(const input::BaseText& read) {
  std::string_view text = read.text;
  if (!text.empty() && !text.ends_with("\r\n")) fail("the text does not end with a line end");
  std::uint64_t messages = 0;
  std::size_t line_of_message = 0;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    if (line.find_first_of(std::string_view("\r\n\0\x1a", 4)) != std::string_view::npos) {
      fail("a line holds a byte that the line rules act on");
    }
    ++line_of_message;
    if (line_of_message == 1 && !line.starts_with(input::base_first_line)) fail("a message does not begin with From");
    if (line_of_message == 3 && !line.starts_with(input::base_subject)) fail("the Subject line is not third");
    if (line.starts_with(input::base_last_line)) {
      if (line != input::base_end_line || line_of_message < 8) fail("a body line begins with the end line's byte");
      ++messages;
      line_of_message = 0;
    }
    text.remove_prefix(end + 2);
  }
  if (line_of_message != 0) fail("the last message has no end line");
  if (messages != read.messages) fail("the end lines are not the messages read");
}

}  // namespace fuzz_bases
