// The text of a capture as HTML: each encoding's bytes as the characters a
// browser shows, never as markup, and file names as links that stay beside
// the report.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "scan/html_text.hpp"

namespace {

using base::Encoding;
using namespace std::string_literals;

TEST(HtmlText, EveryByteBecomesTextAndNoneMarkup) {
  struct Case {
    const char* what;
    Encoding encoding;
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"markup's five", Encoding::cp437, "<a href=\"x\">'&'</a>",
       "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
      {"a closing tag of the block", Encoding::utf8, "</pre><script>", "&lt;/pre&gt;&lt;script&gt;"},
      {"an entity stays as typed", Encoding::latin1, "&lt;", "&amp;lt;"},
      {"box drawing of code page 437", Encoding::cp437, "\xC9\xCD\xBB\xB3\xC4", "╔═╗│─"},
      {"code page 437 letters", Encoding::cp437, "M\x81LLER", "MüLLER"},
      {"code page 437's control glyphs", Encoding::cp437, "\x01\x02\x1B", "☺☻←"},
      {"the controls it leaves as they are", Encoding::cp437, "a\0b\nc\x0C\r\x7F"s, "a␀b␊c␌␍␡"},
      {"a tab stays", Encoding::cp437, "a\tb", "a\tb"},
      {"Latin-1 by code point", Encoding::latin1, "M\xFCller \xE9", "Müller é"},
      {"Latin-1's controls", Encoding::latin1, "\x01\x7F\x85\x9F"s, "␁␡\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"well-formed UTF-8", Encoding::utf8, "Ren\xC3\xA9 \xE2\x95\x94 \xF0\x9F\x98\x80", "René ╔ 😀"},
      {"a byte that is no UTF-8", Encoding::utf8, "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"an overlong form, byte by byte", Encoding::utf8, "\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", Encoding::utf8, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8's controls", Encoding::utf8, "\x1B[31m\xC2\x85"s, "␛[31m\xEF\xBF\xBD"},
      {"nothing", Encoding::utf8, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "kept:";
    scan::append_html_text(out, c.bytes, c.encoding);
    EXPECT_EQ(out, "kept:" + c.want);
  }
}

TEST(HtmlText, PlainRunsCopiedWholeGiveWhatTheRuleGivesByteByByte) {
  std::mt19937 random(33);
  for (const Encoding encoding : {Encoding::cp437, Encoding::latin1, Encoding::utf8}) {
    for (int round = 0; round < 200; ++round) {
      // Mostly text, with markup, controls, high bytes and pieces of UTF-8.
      std::string bytes;
      const char* pieces[] = {"Smith ", "<", "&", "\x1b", "\xC3\xA9", "\xC3", "\xA9", "\xE2\x95", "\xFF", "'", "\0"};
      for (int i = 0; i < 40; ++i) {
        const std::size_t k = random() % 11;
        bytes += k == 10 ? std::string(1, '\0') : std::string(pieces[k]);
      }
      std::string fast, rule;
      scan::append_html_text(fast, bytes, encoding);
      scan::append_encoded(rule, bytes, encoding);
      ASSERT_EQ(fast, rule) << static_cast<int>(encoding) << " " << round;
    }
    // Runs are read eight bytes at a time: every byte value at every place
    // of such a word, and of the bytes left behind the last whole one.
    for (int b = 0; b < 256; ++b) {
      for (std::size_t at = 0; at < 19; ++at) {
        std::string bytes = "plain text of ascii";
        bytes[at] = static_cast<char>(b);
        std::string fast, rule;
        scan::append_html_text(fast, bytes, encoding);
        scan::append_encoded(rule, bytes, encoding);
        ASSERT_EQ(fast, rule) << static_cast<int>(encoding) << " byte " << b << " at " << at;
      }
    }
  }
}

TEST(HtmlText, LinkPathsNameAFileBesideTheReport) {
  EXPECT_EQ(scan::link_path("BBSSRT.CAP.2.HTM"), "BBSSRT.CAP.2.HTM");
  EXPECT_EQ(scan::link_path("A B\"<>#?:/\\%"), "A%20B%22%3C%3E%23%3F%3A%2F%5C%25");
  EXPECT_EQ(scan::link_path("M\xC3\xBC"), "M%C3%BC");
  EXPECT_EQ(scan::link_path("javascript:x"), "javascript%3Ax");
}

}  // namespace
