// The write rules of the screen model: fit, the past-the-end column, line
// ends and scrolling within the band, move_to_column, write_integer, and the
// band operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "console/text_dump.hpp"

namespace {

using console::Screen;

// Exercises the write rules of the screen model through a table of small actions, followed by
// tests for colours, scrolling and the band. Each table case starts from a new screen, runs its
// action, and has the cursor and selected rows checked. The central rule is that text which does
// not fit moves whole to the next row, and that a full row leaves the cursor at column 81 until
// something more is written. Scrolling depends on the band, so tests set the band first and the
// cursor after it.
std::string xs(int n, char c = 'x') { return std::string(static_cast<std::size_t>(n), c); }

// A row that is not listed goes unchecked, so a case lists the neighbouring rows where stray
// output could land. A cursor column of 81 means past the end.
struct WriteCase {
  const char* name;
  std::function<void(Screen&)> act;
  int cursor_row;
  int cursor_column;
  std::vector<std::pair<int, std::string>> rows;  // expected row texts (trailing blanks trimmed)
};

class WriteRules : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteRules, CursorAndRows) {
  const WriteCase& c = GetParam();
  Screen s;
  c.act(s);
  EXPECT_EQ(s.cursor_row(), c.cursor_row);
  EXPECT_EQ(s.cursor_column(), c.cursor_column);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(console::row_text(s, row), text) << "row " << row;
}

