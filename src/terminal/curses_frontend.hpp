// The terminal front end (ncursesw): the 80x25 screen at the top left of the
// terminal, every code page 437 byte as its glyph, the PC colours mapped onto
// the terminal's, keys as key texts, drawing throttled to about 30 frames a
// second, a notice when the terminal is smaller than 80x25.
#pragma once

#include <memory>

#include "console/frontend.hpp"

namespace terminal {

// Null when the terminal cannot be set up.
std::unique_ptr<console::Frontend> make_curses_frontend();

}  // namespace terminal
