/*
 * Finds the last visible cell of each row and converts the bytes up to there to UTF-8, row by row
 * from the top.
 */
#include "console/text_dump.hpp"

#include "base/cp437.hpp"

namespace console {

std::string row_text(const Screen& screen, int row) {
  int last = columns;
  while (last >= 1) {
    const unsigned char ch = screen.cell(row, last).ch;
    // A 0 byte counts as blank here too.
    if (ch != ' ' && ch != 0) break;
    --last;
  }
  std::string out;
  for (int c = 1; c <= last; ++c) base::append_utf8(out, base::cp437_glyph(screen.cell(row, c).ch));
  return out;
}

std::string text_dump(const Screen& screen) {
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    out += row_text(screen, r);
    out += '\n';
  }
  return out;
}

}  // namespace console
