// The conversions between the captures' encodings: each one by a table of
// cases, and the code page's way back for every byte it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/encoding.hpp"

namespace {

using base::Encoding;
using base::FromUtf8;

// Which fields of a row count depends on its fault, so the unused ones hold 0 or an empty string.
TEST(Encoding, FromUtf8) {
  struct Case {
    const char* what;
    std::string utf8;
    Encoding target;
    FromUtf8::Fault fault;
    std::string text;        // without a fault
    char32_t code_point;     // not_held
    std::size_t at;          // with a fault
  };
  // The offset counts bytes of the input and points at the start of the failing character: the cut
  // sequence after "ab" gives 2, not 4 where the text ends. The overlong row has UTF-8 as its
  // target, so even a conversion that changes nothing must check its input.
  const std::vector<Case> cases = {
      {"ASCII stays", "Smith", Encoding::cp437, FromUtf8::Fault::none, "Smith", 0, 0},
      {"ü is 129 in cp437", "M\xC3\xBCller", Encoding::cp437, FromUtf8::Fault::none, "M\x81ller", 0, 0},
      {"É is 144, ß 225, ░ 176", "\xC3\x89\xC3\x9F\xE2\x96\x91", Encoding::cp437, FromUtf8::Fault::none,
       "\x90\xE1\xB0", 0, 0},
      {"no-break space is 255", "\xC2\xA0", Encoding::cp437, FromUtf8::Fault::none, "\xFF", 0, 0},
      {"Ø is not in cp437", "x\xC3\x98", Encoding::cp437, FromUtf8::Fault::not_held, "", 0xD8, 1},
      {"ü is 252 in Latin-1", "M\xC3\xBCller", Encoding::latin1, FromUtf8::Fault::none, "M\xFCller", 0, 0},
      {"Ø is 216 in Latin-1", "\xC3\x98", Encoding::latin1, FromUtf8::Fault::none, "\xD8", 0, 0},
      {"€ is not in Latin-1", "ab\xE2\x82\xAC", Encoding::latin1, FromUtf8::Fault::not_held, "", 0x20AC, 2},
      {"UTF-8 stays", "\xE2\x82\xAC", Encoding::utf8, FromUtf8::Fault::none, "\xE2\x82\xAC", 0, 0},
      {"a lone continuation byte", "a\x81", Encoding::cp437, FromUtf8::Fault::not_utf8, "", 0, 1},
      {"an overlong form", "\xC0\xAF", Encoding::utf8, FromUtf8::Fault::not_utf8, "", 0, 0},
      {"a surrogate", "\xED\xA0\x80", Encoding::latin1, FromUtf8::Fault::not_utf8, "", 0, 0},
      {"a cut sequence", "ab\xE2\x82", Encoding::cp437, FromUtf8::Fault::not_utf8, "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FromUtf8 got = base::from_utf8(c.utf8, c.target);
    EXPECT_EQ(got.fault, c.fault);
    if (c.fault == FromUtf8::Fault::none) {
      EXPECT_EQ(got.text, c.text);
    } else {
      EXPECT_EQ(got.at, c.at);
    }
    // Only a well-formed character has a code point to report, so malformed input is judged by its
    // offset alone.
    if (c.fault == FromUtf8::Fault::not_held) {
      EXPECT_EQ(got.code_point, c.code_point);
    }
  }
}

// This holds only while no two bytes from 128 up share a glyph, and while the no-break space of
// 255 is kept apart from the space of 32.
TEST(Encoding, EveryCodePageByteComesBackFromItsGlyph) {
  for (int b = 128; b < 256; ++b) {
    std::string glyph;
    base::append_utf8(glyph, base::cp437_glyph(static_cast<unsigned char>(b)));
    const FromUtf8 back = base::from_utf8(glyph, Encoding::cp437);
    // Stops the test at the first fault, since the text means nothing then.
    ASSERT_EQ(back.fault, FromUtf8::Fault::none) << b;
    EXPECT_EQ(back.text, std::string(1, static_cast<char>(b))) << b;
  }
}

// UTF-8 can hold every character of the other two encodings, but a screen cell is one code page
// byte, so there a character without one becomes a question mark.
TEST(Encoding, ShownAsUtf8AndAsScreenCells) {
  EXPECT_EQ(base::to_utf8("M\x81LLER", Encoding::cp437), "M\xC3\xBCLLER");
  EXPECT_EQ(base::to_utf8("M\xFCLLER", Encoding::latin1), "M\xC3\xBCLLER");
  EXPECT_EQ(base::to_utf8("M\xC3\xBCLLER", Encoding::utf8), "M\xC3\xBCLLER");
  EXPECT_EQ(base::to_utf8("M\x81LLER", Encoding::utf8), "M\xC3\xBCLLER");  // no UTF-8: as code page 437

  EXPECT_EQ(base::to_screen_cells("M\x81ller", Encoding::cp437), "M\x81ller");
  // One cell for each character, not each byte: the two bytes of Ø give a single question mark and
  // the three of ░ give 0xB0.
  EXPECT_EQ(base::to_screen_cells("M\xC3\xBCller \xC3\x98 \xE2\x96\x91", Encoding::utf8), "M\x81ller ? \xB0");
  EXPECT_EQ(base::to_screen_cells("M\xFCller \xD8", Encoding::latin1), "M\x81ller ?");
  // Only the bad byte is replaced here, whereas to_utf8 above reads such text as code page 437.
  // The literal is split because b is a hex digit and would join the escape.
  EXPECT_EQ(base::to_screen_cells("a\xFF" "b", Encoding::utf8), "a?b");  // a byte that is no UTF-8
}

// UTF-8 has no table, so a caller must test for null before converting.
TEST(Encoding, ReportTable) {
  EXPECT_EQ(base::report_table(Encoding::utf8), nullptr);
  const base::Utf8Table& cp437 = *base::report_table(Encoding::cp437);
  std::string out = "kept:";
  // Tab, line feed, form feed and return pass through, while 1 and 127 become their glyphs. The
  // text already in the output must survive, as convert appends.
  cp437.convert("a\t\n\x0c\r\x01\x7f\x81\xB0\xFF", 10, out);
  EXPECT_EQ(out, "kept:a\t\n\x0c\r\xE2\x98\xBA\xE2\x8C\x82\xC3\xBC\xE2\x96\x91\xC2\xA0");
  out.clear();
  // Latin-1 bytes equal their code points, so 1 stays a control byte and 0x80 becomes U+0080, not
  // a code page glyph.
  base::report_table(Encoding::latin1)->convert("\x01\x80\xFC", 3, out);
  EXPECT_EQ(out, "\x01\xC2\x80\xC3\xBC");
}

}  // namespace
