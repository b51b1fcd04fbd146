// The screen model: 25 rows of 80 cells, each a code page 437 byte and a
// colour pair, with a cursor, the current colours and a band of rows within
// which a line end scrolls. Rows and columns count from 1; the cursor column
// may be 81, the past-the-end state a write into column 80 leaves behind.
// The model knows nothing of terminals; front ends read it through `cell`.
//
// Write rules: a text longer than the room left on the row moves to the next
// row first unless the cursor is in column 1; each byte goes to the cursor and
// the column advances; writing from past the end first moves to the next row;
// a line end goes to column 1 of the next row, and on the band's bottom row
// scrolls the band up one row instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int rows = 25;
inline constexpr int columns = 80;

// A foreground and a background colour.
struct Colours {
  int foreground;
  int background;
  bool operator==(const Colours&) const = default;
};

// The colours at start: light grey on black.
inline constexpr Colours start_colours{7, 0};

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t foreground = start_colours.foreground;  // 0..31; 16..31 blink
  std::uint8_t background = start_colours.background;  // 0..7
  // The character that the cell stands for when code page 437 lacks it (a
  // name's Ø, shown as '?' in `ch`), for a front end that can show it; 0
  // for none.
  char32_t glyph = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  int band_top() const { return top_; }
  int band_bottom() const { return bottom_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Either coordinate may be 0 to keep its value.
  void set_cursor(int row, int column);
  void set_colours(int foreground, int background);
  void set_colours(Colours colours) { set_colours(colours.foreground, colours.background); }
  void write_text(std::string_view text);
  // The same, each cell i standing for glyphs[i] (0: none) when given; the
  // two have the same length.
  void write_text(std::string_view text, std::u32string_view glyphs);
  void write_line(std::string_view text);
  void line_end();
  void move_to_column(int n);
  void write_integer(long long n);
  void clear_band();
  void set_band(int top, int bottom);
  void release_band();

 private:
  static int index(int row, int column) { return (row - 1) * columns + (column - 1); }
  void put(unsigned char ch, char32_t glyph = 0);
  void blank_row(int row);

  std::array<Cell, rows * columns> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = start_colours.foreground;
  int background_ = start_colours.background;
  int top_ = 1;
  int bottom_ = 24;
};

}  // namespace console
