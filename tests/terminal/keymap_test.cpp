/*
 * Checks how a curses code and its function-key flag become the text of a key: one byte for a
 * character, NUL and a scan code for a special key, an empty string for no key. The first two
 * tests walk tables of cases built with the two helpers, and the last two cover codes that must
 * give nothing.
 */
#include "terminal/keymap.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The NUL needs the count-and-character constructor, as a string made from the literal "\0" would
// be empty. F1 gives the bytes 0 and 59.
std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

struct KeyCase {
  int code;
  // Curses numbers its keys in the range of wide characters, so the code alone can't tell which is
  // meant.
  bool is_function_key;
  std::string text;
};

TEST(Keymap, CharactersGiveTheirByte) {
  // Codes go in as Unicode and come out in code page 437. Code 0 gives no text rather than a lone
  // NUL, which would look like the start of a special key.
  const KeyCase cases[] = {
      {'a', false, "a"},       {'F', false, "F"},       {'7', false, "7"},
      {27, false, byte(27)},   {'\r', false, byte(13)}, {'\n', false, byte(13)},  // Enter with or without nl()
      {'\t', false, byte(9)},  {127, false, byte(8)},   {8, false, byte(8)},      // DEL is Backspace
      {0xE9, false, byte(0x82)},                                                  // é
      {0x2591, false, byte(0xB0)},                                                // ░
      {0x00A0, false, byte(0xFF)},                                                // no-break space
      {0x20AC, false, ""},                                                        // € has no byte
      {0, false, ""},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(terminal::key_text(c.code, c.is_function_key), c.text) << c.code;
}

TEST(Keymap, SpecialKeysGiveNulAndTheScanCode) {
  // F1 to F10 run from 59 to 68, but F11 jumps to 133. Enter and Backspace give the same single
  // bytes here as in their character forms.
  const KeyCase cases[] = {
      {KEY_F(1), true, scan(59)},   {KEY_F(2), true, scan(60)},   {KEY_F(10), true, scan(68)},
      {KEY_F(11), true, scan(133)}, {KEY_F(12), true, scan(134)}, {KEY_HOME, true, scan(71)},
      {KEY_UP, true, scan(72)},     {KEY_PPAGE, true, scan(73)},  {KEY_LEFT, true, scan(75)},
      {KEY_RIGHT, true, scan(77)},  {KEY_END, true, scan(79)},    {KEY_DOWN, true, scan(80)},
      {KEY_NPAGE, true, scan(81)},  {KEY_IC, true, scan(82)},     {KEY_DC, true, scan(83)},
      {KEY_A1, true, scan(71)},     {KEY_A3, true, scan(73)},     {KEY_B2, true, scan(76)},
      {KEY_C1, true, scan(79)},     {KEY_C3, true, scan(81)},     {KEY_FIND, true, scan(71)},
      {KEY_SELECT, true, scan(79)}, {KEY_ENTER, true, byte(13)},  {KEY_BACKSPACE, true, byte(8)},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(terminal::key_text(c.code, c.is_function_key), c.text) << c.code;
}

TEST(Keymap, CodesThatAreNoKeyOfTheProgramGiveNothing) {
  for (const int code : {KEY_RESIZE, KEY_MOUSE, KEY_F(13), KEY_F(24), KEY_BTAB, KEY_SUSPEND}) {
    EXPECT_EQ(terminal::key_text(code, true), "") << code;
  }
}

TEST(Keymap, AKeyCodeIsNotTakenForACharacterOfTheSameNumber) {
  // KEY_DOWN is 258: as a character that is U+0102, which code page 437 lacks.
  EXPECT_EQ(terminal::key_text(KEY_DOWN, false), "");
  // The reverse mix-up: 97 is below the range of curses key codes.
  EXPECT_EQ(terminal::key_text('a', true), "");
}

}  // namespace
