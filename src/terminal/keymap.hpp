// Curses key codes to PC key texts (pure, tested without a terminal).
#pragma once

#include <string>

namespace terminal {

// The key text for what wget_wch gave: `code` is a character (a Unicode code
// point) when `is_function_key` is false, else a KEY_ code. "" for what is no
// key of the program (resize, mouse, characters code page 437 cannot hold);
// one byte for an ordinary key, Enter as 13 (LF too), Backspace as 8 (DEL
// too), a character beyond ASCII as its code page 437 byte; NUL and the PC
// scan code for special keys (F1..F10 59..68, F11 133, F12 134, Home 71,
// Up 72, PgUp 73, Left 75, keypad centre 76, Right 77, End 79, Down 80,
// PgDn 81, Ins 82, Del 83).
std::string key_text(int code, bool is_function_key);

}  // namespace terminal
