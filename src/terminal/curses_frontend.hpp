// The terminal front end (ncursesw): the 80x25 screen at the top left of the
// terminal, every code page 437 byte as its glyph, the PC colours mapped onto
// the terminal's (attributes only under NO_COLOR), keys as key texts.
// Drawing copies only the cells that changed, at most about 30 times a second
// unless a key wait or the end asks for it; a terminal smaller than 80x25
// shows a one-line notice instead. While a scan runs the frame line beside
// the version banner shows the share of the file read. At the end the terminal is restored and the
// last screen written out once more on the ordinary screen, so that it stays
// visible with the shell prompt below it.
#pragma once

#include <memory>

#include "console/frontend.hpp"

namespace terminal {

// Null when the terminal cannot be set up (TERM unset or unknown, no cursor
// addressing), after saying so on standard error; the program then runs
// headless.
std::unique_ptr<console::Frontend> make_curses_frontend();

}  // namespace terminal
