// Code page 437 glyphs and the text dump of the screen.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/text_dump.hpp"

namespace {

struct Glyph {
  unsigned char byte;
  char32_t code_point;
};

// Bytes below 32 are pictures here, not controls: 13 is a note, not a carriage return. Both 0 and
// 32 give a plain space, but 0xFF gives the no-break space.
TEST(Cp437, GlyphsOfTheBytesTheScreensUse) {
  const Glyph glyphs[] = {
      {0, U' '},       {32, U' '},      {'A', U'A'},     {'~', U'~'},     {1, U'\u263A'},  {7, U'\u2022'},
      {13, U'\u266A'}, {27, U'\u2190'}, {31, U'\u25BC'}, {127, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'},
      {0xB3, U'\u2502'}, {0xB4, U'\u2524'}, {0xB6, U'\u2562'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'},
      {0xBC, U'\u255D'}, {0xBD, U'\u255C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC2, U'\u252C'},
      {0xC3, U'\u251C'}, {0xC4, U'\u2500'}, {0xC7, U'\u255F'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xD3, U'\u2559'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
      {0xB0, U'\u2591'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Glyph& g : glyphs) {
    // Compared as numbers so that a failure prints code points; int{g.byte} likewise prints the
    // byte's value, not a character.
    EXPECT_EQ(static_cast<std::uint32_t>(console::cp437_glyph(g.byte)), static_cast<std::uint32_t>(g.code_point))
        << "byte " << int{g.byte};
  }
}

// For example, U+00E9 splits into the bits 00011 and 101001, giving C3 A9.
TEST(Cp437, Utf8OfOneTwoAndThreeBytes) {
  std::string out;
  console::append_utf8(out, U'A');
  console::append_utf8(out, U'\u00E9');
  console::append_utf8(out, U'\u2554');
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x94");
}

TEST(TextDump, TwentyFiveLinesWithTrailingBlanksAndNulsRemoved) {
  console::Screen s;
  s.write_text("  a b   ");
  s.set_cursor(3, 1);
  // The length is passed because the literal holds NULs and would otherwise end after x. The inner
  // NUL becomes a space, the trailing two are dropped.
  s.write_text(std::string("x\0y\0\0", 5));
  // Three glyphs from column 78 fill the row exactly to column 80, hence the 77 spaces expected
  // before them.
  s.set_cursor(25, 78);
  s.write_text("\xC9\xCD\xBB");
  const std::string dump = console::text_dump(s);
  std::string expected = "  a b\n\nx y\n";
  // Rows 4 to 24 were never written, yet each still gives an empty line.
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
