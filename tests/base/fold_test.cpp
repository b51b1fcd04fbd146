// The fold of each encoding: every pair folds both ways to its capital, a
// small letter with no capital of its own goes with the plain one, what is
// no letter stays itself and separates words, the code page's glyphs agree
// with its pairs, and UTF-8 folds whole characters at the same length.
#include "base/fold.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/bytes.hpp"
#include "base/cp437.hpp"

namespace {

using base::Encoding;
using base::Fold;

struct FoldCase {
  Encoding encoding;
  std::string small;    // as written
  std::string capital;  // its fold
};

TEST(Fold, EachPairBothWaysAndTheSmallLettersWithNoCapital) {
  const FoldCase cases[] = {
      {Encoding::cp437, "a", "A"},        {Encoding::cp437, "z", "Z"},        {Encoding::cp437, "\x81", "\x9a"},
      {Encoding::cp437, "\x82", "\x90"},  {Encoding::cp437, "\x84", "\x8e"},  {Encoding::cp437, "\x94", "\x99"},
      {Encoding::cp437, "\x86", "\x8f"},  {Encoding::cp437, "\x91", "\x92"},  {Encoding::cp437, "\x87", "\x80"},
      {Encoding::cp437, "\xa4", "\xa5"},  {Encoding::cp437, "\xa0", "A"},     {Encoding::cp437, "\x85", "A"},
      {Encoding::cp437, "\x83", "A"},     {Encoding::cp437, "\x8a", "E"},     {Encoding::cp437, "\x88", "E"},
      {Encoding::cp437, "\x89", "E"},     {Encoding::cp437, "\x8d", "I"},     {Encoding::cp437, "\xa1", "I"},
      {Encoding::cp437, "\x8c", "I"},     {Encoding::cp437, "\x8b", "I"},     {Encoding::cp437, "\x95", "O"},
      {Encoding::cp437, "\xa2", "O"},     {Encoding::cp437, "\x93", "O"},     {Encoding::cp437, "\x97", "U"},
      {Encoding::cp437, "\xa3", "U"},     {Encoding::cp437, "\x96", "U"},     {Encoding::cp437, "\x98", "Y"},
      {Encoding::cp437, "\xe1", "\xe1"},  // ß has no capital
      {Encoding::latin1, "\xe0", "\xc0"}, {Encoding::latin1, "\xfe", "\xde"}, {Encoding::latin1, "\xe9", "\xc9"},
      {Encoding::latin1, "\xff", "Y"},    {Encoding::latin1, "\xdf", "\xdf"}, {Encoding::latin1, "\xf7", "\xf7"},
      {Encoding::utf8, "\xc3\xbc", "\xc3\x9c"},  // ü Ü
      {Encoding::utf8, "\xc3\xa9", "\xc3\x89"},  // é É
      {Encoding::utf8, "\xc3\xbf", "\xc5\xb8"},  // ÿ Ÿ
      {Encoding::utf8, "\xc5\x82", "\xc5\x81"},  // ł Ł
      {Encoding::utf8, "\xcf\x83", "\xce\xa3"},  // σ Σ
      {Encoding::utf8, "\xcf\x82", "\xce\xa3"},  // ς Σ
      {Encoding::utf8, "\xd0\xb6", "\xd0\x96"},  // ж Ж
      {Encoding::utf8, "\xc5\xbf", "\xc5\xbf"},  // ſ: its capital S is one byte
      {Encoding::utf8, "\xc3\x9f", "\xc3\x9f"},  // ß
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(std::string(base::encoding_name(c.encoding)) + " " + c.small);
    const Fold& fold = Fold::of(c.encoding);
    EXPECT_EQ(fold.folded(c.small), c.capital);
    EXPECT_EQ(fold.folded(c.capital), c.capital);
    EXPECT_EQ(fold.small_at(c.small, 0), c.small != c.capital || c.small == "\xe1" || c.small == "\xdf" ||
                                             c.small == "\xc5\xbf" || c.small == "\xc3\x9f")
        << "small";
    EXPECT_EQ(fold.letter_at(c.small, 0), c.small != "\xf7");
    EXPECT_FALSE(fold.small_at(c.capital, 0) && c.small != c.capital);
  }
}

// The code page's pairs agree with its glyphs: a pair's capital is the
// Latin-1 capital of the small letter's glyph, and a small letter with no
// capital in the code page goes with the plain letter of its glyph.
TEST(Fold, TheCodePagePairsAgreeWithItsGlyphs) {
  const Fold& fold = Fold::of(Encoding::cp437);
  const std::string plain_of_a_grave = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTY";  // the plain letters of U+00E0..U+00FF
  for (int b = 128; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const char32_t glyph = base::cp437_glyph(byte);
    const unsigned char folded = fold.fold_byte(byte);
    if (folded == byte) continue;
    SCOPED_TRACE(b);
    ASSERT_GE(glyph, 0xE0u);
    ASSERT_LE(glyph, 0xFFu);
    if (folded >= 128) {
      EXPECT_EQ(base::cp437_glyph(folded), glyph - 0x20);
    } else if (glyph == 0xFF) {
      EXPECT_EQ(folded, 'Y');
    } else {
      EXPECT_EQ(folded, static_cast<unsigned char>(plain_of_a_grave[glyph - 0xE0])) << "the plain capital";
    }
  }
  // The Greek signs, the currencies and the ordinals are no letters.
  for (const int sign : {224, 226, 227, 228, 229, 230, 234, 155, 156, 157, 159, 166, 167}) {
    EXPECT_FALSE(fold.letter_at(std::string(1, static_cast<char>(sign)), 0)) << sign;
  }
}

// The neighbours of an occurrence: a letter of the encoding on either side
// joins it to a longer word, a whole UTF-8 character is read, and a broken
// sequence is no letter.
TEST(Fold, TheLettersOnEitherSide) {
  const Fold& cp437 = Fold::of(Encoding::cp437);
  EXPECT_TRUE(cp437.letter_before("Jos\x82", 4));    // José
  EXPECT_TRUE(cp437.letter_at("Fran\x87oise", 4));  // Françoise
  EXPECT_FALSE(cp437.letter_at("Fran\xe2", 4));     // Γ is a sign
  const Fold& utf8 = Fold::of(Encoding::utf8);
  const std::string jose = "Jos\xc3\xa9";
  EXPECT_TRUE(utf8.letter_at(jose, 3));
  EXPECT_TRUE(utf8.letter_before(jose, 5));
  EXPECT_FALSE(utf8.letter_at("Jos\xc3", 3));                // cut short
  EXPECT_FALSE(utf8.letter_before("\xa9 Jos", 1));           // a lone continuation byte
  EXPECT_FALSE(utf8.letter_at("Jos\xe2\x80\x94", 3));        // an em dash
  EXPECT_FALSE(utf8.letter_before("\xc3\x97 Jos", 2));       // ×
  EXPECT_EQ(utf8.folded("Ren\xc3\xa9\xc3"), "REN\xc3\x89\xc3");  // the same length, a broken end kept
}

// Long texts fold as the byte rule says, in the blocks of ASCII and around
// the bytes from 128 up alike.
TEST(Fold, LongTextsFoldByteForByte) {
  std::string text;
  for (int b = 0; b < 256; ++b) text += std::string(b % 37, static_cast<char>('a' + b % 26)) + static_cast<char>(b);
  for (const Encoding encoding : {Encoding::cp437, Encoding::latin1}) {
    const Fold& fold = Fold::of(encoding);
    std::string expected;
    for (const char c : text) expected += static_cast<char>(fold.fold_byte(static_cast<unsigned char>(c)));
    EXPECT_EQ(fold.folded(text), expected);
  }
  const std::string ascii = "the quick brown fox jumps over the lazy dog {|}~`@[ 0123456789 ";
  const std::string utf8 = ascii + "\xc3\xa9" + ascii + "\xc3";
  EXPECT_EQ(Fold::of(Encoding::utf8).folded(utf8),
            base::upper_cased(ascii) + "\xc3\x89" + base::upper_cased(ascii) + "\xc3");
}

}  // namespace
