// Code page 437 glyphs and their UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "base/cp437.hpp"

namespace {

struct Glyph {
  unsigned char byte;
  char32_t code_point;
};

// Byte 0 shows as a plain space but 255 as the no-break space, so the two blanks stay distinct.
// The control bytes are here for their pictures, not their effect.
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
    // The byte is widened to int because a stream would write an unsigned char as a character.
    EXPECT_EQ(static_cast<std::uint32_t>(base::cp437_glyph(g.byte)), static_cast<std::uint32_t>(g.code_point))
        << "byte " << int{g.byte};
  }
}

// UTF-8 grows a byte at U+0080 and again at U+0800. Using one string for all three also checks
// that append_utf8 keeps what is already there.
TEST(Cp437, Utf8OfOneTwoAndThreeBytes) {
  std::string out;
  base::append_utf8(out, U'A');
  base::append_utf8(out, U'\u00E9');
  base::append_utf8(out, U'\u2554');
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x94");
}

}  // namespace
