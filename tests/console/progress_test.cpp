// The search progress screen: the header variants, the names frame and grid,
// the counters, the hit markers, the over-long flag and the completion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/palette.hpp"
#include "console/progress.hpp"
#include "console/title_menu.hpp"
#include "console/expected_screen.hpp"
#include "console/fake_frontend.hpp"

namespace {

using testing_support::ExpectedScreen;
using testing_support::FakeFrontend;
using testing_support::times;

console::Settings make_settings(bool subject, bool all, bool leftover, bool upper, bool sound) {
  console::Settings s;
  s.make_subject_file = subject;
  s.all_mode = all;
  s.make_leftover_file = leftover;
  s.upper_case_check = upper;
  s.sound = sound;
  return s;
}

// The program's way to the progress screen: title frame, the menu's band,
// then the screen itself.
struct Progress {
  explicit Progress(std::vector<std::string> list, console::Settings s = {}, bool monochrome = false,
                    std::string file = "CAPTURE.TXT")
      : frontend(monochrome), con(frontend), palette(monochrome), settings(s), names(std::move(list)) {
    console::draw_title_frame(con.screen(), palette);
    con.screen().set_band(4, 25);
    con.screen().set_colours(palette.colours(console::Role::menu_text));
    con.screen().set_cursor(8, 20);
    con.screen().write_text("menu text that must go");
    console::draw_progress_screen(con.screen(), palette, file, settings, names);
  }
  console::ProgressView view() { return {con, palette}; }