const WriteCase write_cases[] = {
    {"EighteenFromColumn64MovesWhole",
     [](Screen& s) {
       // 18 characters from column 64 would end at column 81, so none stay on row 1.
       s.set_cursor(1, 64);
       s.write_text(xs(18));
     },
     2, 19, {{1, ""}, {2, xs(18)}}},
    {"SeventeenFromColumn64FillsTheRow",
     [](Screen& s) {
       // 64 + 17 - 1 = 80: the text just fits, and the cursor waits at 81 without going to row 2.
       s.set_cursor(1, 64);
       s.write_text(xs(17));
     },
     1, 81, {{1, xs(63, ' ') + xs(17)}, {2, ""}}},
    {"WriteIntoColumn80LeavesPastTheEnd", [](Screen& s) { s.write_text(xs(80)); }, 1, 81, {{1, xs(80)}, {2, ""}}},
    {"NextCharacterFromPastTheEndGoesToTheNextRow",
     [](Screen& s) {
       // The move to row 2 happens with the "y", not when column 80 is filled.
       s.write_text(xs(80));
       s.write_text("y");
     },
     2, 2, {{1, xs(80)}, {2, "y"}}},
    {"EightyAndALineEndAdvanceOneRow", [](Screen& s) { s.write_line(xs(80)); }, 2, 1, {{1, xs(80)}, {2, ""}}},
    {"TextLongerThanARowFromColumn1Continues", [](Screen& s) { s.write_text(xs(100)); }, 2, 21,
     {{1, xs(80)}, {2, xs(20)}}},
    {"TextLongerThanARowElsewhereStartsOnTheNextRow",
     [](Screen& s) {
       // No row can hold 100 characters, yet the text still leaves row 1 first: 80 go on row 2 and
       // 20 on row 3.
       s.set_cursor(1, 5);
       s.write_text(xs(100));
     },
     3, 21, {{1, ""}, {2, xs(80)}, {3, xs(20)}}},
    {"EmptyTextFromPastTheEndStaysPut",
     [](Screen& s) {
       // An empty text must not set off the waiting row change.
       s.write_text(xs(80));
       s.write_text("");
     },
     1, 81, {{2, ""}}},
    {"EightyOnTheBandsBottomRowDoNotScroll",
     [](Screen& s) {
       // Row 24 is the bottom of the starting band. Scrolling as soon as column 80 is filled would
       // lose "top".
       s.write_text("top");
       s.set_cursor(24, 1);
       s.write_text(xs(80));
     },
     24, 81, {{1, "top"}, {23, ""}, {24, xs(80)}}},
    {"LineEndOnTheBottomRowScrollsTheBandOnly",
     [](Screen& s) {
       // Fills one row beyond the band on either side, so that rows 3 and 11 can prove they did
       // not move.
       for (int r = 3; r <= 11; ++r) {
         s.set_cursor(r, 1);
         s.write_text("row" + std::to_string(r));
       }
       s.set_band(4, 10);
       // Needed after set_band, which puts the cursor at the band's top row.
       s.set_cursor(10, 1);
       s.line_end();
     },
     10, 1, {{3, "row3"}, {4, "row5"}, {9, "row10"}, {10, ""}, {11, "row11"}}},
    {"CharacterFromPastTheEndOnTheBottomRowScrolls",
     [](Screen& s) {
       // The same start as the case that does not scroll; the extra "z" completes the row change
       // and pushes "top" out.
       s.write_text("top");
       s.set_cursor(24, 1);
       s.write_text(xs(80));
       s.write_text("z");
     },
     24, 2, {{1, ""}, {23, xs(80)}, {24, "z"}, {25, ""}}},
    {"LineEndOnRow25OutsideTheBandStays",
     [](Screen& s) {
       // The band ends at row 24, so a line end here returns to column 1 without scrolling or
       // moving down.
       s.set_cursor(25, 1);
       s.write_text("last");
       s.line_end();
     },
     25, 1, {{25, "last"}, {24, ""}}},
    {"MoveTo80FromColumn2Writes78Blanks",
     [](Screen& s) {
       // The cursor stands at 2 after the "a"; blanks fill 2..79 and the "b" lands in column 80.
       s.write_text("a");
       s.move_to_column(80);
       s.write_text("b");
     },
     1, 81, {{1, "a" + xs(78, ' ') + "b"}}},
    {"MoveTo80FromPastTheEndWrites79BlanksOnTheNextRow",
     [](Screen& s) {
       s.write_text(xs(80));
       s.move_to_column(80);
       s.write_text("b");
     },
     2, 81, {{1, xs(80)}, {2, xs(79, ' ') + "b"}}},
    {"MoveToTheCursorsOwnColumnWritesNothing",
     [](Screen& s) {
       s.set_cursor(1, 30);
       s.move_to_column(30);
     },
     1, 30, {{1, ""}}},
    {"MoveBackwardsEndsTheLine",
     [](Screen& s) {
       // Column 10 lies behind the cursor, so the move goes on to row 2 and writes 9 blanks there.
       s.set_cursor(1, 50);
       s.move_to_column(10);
       s.write_text("b");
     },
     2, 11, {{1, ""}, {2, xs(9, ' ') + "b"}}},
    {"IntegerSeven", [](Screen& s) { s.write_integer(7); }, 1, 4, {{1, " 7"}}},
    {"IntegerTen",
     [](Screen& s) {
       // The bar makes the number's trailing blank visible, which row_text would trim.
       s.write_integer(10);
       s.write_text("|");
     },
     1, 6, {{1, " 10 |"}}},
    {"IntegerNegative",
     [](Screen& s) {
       // The minus sign takes the place of the leading blank.
       s.write_integer(-5);
       s.write_text("|");
     },
     1, 5, {{1, "-5 |"}}},
    {"IntegerZero",
     [](Screen& s) {
       s.write_integer(0);
       s.write_text("|");
     },
     1, 5, {{1, " 0 |"}}},
    {"IntegerObeysTheFitRule",
     [](Screen& s) {
       // " 7 " counts as 3 characters with its blanks; from column 79 it would end at 81, so it
       // moves whole.
       s.set_cursor(1, 79);
       s.write_integer(7);
     },
     2, 4, {{1, ""}, {2, " 7"}}},
    {"SetCursorZeroKeepsACoordinate",
     [](Screen& s) {
       // Zero keeps the row or column as it is: (0, 20) gives row 5, column 20, and after the "a"
       // (7, 0) gives row 7, column 21.
       s.set_cursor(5, 9);
       s.set_cursor(0, 20);
       s.write_text("a");
       s.set_cursor(7, 0);
       s.write_text("b");
     },
     7, 22, {{5, xs(19, ' ') + "a"}, {7, xs(20, ' ') + "b"}}},
};

