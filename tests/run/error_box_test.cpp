// The error box (geometry, the drawn box of either kind, its colours) and
// the description line of the failure report.
#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "console/expected_screen.hpp"
#include "console/fake_frontend.hpp"
#include "console/palette.hpp"
#include "console/title_menu.hpp"
#include "run/error_box.hpp"
#include "support/expected_box.hpp"

namespace {

using testing_support::ExpectedScreen;
using testing_support::times;

// Expected columns for a message of `length` characters. `centre` is the column where the message
// itself starts, `left` and `right` are the border columns, and `inner` is the number of columns
// between the borders. In the cases below `left` is `centre` less 6, `right` is 80 less `left`,
// and `inner` is `right` less `left` less 1.
struct GeometryCase {
  std::size_t length;
  int centre, left, right, inner;
};

class BoxGeometry : public ::testing::TestWithParam<GeometryCase> {};

// The text column is half of 80 less the length, with a half going to the even neighbour. Length
// 45 gives 17.5 and so 18, while 43 gives 18.5 and also 18. Plain truncation or rounding up would
// fail one of these two.
TEST_P(BoxGeometry, CentredWithHalvesToTheEvenSide) {
  const GeometryCase& c = GetParam();
  const run::BoxGeometry g = run::box_geometry(c.length);
  EXPECT_EQ(g.centre, c.centre);
  EXPECT_EQ(g.left, c.left);
  EXPECT_EQ(g.right, c.right);
  EXPECT_EQ(g.inner_width, c.inner);
}

// Worked for 32: (80 - 32) / 2 is 24, the borders stand at 18 and 62, and 43 columns lie between
// them. The last case is the limit: 66 characters put the left border in column 1, so a longer
// message would push it off the screen.
INSTANTIATE_TEST_SUITE_P(ErrorBox, BoxGeometry,
                         ::testing::Values(GeometryCase{32, 24, 18, 62, 43},  // MISSING SEARCH INFO FILE
                                           GeometryCase{40, 20, 14, 66, 51},  // BAD FILENAME FORMAT
                                           GeometryCase{45, 18, 12, 68, 55},  // EXTENSION NOT FOUND: 17.5
                                           GeometryCase{44, 18, 12, 68, 55},  // Probable bad <Last Line>
                                           GeometryCase{43, 18, 12, 68, 55},  // 18.5 goes to 18
                                           GeometryCase{41, 20, 14, 66, 51},  // 19.5 goes to 20
                                           GeometryCase{19, 30, 24, 56, 31},  // 30.5 goes to 30
                                           GeometryCase{66, 7, 1, 79, 77}));

struct Drawn {
  // The flag goes to both the front end and the palette, so the display and the colours drawn on
  // it agree. The title frame is drawn at once, because the tests expect the box or the
  // description on top of it.
  explicit Drawn(bool monochrome = false) : frontend(monochrome), con(frontend), palette(monochrome) {
    console::draw_title_frame(con.screen(), palette);
  }
  // Declared before the console, which is constructed from it; members are initialised in this
  // order whatever the initialiser list says.
  testing_support::FakeFrontend frontend;
  console::Console con;
  console::Palette palette;
};

using testing_support::error_box;

// The message is padded with four blanks on each side, so its 32 characters start in column 24 and
// the M stands in column 28. Trimming the blanks would move both the text and the borders.
TEST(ErrorBox, KindOneOverTheTitleFrame) {
  Drawn d;
  const std::string message = "    MISSING SEARCH INFO FILE    ";
  run::draw_error_box(d.con.screen(), d.palette, message, run::ErrorKind::with_syntax_line);
  ExpectedScreen s;
  testing_support::title_frame(s);
  error_box(s, message, run::ErrorKind::with_syntax_line);
  testing_support::expect_screen(d.con.screen(), s);
  // Rows 8..15, columns 18..62; the message's blanks are part of it.
  EXPECT_EQ(d.con.screen().cell(8, 18).ch, 0xC9);
  // The lower right corner, on row 15: this kind is one row taller than the kind without the
  // syntax line. The cursor is left on the row below, in column 1.
  EXPECT_EQ(d.con.screen().cell(15, 62).ch, 0xBC);
  EXPECT_EQ(d.con.screen().cell(10, 28).ch, 'M');
  EXPECT_EQ(d.con.screen().cell(14, 28).ch, 'P');
  // The syntax line fills columns 20 to 59 on row 12, centred on the screen by its own 40
  // characters and not by those of the message.
  EXPECT_EQ(d.con.screen().cell(12, 20).ch, 'S');
  EXPECT_EQ(d.con.screen().cell(12, 59).ch, 't');
  EXPECT_EQ(d.con.screen().cursor_row(), 16);
  EXPECT_EQ(d.con.screen().cursor_column(), 1);
}

TEST(ErrorBox, KindTwoHasNoSyntaxLineAndEndsOnRow14) {
  Drawn d;
  // Dots fill everything under the title frame, so a box that clears or writes outside its own
  // cells changes a dot and fails the comparison of the whole screen.
  for (int r = 4; r <= 24; ++r) {
    d.con.screen().set_cursor(r, 1);
    d.con.screen().write_text(std::string(80, '.'));
  }
  const std::string message = "Probable bad <Last Line> entry in .DAT file.";
  run::draw_error_box(d.con.screen(), d.palette, message, run::ErrorKind::without_syntax_line);
  ExpectedScreen s;
  testing_support::title_frame(s);
  // The same dots go into the expected screen before the box, since the later text has to cover
  // the earlier as it does on the real one.
  for (int r = 4; r <= 24; ++r) s.at(r, 1, std::string(80, '.'));
  error_box(s, message, run::ErrorKind::without_syntax_line);
  testing_support::expect_screen(d.con.screen(), s);
  EXPECT_EQ(d.con.screen().cell(14, 12).ch, 0xC8);
  EXPECT_EQ(d.con.screen().cell(14, 68).ch, 0xBC);
  // Row 15 still shows the dot under the corner, which proves that the shorter box stops at row
  // 14.
  EXPECT_EQ(d.con.screen().cell(15, 12).ch, '.');
  EXPECT_EQ(d.con.screen().cursor_row(), 15);
}

TEST(ErrorBox, ExtensionMessageBoxSpans12To68) {
  Drawn d;
  const std::string message = "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT";
  run::draw_error_box(d.con.screen(), d.palette, message, run::ErrorKind::with_syntax_line);
  ExpectedScreen s;
  testing_support::title_frame(s);
  error_box(s, message, run::ErrorKind::with_syntax_line);
  testing_support::expect_screen(d.con.screen(), s);
  // 45 characters from column 18 end in column 62, as 18 + 45 - 1 = 62.
  EXPECT_EQ(d.con.screen().cell(10, 18).ch, 'F');
  EXPECT_EQ(d.con.screen().cell(10, 62).ch, 'T');
}

// Checks every cell of the box, borders and blanks included, then one cell outside it on the left,
// below and on the right, where the background must still be black. `left` has to be at least 2,
// because the column before it is read.
void expect_box_colours(const console::Screen& s, int left, int right, int last_row, int fg, int bg) {
  for (int r = 8; r <= last_row; ++r) {
    for (int c = left; c <= right; ++c) {
      EXPECT_EQ(s.cell(r, c).foreground, fg) << r << "," << c;
      EXPECT_EQ(s.cell(r, c).background, bg) << r << "," << c;
    }
  }
  EXPECT_EQ(s.cell(8, left - 1).background, 0);
  EXPECT_EQ(s.cell(last_row + 1, left).background, 0);
  EXPECT_EQ(s.cell(8, right + 1).background, 0);
}

TEST(ErrorBox, LightGreyOnRedOnAColourDisplay) {
  Drawn d;
  run::draw_error_box(d.con.screen(), d.palette, "BAD FILENAME FORMAT...extension required",
                      run::ErrorKind::with_syntax_line);
  // The message has 40 characters, so the box runs from column 14 to 66, and with the syntax line
  // it ends on row 15. Colour 7 is light grey and 4 is red.
  expect_box_colours(d.con.screen(), 14, 66, 15, 7, 4);
}

TEST(ErrorBox, BlackOnLightGreyOnAMonochromeDisplay) {
  Drawn d(true);
  run::draw_error_box(d.con.screen(), d.palette, "Probable bad <Last Line> entry in .DAT file.",
                      run::ErrorKind::without_syntax_line);
  // 44 characters give columns 12 to 68, and without the syntax line the last row is 14. The
  // colours are reversed instead of red: 0 on 7.
  expect_box_colours(d.con.screen(), 12, 68, 14, 0, 7);
}

TEST(FailureReport, DescriptionLine) {
  EXPECT_EQ(base::description_line(base::Failure("File not found", "opening WORDSNIP.DAT")),
            "File not found (opening WORDSNIP.DAT)");
  // Without a context the brackets are left out as well, so no empty pair follows the text.
  EXPECT_EQ(base::description_line(base::Failure("Out of memory", "")), "Out of memory");
  // The full line would pass 100 characters. It is cut to fit a row of 80, and the cut comes off
  // the end: the first 29 characters are the 17 of the error text, a blank, a bracket, "creating "
  // and the first X.
  const std::string line = base::description_line(base::Failure("Permission denied", "creating " + std::string(100, 'X')));
  EXPECT_LE(line.size(), 80u);
  EXPECT_EQ(line.substr(0, 29), "Permission denied (creating X");
}

TEST(FailureReport, DescriptionOnTheRowBelowTheCursorWithoutClearing) {
  Drawn d;  // the cursor is at row 4, column 1 after the title frame
  run::write_failure_description(d.con.screen(), base::Failure("File not found", "opening WORDSNIP.DAT"));
  ExpectedScreen s;
  testing_support::title_frame(s);
  s.at(5, 1, "File not found (opening WORDSNIP.DAT)");
  testing_support::expect_screen(d.con.screen(), s);
  // The description stands on row 5, one below the cursor, and the cursor goes on to the start of
  // the next row.
  EXPECT_EQ(d.con.screen().cursor_row(), 6);
}

// A line that fills its row must not cost a second one. If filling column 80 moved the cursor down
// and the line end moved it again, it would stand on row 7 instead of 6.
TEST(FailureReport, AnEightyCharacterDescriptionTakesOneRow) {
  Drawn d;
  run::write_failure_description(d.con.screen(), base::Failure("Device I/O error", "reading " + std::string(200, 'M')));
  EXPECT_EQ(console::row_text(d.con.screen(), 6), "");
  EXPECT_EQ(d.con.screen().cursor_row(), 6);
}

TEST(FailureReport, PromptAfterAnEmptyLineAndAnyKey) {
  Drawn d;
  // The second key is two characters long and begins with a NUL, so its length is given; built
  // from the literal alone the string would end before its first character.
  d.frontend.type({"x", std::string("\0;", 2)});
  run::write_failure_description(d.con.screen(), base::Failure("File not found", "opening WORDSNIP.DAT"));
  run::wait_after_failure(d.con);
  EXPECT_EQ(console::row_text(d.con.screen(), 6), "");
  // Row 5 holds the description, row 6 stays empty and the prompt follows on row 7. The two calls
  // have to come in this order, because the wait writes from where the description left the
  // cursor.
  EXPECT_EQ(console::row_text(d.con.screen(), 7), "Hit any key to return to system");
  EXPECT_EQ(d.frontend.keys_left(), 0u);  // typed-ahead keys were discarded
  EXPECT_EQ(d.frontend.waits, 1);
  EXPECT_EQ(d.con.screen().cursor_row(), 8);
}

}  // namespace
