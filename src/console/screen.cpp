#include "console/screen.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace console {

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::set_cursor(int row, int column) {
  if (row != 0) row_ = std::clamp(row, 1, rows);
  if (column != 0) column_ = std::clamp(column, 1, columns);
}

void Screen::set_colours(int foreground, int background) {
  foreground_ = foreground & 31;
  background_ = background & 7;
}

void Screen::blank_row(int row) {
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  std::fill_n(cells_.begin() + index(row, 1), columns, blank);
}

void Screen::line_end() {
  if (row_ == bottom_) {
    for (int r = top_; r < bottom_; ++r) {
      std::copy_n(cells_.begin() + index(r + 1, 1), columns, cells_.begin() + index(r, 1));
    }
    blank_row(bottom_);
  } else if (row_ < rows) {
    // Row 25 below the band neither scrolls nor advances, so later text overwrites it from column
    // 1.
    ++row_;
  }
  column_ = 1;
}

void Screen::put(unsigned char ch, char32_t glyph) {
  if (column_ > columns) line_end();
  cells_[index(row_, column_)] =
      Cell{ch, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_), glyph};
  ++column_;
}

void Screen::write_text(std::string_view text) {
  // Column 81 leaves room 0, so any text that is not empty wraps first.
  const auto room = static_cast<std::size_t>(columns + 1 - column_);
  if (text.size() > room && column_ != 1) line_end();
  for (char c : text) put(static_cast<unsigned char>(c));
}

void Screen::write_text(std::string_view text, std::u32string_view glyphs) {
  const auto room = static_cast<std::size_t>(columns + 1 - column_);
  if (text.size() > room && column_ != 1) line_end();
  for (std::size_t i = 0; i < text.size(); ++i) put(static_cast<unsigned char>(text[i]), i < glyphs.size() ? glyphs[i] : 0);
}

void Screen::write_line(std::string_view text) {
  write_text(text);
  line_end();
}

void Screen::move_to_column(int n) {
  n = std::clamp(n, 1, columns);
  if (column_ > n) line_end();
  while (column_ < n) put(' ');
}

void Screen::write_integer(long long n) {
  // The sign or a blank, the digits, a blank: drawn at every message, so
  // made on the stack.
  char text[24];
  text[0] = n < 0 ? '-' : ' ';
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  char* end = std::to_chars(text + 1, text + sizeof text - 1, magnitude).ptr;
  *end++ = ' ';
  write_text(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void Screen::clear_band() {
  for (int r = top_; r <= bottom_; ++r) blank_row(r);
  // Row 25 is blanked even when the band ends above it.
  blank_row(rows);
  row_ = top_;
  column_ = 1;
}

void Screen::set_band(int top, int bottom) {
  top_ = std::clamp(top, 1, rows);
  bottom_ = std::clamp(bottom, top_, rows);
  row_ = top_;
  column_ = 1;
}

void Screen::release_band() { set_band(1, rows); }

}  // namespace console
