// Texts of the captures' encoding (code page 437, Latin-1 or UTF-8) as the
// program shows and writes them, and names typed in UTF-8 as the captures'
// encoding holds them. Pure functions of bytes, with no state: the screen,
// the summaries, the check, the report files and the data file's loader all
// take them from here.
//
// - As UTF-8: code page 437 by its glyphs from 128 up (0..127 as they are),
//   Latin-1 by its code points, UTF-8 as it is when well-formed, else decoded
//   as code page 437 (the output is always UTF-8).
// - As screen cells: the screen holds one code page 437 byte per cell; a
//   character that the code page lacks becomes '?'.
// - From UTF-8: each character to its one byte of the target, or a fault
//   that says which character (or which byte, when the text is no UTF-8).
// - The report table: for each byte, its UTF-8 form in a report file. Code
//   page 437 gives every byte the glyph it shows on screen but NUL, TAB, LF,
//   FF and CR, which stay as they are (the line ends and the layout of the
//   text are kept byte for byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_rules.hpp"

namespace base {

// The next character of UTF-8 at `at`, which moves behind it; nothing, with
// `at` unmoved, when the bytes there are no well-formed character.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at);

// The byte of code page 437 that shows `code_point` (0..127 are themselves),
// or nothing.
std::optional<unsigned char> cp437_byte(char32_t code_point);

std::string to_utf8(std::string_view bytes, Encoding encoding);
std::string to_screen_cells(std::string_view bytes, Encoding encoding);
// For each cell that to_screen_cells gives, the character it stands for when
// the code page lacks it (the cell is '?'), else 0: a front end that can
// show it shows the name as typed.
std::u32string screen_glyphs(std::string_view bytes, Encoding encoding);

struct FromUtf8 {
  enum class Fault { none, not_utf8, not_held };
  std::string text;  // the converted text when there is no fault
  Fault fault = Fault::none;
  char32_t code_point = 0;  // not_held: the character
  std::size_t at = 0;       // where the faulty character begins
};
FromUtf8 from_utf8(std::string_view utf8, Encoding target);

// The UTF-8 form of each byte, for report files.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
  // The UTF-8 form of [data, data + size) onto the end of `out`.
  void convert(const char* data, std::size_t size, std::string& out) const;
};
// The table for texts of `encoding`; null for UTF-8, which is written as it is.
const Utf8Table* report_table(Encoding encoding);

// "U+00D8".
std::string code_point_name(char32_t code_point);

}  // namespace base
