// An expected screen, built by placing code page 437 texts at rows and
// columns (1-based, as the console counts), compared row by row with a
// screen model or with the 25 lines the headless program prints.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"
#include "console/screen.hpp"
#include "console/text_dump.hpp"
#include "console/progress.hpp"
#include "console/title_menu.hpp"

namespace testing_support {

// `count` copies of one byte.
inline std::string times(int count, unsigned char ch) { return std::string(static_cast<std::size_t>(count), static_cast<char>(ch)); }

struct ExpectedScreen {
  std::array<std::string, 25> rows;

  ExpectedScreen() { rows.fill(std::string(80, ' ')); }

  // Places `text` from `column` on; what would pass column 80 is a mistake
  // of the test.
  ExpectedScreen& at(int row, int column, std::string_view text) {
    std::string& r = rows[static_cast<std::size_t>(row - 1)];
    EXPECT_LE(column - 1 + static_cast<int>(text.size()), 80) << "test places text past column 80 on row " << row;
    r.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    r.resize(80, ' ');
    return *this;
  }
  // Blanks columns from..to of a row.
  ExpectedScreen& blank(int row, int from, int to) { return at(row, from, std::string(static_cast<std::size_t>(to - from + 1), ' ')); }

  // Row r (1..25) as UTF-8 with trailing blanks removed.
  std::string utf8(int row) const {
    std::string bytes = rows[static_cast<std::size_t>(row - 1)];
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
    std::string out;
    for (unsigned char b : bytes) base::append_utf8(out, base::cp437_glyph(b));
    return out;
  }
};

inline void expect_screen(const console::Screen& screen, const ExpectedScreen& expected) {
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(console::row_text(screen, r), expected.utf8(r)) << "row " << r;
}

inline void expect_rows(const std::vector<std::string>& rows, const ExpectedScreen& expected) {
  ASSERT_EQ(rows.size(), 25u);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], expected.utf8(r)) << "row " << r;
}

// The title frame of rows 1..3.
inline ExpectedScreen& title_frame(ExpectedScreen& s) {
  s.at(1, 1, "\xC9" + times(30, 0xCD) + " BBS WORD SNIPPER " + times(30, 0xCD) + "\xBB");
  s.at(2, 1, "\xBA").at(2, 80, "\xBA");
  s.at(3, 1, "\xBA").at(3, 80, "\xBA");
  return s;
}

struct MenuValues {
  std::string subject = "NO";
  std::string mode = "FIRST";
  std::string leftover = "NO";
  std::string upper = "YES";
  std::string sound = "OFF";
  std::string speed = " 7";  // columns 67.. as written
};

// The whole screen while the menu waits for a key.
inline ExpectedScreen menu_screen(const MenuValues& v = {}) {
  ExpectedScreen s;
  title_frame(s);
  s.at(4, 5, "\xDA" + times(70, 0xC4) + "\xBF");
  for (int r = 5; r <= 10; ++r) s.at(r, 5, "\xB3").at(r, 76, "\xB3");
  s.at(5, 13, "SET-UP MENU (Press highlighted keys to change settings)");
  s.at(6, 24, "<Esc> to terminate Menu or Program!");
  s.at(8, 6, "   Make Subject (F)ile:  ").at(8, 31, v.subject);
  s.at(8, 43, "Find First/All (N)ames:  ").at(8, 68, v.mode);
  s.at(9, 6, "  Make (L)eftover File:  ").at(9, 31, v.leftover);
  s.at(9, 47, "(U)pper Case Check:  ").at(9, 68, v.upper);
  s.at(10, 21, "(S)ound:  ").at(10, 31, v.sound);
  s.at(10, 53, "Speed Rating:").at(10, 67, v.speed);
  s.at(11, 5, "\xC0" + times(24, 0xC4) + "\xB6 <Enter> to START! \xC7" + times(25, 0xC4) + "\xD9");
  s.at(13, 10, "\xC9" + times(59, 0xCD) + "\xBB");
  for (int r = 14; r <= 23; ++r) s.at(r, 10, "\xBA").at(r, 70, "\xBA");
  s.at(24, 10, "\xC8" + times(59, 0xCD) + "\xBC");
  for (const auto& line : console::notice_text()) s.at(line.row, line.column, line.text);
  for (int r = 14; r <= 24; ++r) s.at(r, 71, "\xDB\xDB");
  s.at(25, 12, times(61, 0xDB));
  return s;
}

// Rows 1..25 of the progress screen before any name is drawn.
inline ExpectedScreen progress_frame(const std::string& row3, const std::string& row4 = "", const std::string& file = "CAPTURE.TXT") {
  ExpectedScreen s;
  title_frame(s);
  s.at(2, 3, " Searching:  " + file).at(2, 55, "Messages searched:  0");
  s.at(3, 3, row3).at(3, 59, "Names matched:  0");
  s.at(4, 1, "\xBA").at(4, 80, "\xBA");
  if (!row4.empty()) s.at(4, 3, row4);
  s.at(5, 1, "\xD3\xC2" + times(29, 0xC4) + "\xB4 NAMES SEARCHED \xC3" + times(29, 0xC4) + "\xC2\xBD");
  for (int r = 6; r <= 24; ++r) s.at(r, 2, "\xB3").at(r, 79, "\xB3");
  s.at(25, 2, "\xC0" + times(18, 0xC4) + std::string(console::version_banner) + times(18, 0xC4) + "\xD9");
  return s;
}

}  // namespace testing_support
