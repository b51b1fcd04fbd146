#include "terminal/keymap.hpp"

#include <curses.h>

namespace terminal {
namespace {
std::string special(int scan_code) {
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  return key;
}
}  // namespace

std::string key_text(int code, bool is_function_key) {
  if (!is_function_key) {
    if (code == '\n') return std::string(1, '\r');
    if (code >= 0 && code < 256) return std::string(1, static_cast<char>(code));
    return {};
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return special(59 + (code - KEY_F(1)));
  if (code == KEY_F(11)) return special(133);
  if (code == KEY_F(12)) return special(134);
  switch (code) {
    case KEY_HOME: return special(71);
    case KEY_UP: return special(72);
    case KEY_PPAGE: return special(73);
    case KEY_LEFT: return special(75);
    case KEY_RIGHT: return special(77);
    case KEY_END: return special(79);
    case KEY_DOWN: return special(80);
    case KEY_NPAGE: return special(81);
    case KEY_IC: return special(82);
    case KEY_DC: return special(83);
    case KEY_ENTER: return std::string(1, '\r');
    case KEY_BACKSPACE: return std::string(1, '\b');
    default: return {};
  }
}

}  // namespace terminal