INSTANTIATE_TEST_SUITE_P(Screen, WriteRules, ::testing::ValuesIn(write_cases),
                         [](const ::testing::TestParamInfo<WriteCase>& param_info) { return std::string(param_info.param.name); });

// The starting band stops at row 24, unlike the one release_band sets, which includes row 25.
TEST(Screen, StartsBlankWithCursorAtTheTopAndColours7On0) {
  Screen s;
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_column(), 1);
  EXPECT_EQ(s.band_top(), 1);
  EXPECT_EQ(s.band_bottom(), 24);
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.background(), 0);
  EXPECT_EQ(s.cell(25, 80).ch, ' ');
}

// Blanks written by a column move are painted too, but the target column itself is not.
TEST(Screen, WritesAndBlanksTakeTheCurrentColours) {
  Screen s;
  s.set_colours(4, 1);
  s.write_text("a");
  s.set_colours(25, 7);
  s.move_to_column(10);
  EXPECT_EQ(s.cell(1, 1).foreground, 4);
  EXPECT_EQ(s.cell(1, 1).background, 1);
  for (int c = 2; c <= 9; ++c) {
    EXPECT_EQ(s.cell(1, c).foreground, 25) << c;
    EXPECT_EQ(s.cell(1, c).background, 7) << c;
  }
  EXPECT_EQ(s.cell(1, 10).foreground, 7);  // not written
}

// The new row gets the colours current at the line end, not those of the text that moved up.
TEST(Screen, ScrollingAddsABlankRowInTheCurrentColours) {
  Screen s;
  s.set_band(4, 10);
  s.set_cursor(10, 1);
  s.write_text("gone up");
  s.set_colours(0, 7);
  s.line_end();
  EXPECT_EQ(console::row_text(s, 9), "gone up");
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(s.cell(10, c).background, 7) << c;
    EXPECT_EQ(s.cell(10, c).ch, ' ') << c;
  }
  EXPECT_EQ(s.cell(11, 1).background, 0);
}

// Row 25 is cleared even though the band ends at row 10. Checking the background in column 80, far
// from the text, shows that whole rows are painted.
TEST(Screen, ClearBandBlanksTheBandAndRow25Only) {
  Screen s;
  for (int r = 1; r <= 25; ++r) {
    s.set_cursor(r, 1);
    s.write_text("keep");
  }
  s.set_band(4, 10);
  s.set_cursor(8, 40);
  s.set_colours(5, 1);
  s.clear_band();
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_column(), 1);
  for (int r = 1; r <= 25; ++r) {
    const bool cleared = (r >= 4 && r <= 10) || r == 25;
    EXPECT_EQ(console::row_text(s, r), cleared ? "" : "keep") << "row " << r;
    EXPECT_EQ(s.cell(r, 80).background, cleared ? 1 : 0) << "row " << r;
  }
}

TEST(Screen, SetAndReleaseBandPutTheCursorAtTheTopRow) {
  Screen s;
  s.set_cursor(20, 33);
  s.set_band(4, 25);
  EXPECT_EQ(s.band_top(), 4);
  EXPECT_EQ(s.band_bottom(), 25);
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_column(), 1);
  s.set_cursor(12, 7);
  s.release_band();
  EXPECT_EQ(s.band_top(), 1);
  EXPECT_EQ(s.band_bottom(), 25);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_column(), 1);
}

// After release_band row 25 belongs to the band, so a line end there scrolls everything up, in
// contrast to the table case with the starting band.
TEST(Screen, BandOf1To25ScrollsRow25Too) {
  Screen s;
  s.release_band();
  s.write_text("first");
  s.set_cursor(25, 1);
  s.write_text("bottom");
  s.line_end();
  EXPECT_EQ(console::row_text(s, 1), "");
  EXPECT_EQ(console::row_text(s, 24), "bottom");
  EXPECT_EQ(console::row_text(s, 25), "");
  EXPECT_EQ(s.cursor_row(), 25);
}

}  // namespace
