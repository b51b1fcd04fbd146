// The UTF-8 test that decides whether a report name may be cut back to a
// whole character and whether a file name goes into JSON as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.hpp"

namespace {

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

}  // namespace
