// The letter tests and the fold that name matching asks; the line tests of
// framing; the UTF-8 test that decides whether a report name may be cut back
// to a whole character and whether a file name goes into JSON as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/bytes.hpp"

namespace {

// Only A..Z and a..z are letters, only a..z are small, and the fold sends
// a..z to A..Z and every other byte to itself: the bytes next to the letters'
// ranges, digits, blanks, control bytes and code page 437's letters from 128
// up (a letter with bit 5 cleared or set is one of them) are none.
TEST(Letters, LetterSmallAndFold) {
  struct Case {
    unsigned char byte;
    bool letter;
    bool small;
    unsigned char folded;
  };
  const Case cases[] = {
      {'A', true, false, 'A'},    {'Z', true, false, 'Z'},    {'a', true, true, 'A'},
      {'z', true, true, 'Z'},     {'m', true, true, 'M'},     {'@', false, false, '@'},
      {'[', false, false, '['},   {'`', false, false, '`'},   {'{', false, false, '{'},
      {'0', false, false, '0'},   {'9', false, false, '9'},   {' ', false, false, ' '},
      {'\'', false, false, '\''}, {'\t', false, false, '\t'}, {0x00, false, false, 0x00},
      {0x7F, false, false, 0x7F}, {0x80, false, false, 0x80}, {0x82, false, false, 0x82},
      {0xC1, false, false, 0xC1}, {0xE1, false, false, 0xE1}, {0xFF, false, false, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(base::is_letter(c.byte), c.letter);
    EXPECT_EQ(base::is_small(c.byte), c.small);
    EXPECT_EQ(base::capital_of[c.byte], c.folded);
  }
  int letters = 0, small = 0, changed = 0;
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    letters += base::is_letter(c);
    small += base::is_small(c);
    changed += base::capital_of[c] != c;
    EXPECT_EQ(base::is_letter(c), base::is_capital(base::capital_of[c])) << b;
  }
  EXPECT_EQ(letters, 52);
  EXPECT_EQ(small, 26);
  EXPECT_EQ(changed, 26);
}

TEST(Utf8, WellFormedOnly) {
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"plain.cap", true},
      {"\xC3\xA9t\xC3\xA9", true},        // été
      {"\xE2\x82\xAC", true},             // the euro sign
      {"\xF0\x9F\x98\x80", true},         // a character beyond the first plane
      {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF, the last one
      {"abcd\xC3", false},                // cut short
      {"\xC3(", false},                   // no continuation byte
      {"\xC0\xAF", false},                // an overlong form of '/'
      {"\xE0\x80\xAF", false},            // overlong in three bytes
      {"\xED\xA0\x80", false},            // a surrogate
      {"\xF4\x90\x80\x80", false},        // beyond U+10FFFF
      {"\x82t\x82t\x82t", false},         // code page 437 letters
      {"\x80", false},                    // a lone continuation byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::is_utf8(c.text), c.utf8) << testing::PrintToString(c.text);
  }
}

TEST(Base64, PadsTheLastGroup) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x80", "//6A"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base::base64(bytes), text) << bytes;
}

}  // namespace

// A name with control bytes is quoted so that a shell gives its bytes back,
// and one without stays as it is; an error's words keep to one line.
TEST(ShownNames, ControlBytesAreQuotedAsAShellReadsThemBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"tree/a b.cap", "tree/a b.cap"},
      {"it's.cap", "it's.cap"},
      {"a\nb.cap", "'a'$'\\n''b.cap'"},
      {"it's\x01.cap", "'it'\\''s'$'\\001''.cap'"},
      {std::string("\t\r\x7f\x00x", 5), "$'\\t\\r\\177\\000''x'"},
      {"x\x1b", "'x'$'\\033'"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(base::shown_name(name), shown) << name;
  // bash reads each quoted name back byte for byte (a NUL aside, which no
  // file name holds).
  if (std::system("bash -c true >/dev/null 2>&1") == 0) {
    const std::string script = testing::TempDir() + "shown_name.sh";
    for (const auto& [name, shown] : cases) {
      if (name.find('\0') != std::string::npos || shown == name) continue;
      FILE* file = std::fopen(script.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fputs(("printf %s " + shown + "\n").c_str(), file);
      std::fclose(file);
      FILE* out = ::popen(("bash " + script).c_str(), "r");
      ASSERT_NE(out, nullptr);
      std::string got;
      char buffer[256];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) got.append(buffer, n);
      ::pclose(out);
      EXPECT_EQ(got, name) << shown;
    }
    std::remove(script.c_str());
  }
  EXPECT_EQ(base::without_control_bytes("Bad file name (opening a\nb\x01.cap)"),
            "Bad file name (opening a\\nb\\001.cap)");
}

// A line contains an entry where the entry stands in it, byte for byte; an
// empty line contains nothing, and every other line the empty entry.
TEST(LineTests, ContainsFindsTheEntryWhereverItStands) {
  struct Case {
    std::string_view line, entry;
    bool contains;
  };
  const Case cases[] = {
      {"", "", false},           {"", "Msg", false},          {"x", "", true},
      {"Msg #1", "Msg", true},   {"a Msg", "Msg", true},      {"aMsgb", "Msg", true},
      {"Ms", "Msg", false},      {"MsMsMsg", "Msg", true},    {"MsMsMs", "Msg", false},
      {"aaab", "aab", true},     {"aaa", "aab", false},       {"M", "M", true},
      {"\x90\x90x", "\x90x", true}, {std::string_view("a\0b", 3), std::string_view("\0b", 2), true},
      {"msg", "Msg", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::contains(c.line, c.entry), c.contains) << '"' << c.line << "\" / \"" << c.entry << '"';
  }
}
