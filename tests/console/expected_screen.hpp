// An expected screen, built by placing code page 437 texts at rows and
// columns (1-based, as the console counts), compared row by row with a
// screen model or with the 25 lines the headless program prints.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/text_dump.hpp"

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
    for (unsigned char b : bytes) console::append_utf8(out, console::cp437_glyph(b));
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

}  // namespace testing_support
