/*
 * Plain numbers go in, a mode, a style or a text comes out, and no state is kept. The mode from
 * colour_mode decides how cell_style splits a PC colour into terminal colours and attributes.
 */
#include "terminal/presentation.hpp"

#include <algorithm>
#include <array>

namespace terminal {

ColourMode colour_mode(int terminal_colours, bool no_color) {
  if (no_color || terminal_colours < 8) return ColourMode::monochrome;
  return terminal_colours >= 16 ? ColourMode::sixteen : ColourMode::eight;
}

int ansi_colour(int pc_colour) {
  // Blue and red trade places between the two orders, which swaps bits 0 and 2: 1 becomes 4, 6
  // becomes 3, while 2 and 5 stay.
  static constexpr std::array<int, 8> ansi{0, 4, 2, 6, 1, 5, 3, 7};
  // The mask drops the bright bit, so cell_style may pass 8..15.
  return ansi[static_cast<std::size_t>(pc_colour & 7)];
}

CellStyle cell_style(int foreground, int background, ColourMode mode) {
  CellStyle style;
  // Foreground 28 is 16 + 12: blinking, bright, colour 9 in sixteen mode, bold 1 in eight.
  style.blink = (foreground & 16) != 0;
  const int colour = foreground & 15;
  const bool bright = (colour & 8) != 0;
  switch (mode) {
    case ColourMode::sixteen:
      style.foreground = ansi_colour(colour) + (bright ? 8 : 0);
      style.background = ansi_colour(background);
      break;
    case ColourMode::eight:
      style.foreground = ansi_colour(colour);
      style.background = ansi_colour(background);
      style.bold = bright;
      break;
    case ColourMode::monochrome:
      style.reverse = (background & 7) != 0;
      style.bold = bright;
      break;
  }
  return style;
}

std::string progress_text(int percent) {
  if (percent < 0) return {};
  return " " + std::to_string(std::min(percent, 100)) + "% ";
}

std::string enlarge_notice(int terminal_columns, int terminal_lines) {
  std::string notice = "Please enlarge the terminal to 80x25 (it is " + std::to_string(terminal_columns) + "x" +
                       std::to_string(terminal_lines) + ")";
  if (terminal_columns >= 0 && notice.size() > static_cast<std::size_t>(terminal_columns)) {
    notice.resize(static_cast<std::size_t>(terminal_columns));
  }
  return notice;
}

}  // namespace terminal
