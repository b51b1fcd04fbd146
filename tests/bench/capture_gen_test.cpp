// The benchmark capture generator: the same seed gives the same bytes, and
// the capture is what the scanner expects (framed messages, CR LF lines,
// names as whole words and inside longer words, over-long messages).
#include <gtest/gtest.h>

#include <string>

#include "../../bench/capture_gen.hpp"

namespace {

std::string capture(std::uint64_t seed, std::uint64_t size, const std::vector<std::string>& pool) {
  std::string out;
  benchgen::write_capture(seed, size, pool, [&](std::string_view piece) { out.append(piece); });
  return out;
}

TEST(CaptureGenerator, SameSeedSameBytes) {
  const auto pool = benchgen::make_names(7, 500);
  EXPECT_EQ(pool, benchgen::make_names(7, 500));
  EXPECT_NE(pool, benchgen::make_names(8, 500));
  // A longer pool begins with the same names.
  const auto longer = benchgen::make_names(7, 2500);
  EXPECT_TRUE(std::equal(pool.begin(), pool.end(), longer.begin()));

  const std::string a = capture(7, 300000, pool);
  EXPECT_EQ(a, capture(7, 300000, pool));
  EXPECT_NE(a, capture(8, 300000, pool));
  EXPECT_GE(a.size(), 300000u);
  EXPECT_LT(a.size(), 340000u);
  EXPECT_EQ(benchgen::data_file("CAP", pool), benchgen::data_file("CAP", benchgen::make_names(7, 500)));
}

TEST(CaptureGenerator, CaptureHasTheShapeTheScannerNeeds) {
  const auto pool = benchgen::make_names(3, 1000);
  const std::string text = capture(3, 2000000, pool);
  // Every LF follows a CR and every CR is followed by an LF.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
    }
  }
  std::size_t starts = 0, ends = 0, longest = 0, lines_in_message = 0, high = 0, tabs = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t cut = text.find("\r\n", at);
    const std::string_view line(text.data() + at, cut - at);
    at = cut + 2;
    for (unsigned char c : line) {
      high += c >= 128;
      tabs += c == '\t';
    }
    if (line.find(benchgen::first_line_entry) != std::string_view::npos) {
      ++starts;
      lines_in_message = 1;
    } else if (line.substr(0, benchgen::last_line_entry.size()) == benchgen::last_line_entry) {
      ++ends;
      longest = std::max(longest, lines_in_message + 1);
    } else {
      ++lines_in_message;
    }
  }
  EXPECT_EQ(starts, ends);
  EXPECT_GT(starts, 1000u);
  EXPECT_GT(longest, 240u);
  EXPECT_GT(high, 100u);
  EXPECT_GT(tabs, 1000u);
  // Some name stands as a whole word, and some only inside a longer word.
  std::size_t whole = 0, inside = 0;
  for (const auto& name : pool) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (text.find(" " + name + " ") != std::string::npos) ++whole;
    if (text.find(upper + "ERS") != std::string::npos) ++inside;
  }
  EXPECT_GT(whole, 10u);
  EXPECT_GT(inside, 10u);
  const std::string dat = benchgen::data_file("CAP", pool);
  EXPECT_EQ(dat.substr(0, 43), "CAP\r\nMsg #\r\nSubj:\r\n--- end of message\r\n~~\r\n");
}

}  // namespace
