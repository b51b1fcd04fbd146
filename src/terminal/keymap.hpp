// Curses key codes to PC key texts (pure, tested without a terminal).
#pragma once

#include <string>

namespace terminal {

// The key text for a curses key code from wgetch/wget_wch: "" for codes
// that are not keys of the program (resize, mouse), one byte for ordinary
// keys, NUL and the PC scan code for special keys.
std::string key_text(int code, bool is_function_key);

}  // namespace terminal
