// The text dump of the screen.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"
#include "console/text_dump.hpp"

namespace {

// Checks that a dump gives 25 lines of UTF-8, blank rows included, and that colours leave the text
// unchanged.
TEST(TextDump, TwentyFiveLinesWithTrailingBlanksAndNulsRemoved) {
  console::Screen s;
  s.write_text("  a b   ");
  s.set_cursor(3, 1);
  // The explicit length keeps the NULs: the inner one shows as a blank, the last two are trimmed.
  s.write_text(std::string("x\0y\0\0", 5));
  s.set_cursor(25, 78);
  s.write_text("\xC9\xCD\xBB");
  const std::string dump = console::text_dump(s);
  std::string expected = "  a b\n\nx y\n";
  for (int r = 4; r <= 24; ++r) expected += "\n";
  expected += std::string(77, ' ') + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n";
  EXPECT_EQ(dump, expected);
}

TEST(TextDump, ColoursDoNotMatterToTheText) {
  console::Screen s;
  s.set_colours(0, 7);
  s.move_to_column(40);  // painted blanks are still blanks
  EXPECT_EQ(console::row_text(s, 1), "");
}

}  // namespace
