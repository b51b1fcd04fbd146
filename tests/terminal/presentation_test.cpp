#include "terminal/presentation.hpp"

#include <gtest/gtest.h>

#include "console/progress.hpp"

namespace {

using terminal::CellStyle;
using terminal::ColourMode;

TEST(ColourMapping, PcOrderBecomesAnsiOrder) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey.
  // ANSI: black, red, green, yellow, blue, magenta, cyan, white.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(terminal::ansi_colour(pc), expected[pc]) << pc;
}

TEST(ColourMapping, ModeFollowsTheTerminalAndNoColor) {
  EXPECT_EQ(terminal::colour_mode(256, false), ColourMode::sixteen);
  EXPECT_EQ(terminal::colour_mode(16, false), ColourMode::sixteen);
  EXPECT_EQ(terminal::colour_mode(8, false), ColourMode::eight);
  EXPECT_EQ(terminal::colour_mode(2, false), ColourMode::monochrome);
  EXPECT_EQ(terminal::colour_mode(0, false), ColourMode::monochrome);
  EXPECT_EQ(terminal::colour_mode(256, true), ColourMode::monochrome);
}

struct StyleCase {
  int foreground;
  int background;
  ColourMode mode;
  CellStyle style;
};

TEST(ColourMapping, CellStyles) {
  const StyleCase cases[] = {
      // On 16 colours the bright forms are colours 8..15.
      {7, 0, ColourMode::sixteen, {7, 0, false, false, false}},
      {1, 7, ColourMode::sixteen, {4, 7, false, false, false}},     // blue on light grey
      {4, 7, ColourMode::sixteen, {1, 7, false, false, false}},     // red on light grey
      {6, 1, ColourMode::sixteen, {3, 4, false, false, false}},     // brown on blue
      {9, 0, ColourMode::sixteen, {12, 0, false, false, false}},    // light blue
      {14, 0, ColourMode::sixteen, {11, 0, false, false, false}},   // yellow
      {8, 1, ColourMode::sixteen, {8, 4, false, false, false}},     // dark grey (the shadow)
      {15, 3, ColourMode::sixteen, {15, 6, false, false, false}},   // bright white on cyan
      {25, 0, ColourMode::sixteen, {12, 0, false, true, false}},    // light blue blinking
      {20, 7, ColourMode::sixteen, {1, 7, false, true, false}},     // red blinking
      // On 8 colours a bright foreground is the dark one in bold.
      {9, 0, ColourMode::eight, {4, 0, true, false, false}},
      {14, 0, ColourMode::eight, {3, 0, true, false, false}},
      {4, 7, ColourMode::eight, {1, 7, false, false, false}},
      {31, 0, ColourMode::eight, {7, 0, true, true, false}},
      // Monochrome: a light background shows reversed, a bright foreground bold.
      {7, 0, ColourMode::monochrome, {-1, -1, false, false, false}},
      {0, 7, ColourMode::monochrome, {-1, -1, false, false, true}},
      {15, 0, ColourMode::monochrome, {-1, -1, true, false, false}},
      {31, 0, ColourMode::monochrome, {-1, -1, true, true, false}},
      {16, 7, ColourMode::monochrome, {-1, -1, false, true, true}},
  };
  for (const StyleCase& c : cases) {
    EXPECT_EQ(terminal::cell_style(c.foreground, c.background, c.mode), c.style)
        << c.foreground << " on " << c.background << " mode " << static_cast<int>(c.mode);
  }
}

TEST(ProgressOverlay, TextStandsInTheFrameLineBesideTheBanner) {
  // One frame character after the banner, and short of the corner at 79.
  const int banner_end = console::banner_column + static_cast<int>(console::version_banner.size()) - 1;
  EXPECT_EQ(terminal::progress_column, banner_end + 2);
  EXPECT_LE(terminal::progress_column + terminal::progress_width - 1, 78);
  EXPECT_EQ(terminal::progress_text(0), " 0% ");
  EXPECT_EQ(terminal::progress_text(37), " 37% ");
  EXPECT_EQ(terminal::progress_text(100), " 100% ");
  EXPECT_EQ(terminal::progress_text(250), " 100% ");
  EXPECT_EQ(terminal::progress_text(-1), "");
}

TEST(EnlargeNotice, NamesTheSizeAndFitsTheWidth) {
  EXPECT_EQ(terminal::enlarge_notice(60, 20), "Please enlarge the terminal to 80x25 (it is 60x20)");
  EXPECT_EQ(terminal::enlarge_notice(20, 5), "Please enlarge the t");
  EXPECT_EQ(terminal::enlarge_notice(0, 0), "");
}

}  // namespace