  FakeFrontend frontend;
  console::Console con;
  console::Palette palette;
  console::Settings settings;
  std::vector<std::string> names;
  console::Counters counters;
};

// Holds no names: a test adds those it expects, since the grid is drawn over the frame.
ExpectedScreen frame(const std::string& row3, const std::string& row4 = "", const std::string& file = "CAPTURE.TXT") {
  return testing_support::progress_frame(row3, row4, file);
}

// Gives raw code page 437 bytes with trailing blanks kept, one per column, so that substr(n)
// starts at column n + 1. row_text would trim the blanks and turn frame bytes into several UTF-8
// bytes.
std::string prefix(const console::Screen& s, int row, int last_column) {
  std::string out;
  for (int c = 1; c <= last_column; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// The row 3 text for default-constructed settings, which tests passing {} rely on. It is placed at
// column 3 and starts with a blank, so the words begin at column 4.
const std::string default_row3 = " for FIRST Names, Sound OFF, and UPPER CASE Check";

struct HeaderCase {
  const char* name;
  console::Settings settings;
  std::string row3;
  std::string row4;
};

class ProgressHeader : public ::testing::TestWithParam<HeaderCase> {};

// The settings are the one thing that varies; the full screen is compared, so a header text that
// runs too far or leaves remains elsewhere fails too.
TEST_P(ProgressHeader, Rows) {
  const HeaderCase& c = GetParam();
  Progress p({"Smith"}, c.settings);
  ExpectedScreen s = frame(c.row3, c.row4);
  // The first cell starts at column 4 with the blank that a hit marker may replace later; the name
  // itself follows at column 5.
  s.at(6, 5, "Smith");
  testing_support::expect_screen(p.con.screen(), s);
}

// These cases copy default_row3 while the program starts up, so that string has to stay defined
// above them in this file. Row 4 names the files being made and joins them with "and" when both
// are wanted.
const HeaderCase header_cases[] = {
    {"Defaults", make_settings(false, false, false, true, false), default_row3, ""},
    {"AllModeSoundOn", make_settings(false, true, false, true, true),
     " for ALL Names, Sound ON, and UPPER CASE Check", ""},
    {"NoUpperCaseCheck", make_settings(false, false, false, false, false),
     " for FIRST Names, Sound OFF, and NO UPPER CASE Check", ""},
    {"CreatingSubject", make_settings(true, false, false, true, false), default_row3, " Creating SUBJECT File"},
    {"CreatingLeftover", make_settings(false, false, true, true, false), default_row3, " Creating LEFTOVER File"},
    {"CreatingBoth", make_settings(true, true, true, false, true),
     " for ALL Names, Sound ON, and NO UPPER CASE Check", " Creating SUBJECT File and LEFTOVER File"},
};

INSTANTIATE_TEST_SUITE_P(Progress, ProgressHeader, ::testing::ValuesIn(header_cases),
                         [](const ::testing::TestParamInfo<HeaderCase>& param_info) { return std::string(param_info.param.name); });

// The longest name used, "Nm100", takes 6 columns with its blank, well inside a cell of 15, so
// neighbours don't overlap.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> names;
  for (int k = 1; k <= n; ++k) names.push_back("Nm" + std::to_string(k));
  return names;
}

// The grid as the rules place it: name k at row 5 + ceil(k/5), column
// 4 + 15 * ((k - 1) mod 5), a blank first.
void place_names(ExpectedScreen& s, const std::vector<std::string>& names) {
  // The grid has 19 rows of 5 cells, rows 6 to 24: name 95 lands on row 5 + 99 / 5 = 24, while
  // name 96 would fall on row 25, the bottom line. Names from 96 on are therefore not expected.
  for (int k = 1; k <= static_cast<int>(names.size()) && k <= 95; ++k) {
    // Integer division gives the ceiling: k = 5 yields row 6, column 64, and k = 6 yields row 5 +
    // 10 / 5 = 7, column 4.
    s.at(5 + (k + 4) / 5, 4 + 15 * ((k - 1) % 5), " " + names[static_cast<std::size_t>(k - 1)]);
  }
}

class ProgressGrid : public ::testing::TestWithParam<int> {};

TEST_P(ProgressGrid, NamesInTheirCells) {
  const std::vector<std::string> names = numbered(GetParam());
  Progress p(names);
  ExpectedScreen s = frame(default_row3);
  place_names(s, names);
  testing_support::expect_screen(p.con.screen(), s);
  EXPECT_EQ(p.names, names);  // the drawing changes no name
}

// One name, the first name of a second row, a full grid, and five names more than the grid holds.
INSTANTIATE_TEST_SUITE_P(Progress, ProgressGrid, ::testing::Values(1, 6, 95, 100));

// Spells out the row without the helper's formula: the frame line in column 2, a blank in 3, the
// cell's blank in 4, "Nm6" in 5..7, then 71 blanks up to the frame line in 79. The marker's place
// is the cell's blank, not the name.
TEST(ProgressGrid, SixthNameAtRow7Column4) {
  Progress p(numbered(6));
  EXPECT_EQ(console::row_text(p.con.screen(), 7), " \xE2\x94\x82  Nm6" + std::string(71, ' ') + "\xE2\x94\x82");
  const console::Place sixth = console::marker_place(6);
  EXPECT_EQ(sixth.row, 7);
  EXPECT_EQ(sixth.column, 4);
}

// Case, inner blanks and bytes above 0x7F must come through unchanged. The literal is split after
// "\x81" because the following "be" would otherwise be read as more hex digits.
TEST(ProgressGrid, NamesAsReadOnTheGridAndLeftAsRead) {
  Progress p({"Jo Ann", "smith", "\x81" "ber"});
  ExpectedScreen s = frame(default_row3);
  s.at(6, 5, "Jo Ann").at(6, 20, "smith").at(6, 35, "\x81" "ber");
  testing_support::expect_screen(p.con.screen(), s);
  EXPECT_EQ(p.names, (std::vector<std::string>{"Jo Ann", "smith", "\x81" "ber"}));
  EXPECT_EQ(p.con.screen().cell(6, 5).foreground, 2);
  EXPECT_EQ(p.con.screen().cell(6, 5).background, 0);
}

// The first name covers columns 5..21, but the second cell is drawn later and starts at column 19,
// so its blank and "Lee" replace the last three letters. What stays of the first name is
// "Abcdefghijklmn" in columns 5..18.
TEST(ProgressGrid, LongNamesRunIntoTheNextCell) {
  Progress p({"Abcdefghijklmnopq", "Lee"});
  ExpectedScreen s = frame(default_row3);
  s.at(6, 4, " Abcdefghijklmnopq").at(6, 19, " Lee");
  testing_support::expect_screen(p.con.screen(), s);
}

// A fifth-column name starts at column 65, which leaves 16 columns. Names of 15 and 16 letters
// stay on the row and cover the frame; one of 17 would end at column 81 and so follows the
// screen's fit rule.
TEST(ProgressGrid, FifthColumnNamesCoverTheFrameOrMoveWhole) {
  {
    Progress p({"a", "b", "c", "d", "ABCDEFGHIJKLMNO"});  // 15: columns 65..79
    EXPECT_EQ(p.con.screen().cell(6, 79).ch, 'O');
  }
  {
    Progress p({"a", "b", "c", "d", "ABCDEFGHIJKLMNOP"});  // 16: up to column 80
    EXPECT_EQ(p.con.screen().cell(6, 80).ch, 'P');
  }
  {
    // 17: the name is moved whole to row 7, column 1 (over the frame line in
    // column 2); the cell's blank stays in row 6, column 64.
    Progress p({"a", "b", "c", "d", "ABCDEFGHIJKLMNOPQ"});
    ExpectedScreen s = frame(default_row3);
    // The fifth name is placed by hand: with its blank it would reach column 81, and at() reports
    // text that passes column 80.
    place_names(s, {"a", "b", "c", "d"});
    s.at(6, 64, " ").at(7, 1, "ABCDEFGHIJKLMNOPQ");
    testing_support::expect_screen(p.con.screen(), s);
    EXPECT_EQ(p.con.screen().cell(6, 64).foreground, 2);  // written by the grid, in the names' colours
  }
}

TEST(ProgressScreen, ColoursOnAColourDisplay) {
  Progress p({"Smith"});
  const console::Screen& s = p.con.screen();
  struct C { int row, column, fg, bg; };
  for (const C& c : {C{2, 3, 1, 7}, C{2, 20, 1, 7}, C{2, 55, 1, 7}, C{2, 75, 4, 7}, C{3, 75, 4, 7},
                     C{3, 3, 1, 7}, C{4, 1, 9, 0}, C{5, 1, 9, 0}, C{5, 40, 9, 0}, C{6, 2, 9, 0},
                     C{6, 79, 9, 0}, C{6, 5, 2, 0}, C{25, 2, 9, 0}, C{25, 21, 4, 7}, C{25, 60, 4, 7},
                     C{25, 61, 9, 0}, C{25, 79, 9, 0}}) {
    EXPECT_EQ(s.cell(c.row, c.column).foreground, c.fg) << c.row << "," << c.column;
    EXPECT_EQ(s.cell(c.row, c.column).background, c.bg) << c.row << "," << c.column;
  }
  // The fixture left the band at 4..25, so this shows that the drawing opened it to the whole
  // screen.
  EXPECT_EQ(s.band_top(), 1);
  EXPECT_EQ(s.band_bottom(), 25);
}

// The default settings and a display without colour: header and counters are 0 on 7, the frame 15
// on 0 and the names 7 on 0.
TEST(ProgressScreen, MonochromeTurnsEntry3ToBlack) {
  Progress p({"Smith"}, {}, true);
  const console::Screen& s = p.con.screen();
  EXPECT_EQ(p.palette.colours(console::Role::counter).foreground, 0);
  struct C { int row, column, fg, bg; };
  for (const C& c : {C{2, 3, 0, 7}, C{2, 75, 0, 7}, C{5, 1, 15, 0}, C{6, 5, 7, 0}, C{25, 21, 0, 7}}) {
    EXPECT_EQ(s.cell(c.row, c.column).foreground, c.fg) << c.row << "," << c.column;
    EXPECT_EQ(s.cell(c.row, c.column).background, c.bg) << c.row << "," << c.column;
  }
}

// The bottom line is a corner in column 2, 18 line characters, the banner, 18 more and a corner in
// 79. A banner of another length would shift its right half.
TEST(ProgressScreen, BannerIsFortyCharactersFromColumn21) {
  EXPECT_EQ(console::version_banner.size(), 40u);
  Progress p({"Smith"});
  std::string shown;
  for (int c = 21; c <= 60; ++c) shown += static_cast<char>(p.con.screen().cell(25, c).ch);
  EXPECT_EQ(shown, console::version_banner);
  EXPECT_EQ(p.con.screen().cell(25, 80).ch, ' ');
}

TEST(ProgressScreen, LongFileNamePushesRow2OnByTheWriteRules) {
  const std::string name(45, 'N');
  Progress p({"Smith"}, {}, false, name);
  // " Searching:  " and 45 characters end at column 60; column 55 lies behind,
  // so the label starts on row 3 after 54 blanks, and row 3 is drawn over it.
  const console::Screen& s = p.con.screen();
  EXPECT_EQ(prefix(s, 2, 80), "\xBA  Searching:  " + name + std::string(19, ' ') + "\xBA");
  // Column 1 holds a blank, not the frame byte: the 54 blanks written ahead of the pushed label
  // covered it, and the header text drawn later starts at column 3.
  EXPECT_EQ(prefix(s, 3, 80).substr(0, 2 + default_row3.size()), "  " + default_row3);
}

// Names 96 and 100 have no cell, so both mark the same place, the blank at row 5, column 33 inside
// the title. Five hits thus leave four markers but a count of 5.
TEST(MarkHit, MarkersCounterAndColours) {
  std::vector<std::string> names = numbered(100);
  Progress p(names);
  p.con.screen().set_colours(p.palette.colours(console::Role::counter));
  for (int k : {1, 5, 6, 96, 100}) console::mark_hit(p.view(), p.counters, k, false);
  ExpectedScreen s = frame(default_row3);
  place_names(s, names);
  s.at(6, 4, "*").at(6, 64, "*").at(7, 4, "*").at(5, 33, "*");
  // A number is written as blank, digits, blank, so the 5 stands in column 75, over the old 0.
  s.at(3, 74, " 5 ");
  testing_support::expect_screen(p.con.screen(), s);
  EXPECT_EQ(p.counters.names_matched, 5);
  const console::Screen& sc = p.con.screen();
  EXPECT_EQ(sc.cell(5, 32).ch, 0xB4);  // the title's left end stays
  for (auto [row, column] : {std::pair{6, 4}, {6, 64}, {7, 4}, {5, 33}}) {
    EXPECT_EQ(sc.cell(row, column).foreground, 14) << row << "," << column;
    EXPECT_EQ(sc.cell(row, column).background, 0) << row << "," << column;
  }
  EXPECT_EQ(sc.cell(3, 75).foreground, 4);
  EXPECT_EQ(sc.cell(3, 75).background, 7);
  EXPECT_EQ(sc.foreground(), 4);  // back to 3 on 4
  EXPECT_EQ(sc.background(), 7);
  EXPECT_EQ(p.frontend.beeps, 0);
}

// Hitting the same name twice counts and beeps twice; repeated hits are not merged.
TEST(MarkHit, SoundOnBeepsOncePerHit) {
  Progress p({"Smith"});
  console::mark_hit(p.view(), p.counters, 1, true);
  console::mark_hit(p.view(), p.counters, 1, true);
  EXPECT_EQ(p.frontend.beeps, 2);
  EXPECT_EQ(p.counters.names_matched, 2);
}

// The length of the text sets how many columns, counted back from column 80, are compared.
struct CounterCase {
  long long before;
  std::string text;  // as written, ending at column 80
};

class Counter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Counter, EndsAtColumn80) {
  const CounterCase& c = GetParam();
  Progress p({"Smith"});
  p.con.screen().set_colours(p.palette.colours(console::Role::counter));
  // Presetting the count reaches the widths of interest with a single call.
  p.counters.messages_searched = c.before;
  console::count_message(p.view(), p.counters);
  EXPECT_EQ(p.counters.messages_searched, c.before + 1);
  std::string row(80, ' ');
  for (int col = 1; col <= 80; ++col) row[static_cast<std::size_t>(col - 1)] = static_cast<char>(p.con.screen().cell(2, col).ch);
  EXPECT_EQ(row.substr(54, 18), "Messages searched:");  // the label is never covered
  EXPECT_EQ(row.substr(80 - c.text.size()), c.text);
  // Column 80 keeps the frame's colour 9 while the number is short, and takes the counter's 4 once
  // the number or its trailing blank covers the frame line.
  EXPECT_EQ(p.con.screen().cell(2, 80).foreground, c.text.back() == '\xBA' ? 9 : 4);
}

// Up to six digits start at column 75; 100000 just reaches column 80. Longer numbers move left
// instead: 1234567 starts at 74 and 12345678 at 73. The step from 32767 to 32768 shows that the
// count does not turn negative there.
INSTANTIATE_TEST_SUITE_P(Progress, Counter,
                         ::testing::Values(CounterCase{0, "  1    \xBA"}, CounterCase{9, "  10   \xBA"},
                                           CounterCase{12344, " 12345 "}, CounterCase{99999, " 100000"},
                                           CounterCase{1234566, "1234567"}, CounterCase{32767, " 32768 "},
                                           CounterCase{12345677, "12345678"}));

TEST(Counter, SmallCountsStartAtColumn74) {
  Progress p({"Smith"});
  p.con.screen().set_colours(p.palette.colours(console::Role::counter));
  console::count_message(p.view(), p.counters);
  EXPECT_EQ(p.con.screen().cell(2, 74).ch, ' ');
  EXPECT_EQ(p.con.screen().cell(2, 75).ch, '1');
  EXPECT_EQ(p.con.screen().cell(2, 76).ch, ' ');
  EXPECT_EQ(p.con.screen().cell(2, 75).foreground, 4);
}

// Three digits are on show first, so the flag has to blank what it does not cover itself. Colour
// 20 is 4 plus 16 for blinking. The next counted message writes 124 over the flag, and the count
// has lost nothing.
TEST(OverLongFlag, CoversTheCounterInBlinkingRed) {
  Progress p({"Smith"});
  p.con.screen().set_colours(p.palette.colours(console::Role::counter));
  for (int i = 0; i < 123; ++i) console::count_message(p.view(), p.counters);
  console::show_over_long_flag(p.view());
  const console::Screen& s = p.con.screen();
  EXPECT_EQ(prefix(s, 2, 80).substr(71), ":  !    \xBA");
  for (int c = 75; c <= 78; ++c) {
    EXPECT_EQ(s.cell(2, c).foreground, 20) << c;
    EXPECT_EQ(s.cell(2, c).background, 7) << c;
  }
  EXPECT_EQ(s.foreground(), 4);
  EXPECT_EQ(s.background(), 7);
  console::count_message(p.view(), p.counters);
  EXPECT_EQ(prefix(s, 2, 80).substr(71), ":  124  \xBA");
}

// The rows are given without trailing blanks. Their widths stop before the counter labels at
// columns 55 and 59, and before the right frame line on row 4.
struct CompletionCase {
  const char* name;
  bool subject;
  bool leftover;
  std::string row2, row3, row4;  // columns 1..54 / 1..58 / 1..79 after the completion
};

class Completion : public ::testing::TestWithParam<CompletionCase> {};

std::string padded(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// One message and one hit are counted first, so the test can show that the completion replaces the
// header texts but leaves both counters standing.
TEST_P(Completion, CreatedFileLines) {
  const CompletionCase& c = GetParam();
  Progress p({"Smith"}, make_settings(c.subject, false, c.leftover, true, false));
  p.con.screen().set_colours(p.palette.colours(console::Role::counter));
  console::count_message(p.view(), p.counters);
  console::mark_hit(p.view(), p.counters, 1, false);
  // An empty name stands for a file that was not made, in step with the settings of the case.
  const console::CreatedFiles files{"CAPTUSRT.TXT", c.subject ? "CAPTUSUB.TXT" : "",
                                    c.leftover ? "CAPTULFT.TXT" : ""};
  console::show_completion(p.view(), true, &files);
  const console::Screen& s = p.con.screen();
  EXPECT_EQ(prefix(s, 2, 54), padded(c.row2, 54));
  EXPECT_EQ(prefix(s, 3, 58), padded(c.row3, 58));
  EXPECT_EQ(prefix(s, 4, 79), padded(c.row4, 79));
  EXPECT_EQ(prefix(s, 2, 80).substr(54), "Messages searched:  1    \xBA");
  EXPECT_EQ(prefix(s, 3, 80).substr(58), "Names matched:  1    \xBA");
  EXPECT_EQ(s.cell(2, 4).foreground, 1);
  EXPECT_EQ(s.cell(2, 4).background, 7);
  ExpectedScreen banner = frame(default_row3);
  banner.at(5, 10, "\xB4 WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.. \xC3");
  EXPECT_EQ(console::row_text(s, 5), banner.utf8(5));
}

// Each file has its own row: a leftover file without a subject file still goes to row 4, and row 3
// is left blank.
const CompletionCase completion_cases[] = {
    {"ResultsOnly", false, false, "\xBA  CAPTUSRT.TXT created", "\xBA", "\xBA"},
    {"WithSubject", true, false, "\xBA  CAPTUSRT.TXT created", "\xBA  CAPTUSUB.TXT created", "\xBA"},
    {"WithLeftover", false, true, "\xBA  CAPTUSRT.TXT created", "\xBA", "\xBA  CAPTULFT.TXT created"},
    {"WithBoth", true, true, "\xBA  CAPTUSRT.TXT created", "\xBA  CAPTUSUB.TXT created",
     "\xBA  CAPTULFT.TXT created"},
};

INSTANTIATE_TEST_SUITE_P(Progress, Completion, ::testing::ValuesIn(completion_cases),
                         [](const ::testing::TestParamInfo<CompletionCase>& param_info) { return std::string(param_info.param.name); });

// With --html the results file's line names the page too, where both fit
// before the counters; a page whose name does not fit leaves the line as it
// is without one.
TEST(Completion, TheHtmlPageStandsOnTheResultsLineWhereItFits) {
  struct Case {
    const char* results;
    const char* html;
    std::string row2;  // columns 1..54
  };
  const Case cases[] = {
      {"CAPTUSRT.TXT", "", "\xBA  CAPTUSRT.TXT created"},
      {"CAPTUSRT.TXT", "CAPTUSRT.TXT.HTM", "\xBA  CAPTUSRT.TXT and CAPTUSRT.TXT.HTM created"},
      // 16 + 5 + 20 + 8 = 49 cells from column 4: the line ends at column 52.
      {"out/CAPTUSRT.TXT", "out/CAPTUSRT.TXT.HTM", "\xBA  out/CAPTUSRT.TXT and out/CAPTUSRT.TXT.HTM created"},
      // One cell more on each side does not fit.
      {"outs/CAPTUSRT.TXT", "outs/CAPTUSRT.TXT.HTM", "\xBA  outs/CAPTUSRT.TXT created"},
  };
  for (const Case& c : cases) {
    Progress p({"Smith"});
    p.con.screen().set_colours(p.palette.colours(console::Role::counter));
    console::count_message(p.view(), p.counters);
    const console::CreatedFiles files{.results = c.results, .subject = "", .leftover = "", .html = c.html};
    console::show_completion(p.view(), true, &files);
    const console::Screen& s = p.con.screen();
    EXPECT_EQ(prefix(s, 2, 54), padded(c.row2, 54)) << c.results;
    EXPECT_EQ(prefix(s, 2, 80).substr(54), "Messages searched:  1    \xBA") << c.results;
  }
}

// The words in columns 12..69 blink, 25 being 9 plus 16, while the end pieces and the blanks
// beside them stay a steady 9.
TEST(Completion, BannerColours) {
  Progress p({"Smith"});
  const console::CreatedFiles files{"CAPTUSRT.TXT", "", ""};
  console::show_completion(p.view(), true, &files);
  const console::Screen& s = p.con.screen();
  EXPECT_EQ(s.cell(5, 10).foreground, 9);
  EXPECT_EQ(s.cell(5, 11).foreground, 9);
  EXPECT_EQ(s.cell(5, 12).foreground, 25);
  EXPECT_EQ(s.cell(5, 12).background, 0);
  EXPECT_EQ(s.cell(5, 69).foreground, 25);
  EXPECT_EQ(s.cell(5, 70).foreground, 9);
  EXPECT_EQ(s.cell(5, 71).foreground, 9);
  EXPECT_EQ(s.cell(5, 71).ch, 0xC3);
  EXPECT_EQ(s.cell(5, 72).ch, 0xC4);
  EXPECT_EQ(s.cell(5, 9).ch, 0xC4);
}

// With no file list given, rows 2 to 4 keep the search header, although both file settings are on.
// The banner has the same length as the completed one, so it covers the same columns.
TEST(Completion, AbandonedBeforeTheReportFilesKeepsTheHeader) {
  Progress p({"Smith"}, make_settings(true, false, true, true, false));
  console::show_completion(p.view(), false, nullptr);
  ExpectedScreen s = frame(default_row3, " Creating SUBJECT File and LEFTOVER File");
  s.at(6, 5, "Smith");
  s.at(5, 10, "\xB4 WORDSNIPPER SEARCH ABANDONED...Press Esc key to continue.. \xC3");
  testing_support::expect_screen(p.con.screen(), s);
}

}  // namespace
