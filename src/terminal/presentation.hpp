// How the terminal shows a cell of the screen model, as pure functions that
// need no terminal: the PC text colours on the terminal's colours, the share
// read shown over the version banner, the notice for a terminal too small.
//
// PC colours 0..7 are black, blue, green, cyan, red, magenta, brown and light
// grey; the terminal's (ANSI) colours 0..7 are black, red, green, yellow,
// blue, magenta, cyan and white. PC 8..15 are the bright forms of 0..7: on a
// terminal of 16 colours or more they are its colours 8..15, on one of 8
// colours the dark colour in bold. Foregrounds 16..31 are 0..15 blinking.
#pragma once

#include <string>

namespace terminal {

enum class ColourMode {
  monochrome,  // attributes only: NO_COLOR, or fewer than 8 colours
  eight,       // colours 0..7, bright foregrounds as bold
  sixteen,     // colours 0..15
};

ColourMode colour_mode(int terminal_colours, bool no_color);

// The terminal colour (ANSI order) of PC colour 0..7.
int ansi_colour(int pc_colour);

struct CellStyle {
  int foreground = -1;  // terminal colour number, -1 in monochrome
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The look of a cell with PC foreground 0..31 and background 0..7. In
// monochrome a light background shows reversed and a bright foreground bold.
CellStyle cell_style(int foreground, int background, ColourMode mode);

// While a scan runs the share read stands in the bottom frame line beside
// the version banner (which ends at column 60), in the banner's colours:
// from column 62, so that one frame character stays between them, and at
// most `progress_width` columns, all of them frame characters otherwise.
inline constexpr int progress_column = 62;
inline constexpr int progress_width = 6;
// " 37% " for 37 (" 100% " at most); "" for a percentage below 0 (none shown).
std::string progress_text(int percent);

// The one line shown instead of the screen while the terminal is smaller
// than 80x25, cut to the terminal's width.
std::string enlarge_notice(int terminal_columns, int terminal_lines);

}  // namespace terminal
