// The title frame, the set-up menu with its key loop, and the notice box,
// compared cell for cell on a colour and on a monochrome display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/palette.hpp"
#include "console/title_menu.hpp"
#include "console/expected_screen.hpp"
#include "console/fake_frontend.hpp"

namespace {

using testing_support::ExpectedScreen;
using testing_support::menu_screen;
using testing_support::MenuValues;
using testing_support::FakeFrontend;
using testing_support::times;

struct MenuRun {
  explicit MenuRun(bool monochrome = false) : frontend(monochrome), con(frontend), palette(monochrome) {
    console::draw_title_frame(con.screen(), palette);
  }
  console::MenuResult run(const std::vector<std::string>& keys) {
    frontend.type(keys);
    return console::run_setup_menu(con, palette, settings);
  }
  FakeFrontend frontend;
  console::Console con;
  console::Palette palette;
  console::Settings settings;
};

// Text is left on row 1 and on row 25 beforehand, since row 25 lies outside the starting band and
// would survive a clearing limited to that band.
TEST(TitleFrame, RowsOneToThreeAndTheCursorOnRow4) {
  console::Screen screen;
  screen.write_text("left over from before");
  screen.set_cursor(25, 1);
  screen.write_text("row 25 too");
  console::draw_title_frame(screen, console::Palette(false));
  ExpectedScreen s;
  testing_support::expect_screen(screen, testing_support::title_frame(s));
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cell(2, 40).foreground, 9);
  EXPECT_EQ(screen.cell(1, 40).foreground, 9);
  EXPECT_EQ(screen.cell(1, 40).background, 0);
  EXPECT_EQ(screen.cell(10, 40).foreground, 7);  // cleared in the start-up colours
}

TEST(SetupMenu, DefaultsScreen) {
  MenuRun m;
  EXPECT_EQ(m.run({}), console::MenuResult::quit);  // the script runs out: Esc
  testing_support::expect_screen(m.con.screen(), menu_screen());
  EXPECT_EQ(console::speed_rating(m.settings), 7);
  // The menu leaves its band in place, which is the state the progress screen's drawing starts
  // from.
  EXPECT_EQ(m.con.screen().band_top(), 4);
  EXPECT_EQ(m.con.screen().band_bottom(), 25);
}

// The expected screen takes its notice from the same list, so a line too long for the box would go
// unnoticed in the comparisons. The limits are the ten rows and columns 11..69 within the frame.
TEST(SetupMenu, NoticeTextStaysInsideTheBox) {
  const auto& lines = console::notice_text();
  EXPECT_LE(lines.size(), 10u);
  for (const auto& line : lines) {
    EXPECT_GE(line.row, 14);
    EXPECT_LE(line.row, 23);
    EXPECT_GE(line.column, 11);
    EXPECT_LE(line.column + static_cast<int>(line.text.size()) - 1, 69) << line.text;
  }
}

// The keys come without the closing Enter. The speed is given twice, as text drawn on the screen
// in values and as the number computed from the settings.
struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  MenuValues values;
  int speed;
};

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeys, ValuesAndSpeedRatingAreRewrittenInPlace) {
  const KeyCase& c = GetParam();
  MenuRun m;
  std::vector<std::string> keys = c.keys;
  // Enter ends the loop with start rather than quit, and an empty queue afterwards proves that the
  // menu read every key of the case.
  keys.push_back("\r");
  EXPECT_EQ(m.run(keys), console::MenuResult::start);
  EXPECT_EQ(m.frontend.keys_left(), 0u);
  // Comparing the whole screen also catches remains of a longer old value, such as "FIRST" under
  // "ALL" or "YES" under "NO".
  testing_support::expect_screen(m.con.screen(), menu_screen(c.values));
  EXPECT_EQ(console::speed_rating(m.settings), c.speed);
}

// The speed text keeps its leading blank, because the screen writes a number with one.
MenuValues values(std::string subject, std::string mode, std::string leftover, std::string upper, std::string sound,
                  std::string speed) {
  return {std::move(subject), std::move(mode), std::move(leftover), std::move(upper), std::move(sound),
          std::move(speed)};
}

// The expected ratings follow from 10 less 2 for FIRST mode, 1 for the upper case check, 2 for a
// subject file, 3 for a leftover file and 1 for sound. The defaults give 10 - 2 - 1 = 7; L, S and
// F bring that to 1, while N and U lift it to 10. Special keys are two bytes starting with NUL,
// built with an explicit length; the one ending in "F" must not act as the letter.
const KeyCase key_cases[] = {
    {"EnterAtOnceKeepsTheDefaults", {}, {}, 7},
    {"LSFBringTheRatingTo1", {"L", "S", "F"}, values("YES", "FIRST", "YES", "YES", "ON", " 1"), 1},
    {"NUBringTheRatingTo10", {"N", "U"}, values("NO", "ALL", "NO", "NO", "OFF", " 10"), 10},
    {"OneDigitAfter10LeavesColumn70Blank", {"N", "U", "S"}, values("NO", "ALL", "NO", "NO", "ON", " 9"), 9},
    {"AToggleTwiceRestoresTheScreen", {"F", "F"}, {}, 7},
    {"EveryToggleTwice", {"N", "L", "U", "S", "N", "L", "U", "S"}, {}, 7},
    {"SmallLettersActLikeCapitals", {"f", "n"}, values("YES", "ALL", "NO", "YES", "OFF", " 7"), 7},
    {"SpecialKeysAndOtherKeysChangeNothing",
     {std::string("\0;", 2), std::string("\0H", 2), "x", " ", "1", std::string("\0F", 2)}, {}, 7},
};

