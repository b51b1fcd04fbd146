// The error box: a centred double-line box over rows 8..15 (8..14 without
// the syntax line) holding the error message, then the wait for Esc. And the
// failure report of the unforeseen-failure path.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "console/console.hpp"
#include "console/palette.hpp"

namespace run {

struct BoxGeometry {
  int centre;
  int left;
  int right;
  int inner_width;
};
// The message is centred at (80 - length) / 2, a half going to the even side.
BoxGeometry box_geometry(std::size_t message_length);

// Which error box a detected failure shows: the bad argument and the data
// file's failures add the syntax line, a bad Last Line entry does not.
enum class ErrorKind { none, with_syntax_line, without_syntax_line };

// Draws the box for `message` of `kind`.
void draw_error_box(console::Screen& screen, const console::Palette& palette, std::string_view message,
                    ErrorKind kind);

// Step 1 of the failure report: a line end and the description line.
void write_failure_description(console::Screen& screen, const base::Failure& failure);
// Step 3, for a person at the console: the prompt and the wait for any key.
void wait_after_failure(console::Console& con);

}  // namespace run
