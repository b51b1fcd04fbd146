/*
 * Splits on the kind of code first. A character is kept, or searched for among the code page's
 * upper bytes; a KEY_ code goes through the F1..F10 range, two single cases and then a table.
 * Whatever matches nothing ends as an empty string.
 */
#include "terminal/keymap.hpp"

#include <curses.h>

#include <array>

#include "base/cp437.hpp"

namespace terminal {
namespace {

std::string special(int scan_code) {
  // Built by length, as a literal "\0" would give an empty string and lose the leading NUL. Up
  // becomes the bytes 0 and 72.
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  return key;
}

std::string character(int code) {
  if (code == '\n' || code == '\r') return std::string(1, '\r');
  if (code == 127) return std::string(1, '\b');
  if (code >= 1 && code < 128) return std::string(1, static_cast<char>(code));
  if (code < 128) return {};  // NUL (Ctrl-Space) and nonsense
  // Bytes below 32 have glyphs too: searched from 1, a typed U+263A would come out as Ctrl-A.
  for (int byte = 128; byte < 256; ++byte) {
    if (base::cp437_glyph(static_cast<unsigned char>(byte)) == static_cast<char32_t>(code)) {
      return std::string(1, static_cast<char>(byte));
    }
  }
  return {};
}

struct Special {
  int code;
  int scan_code;
};

// Find and Select are what Home and End send on vt220-like terminals
// (tmux and screen among them) when the terminfo entry names them so.
constexpr std::array<Special, 19> specials{{
    {KEY_HOME, 71}, {KEY_A1, 71}, {KEY_UP, 72}, {KEY_PPAGE, 73}, {KEY_A3, 73},
    {KEY_LEFT, 75}, {KEY_B2, 76}, {KEY_RIGHT, 77}, {KEY_END, 79}, {KEY_C1, 79},
    {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_C3, 81}, {KEY_IC, 82}, {KEY_DC, 83},
    {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_FIND, 71}, {KEY_SELECT, 79},
}};

}  // namespace

std::string key_text(int code, bool is_function_key) {
  if (!is_function_key) return character(code);
  // F10 gives 59 + 9 = 68; F11 and F12 break the run, so the table holds them.
  if (code >= KEY_F(1) && code <= KEY_F(10)) return special(59 + (code - KEY_F(1)));
  if (code == KEY_ENTER) return std::string(1, '\r');
  if (code == KEY_BACKSPACE) return std::string(1, '\b');
  for (const Special& s : specials) {
    if (s.code == code) return special(s.scan_code);
  }
  return {};
}

}  // namespace terminal