INSTANTIATE_TEST_SUITE_P(SetupMenu, MenuKeys, ::testing::ValuesIn(key_cases),
                         [](const ::testing::TestParamInfo<KeyCase>& param_info) { return std::string(param_info.param.name); });

// The loop stops at Esc and leaves the "F" unread. The change made by "L" stays on the screen,
// with the rating down from 7 to 4.
TEST(SetupMenu, EscEndsTheMenuAndLeavesItsScreen) {
  MenuRun m;
  EXPECT_EQ(m.run({"L", "\x1b", "F"}), console::MenuResult::quit);
  EXPECT_EQ(m.frontend.keys_left(), 1u);
  testing_support::expect_screen(m.con.screen(), menu_screen(values("NO", "FIRST", "YES", "YES", "OFF", " 4")));
}

TEST(SetupMenu, TogglesHoldTheirPenalties) {
  MenuRun m;
  m.run({"F", "N", "L", "U", "S", "\r"});
  EXPECT_TRUE(m.settings.make_subject_file);
  EXPECT_TRUE(m.settings.all_mode);
  console::Settings first = m.settings;  // ALL mode takes nothing off, FIRST 2
  first.all_mode = false;
  EXPECT_EQ(console::speed_rating(first), console::speed_rating(m.settings) - 2);
  EXPECT_TRUE(m.settings.make_leftover_file);
  EXPECT_FALSE(m.settings.upper_case_check);
  EXPECT_TRUE(m.settings.sound);
  EXPECT_EQ(console::speed_rating(m.settings), 4);
}

// Row and column count from 1, like the screen's own cells.
struct Colour {
  int row;
  int column;
  int foreground;
  int background;
};

// Reports the cell's place with a failure, as a line number alone would not tell which entry of
// the list differs.
void expect_colours(const console::Screen& s, const std::vector<Colour>& cells) {
  for (const Colour& c : cells) {
    EXPECT_EQ(s.cell(c.row, c.column).foreground, c.foreground) << "row " << c.row << " column " << c.column;
    EXPECT_EQ(s.cell(c.row, c.column).background, c.background) << "row " << c.row << " column " << c.column;
  }
}

// Pressing F rewrites the subject value and the rating, so the cells at (8, 31) and (10, 68) show
// the colours used for rewriting, not those of the first drawing. The shadow starts one row below
// and two columns to the right of the box's top left corner, which is why (13, 71) and (25, 11)
// keep the plain 7 on 0.
TEST(SetupMenu, ColoursOnAColourDisplay) {
  MenuRun m;
  m.run({"F", "\r"});
  expect_colours(m.con.screen(), {
                                     {1, 1, 9, 0},     // title frame
                                     {4, 5, 0, 7},     // menu frame
                                     {5, 13, 0, 7},    // menu text
                                     {7, 40, 0, 7},    // painted inside
                                     {6, 24, 0, 7},    // "<"
                                     {6, 25, 4, 7},    // "Esc" highlighted
                                     {6, 27, 4, 7},
                                     {6, 28, 0, 7},    // ">"
                                     {8, 23, 4, 7},    // F
                                     {8, 59, 4, 7},    // N
                                     {9, 14, 4, 7},    // L
                                     {9, 48, 4, 7},    // U
                                     {10, 22, 4, 7},   // S
                                     {11, 33, 4, 7},   // Enter
                                     {11, 37, 4, 7},
                                     {11, 38, 0, 7},
                                     {8, 31, 0, 7},    // value rewritten
                                     {10, 68, 0, 7},   // Speed Rating rewritten
                                     {12, 40, 7, 0},   // untouched row
                                     {13, 10, 7, 1},   // notice box frame
                                     {14, 40, 7, 1},   // painted inside
                                     {15, 12, 7, 1},   // notice text
                                     {25, 12, 8, 1},   // shadow
                                     {25, 72, 8, 1},
                                     {14, 71, 8, 1},
                                     {24, 72, 8, 1},
                                     {13, 71, 7, 0},   // no shadow beside the top line
                                     {25, 11, 7, 0},
                                 });
  EXPECT_EQ(m.palette, console::Palette(false));
}

// With no colour to tell them apart, highlighted keys differ from the menu text by 15 against 7,
// both on 0. Box and shadow share 7 on 0 here.
TEST(SetupMenu, ColoursOnAMonochromeDisplay) {
  MenuRun m(true);
  m.run({"F", "\r"});
  expect_colours(m.con.screen(), {
                                     {1, 1, 15, 0},    // title frame
                                     {4, 5, 7, 0},     // menu normal text
                                     {5, 13, 7, 0},
                                     {7, 40, 7, 0},
                                     {6, 25, 15, 0},   // highlight
                                     {8, 23, 15, 0},
                                     {11, 33, 15, 0},
                                     {8, 31, 7, 0},    // value rewritten as the menu's normal text
                                     {10, 68, 7, 0},
                                     {13, 10, 7, 0},   // notice box: entry 4 on entry 1
                                     {14, 40, 7, 0},
                                     {25, 12, 7, 0},   // shadow: entry 4 on entry 0
                                     {14, 71, 7, 0},
                                 });
  EXPECT_EQ(m.palette, console::Palette(true));  // the menu leaves the palette as it was
}

}  // namespace
