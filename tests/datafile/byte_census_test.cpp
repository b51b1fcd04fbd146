// The byte census numbers lines exactly as the line reader cuts them: checked
// against the reader (and the reader's own line count) on random mixes of CR,
// LF, NUL, Ctrl-Z and letters, fed in blocks of several sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "datafile/byte_census.hpp"
#include "datafile/line_reader.hpp"

namespace {

using datafile::ByteCensus;

ByteCensus census_of(const std::string& bytes, std::size_t block, bool lf_ends = false) {
  ByteCensus census;
  census.lf_ends = lf_ends;
  for (std::size_t at = 0; at < bytes.size(); at += block) census.take(std::string_view(bytes).substr(at, block));
  return census;
}

struct ReaderView {
  std::uint64_t lines = 0;
  std::vector<std::uint64_t> marked_lines;  // lines holding the byte '#'
};

// A NUL and any ordinary byte act alike on the line ends (both clear an LF
// before them), so the lines that hold '#' in place of each NUL are the lines
// that hold a NUL.
ReaderView read_with_marks(std::string bytes, bool lf_ends = false) {
  for (char& c : bytes) {
    if (c == '\0') c = '#';
  }
  datafile::LineReader reader(7);
  reader.set_lf_ends_lines(lf_ends);
  reader.open_source(std::make_unique<input::MemorySource>(bytes), "test");
  ReaderView view;
  std::string line;
  while (reader.read_line(line)) {
    ++view.lines;
    EXPECT_EQ(reader.lines_read(), view.lines) << "the reader's own count";
    if (line.find('#') != std::string::npos && view.marked_lines.size() < ByteCensus::lines_kept) {
      view.marked_lines.push_back(view.lines);
    }
  }
  return view;
}

TEST(ByteCensus, NumbersLinesAsTheReaderDoes) {
  std::mt19937 random(15);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\r', '\n', '\x1a'};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 40);
    for (int i = 0; i < size; ++i) {
      const auto pick = random() % (round % 3 == 0 ? 8 : 7);  // a Ctrl-Z in one round of three
      bytes += alphabet[pick];
    }
    const ReaderView expected = read_with_marks(bytes);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      const ByteCensus census = census_of(bytes, block);
      ASSERT_EQ(census.lines, expected.lines) << testing::PrintToString(bytes) << " block " << block;
      ASSERT_EQ(census.nul_lines, expected.marked_lines) << testing::PrintToString(bytes) << " block " << block;
    }
  }
}

// The same when LF ends lines too (--check --lf).
TEST(ByteCensus, NumbersLinesAsTheReaderDoesWhenLfEndsLinesToo) {
  std::mt19937 random(16);
  const char alphabet[] = {'a', '\r', '\n', '\0', '\r', '\n', '\x1a'};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 40);
    for (int i = 0; i < size; ++i) bytes += alphabet[random() % (round % 3 == 0 ? 7 : 6)];
    const ReaderView expected = read_with_marks(bytes, true);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      const ByteCensus census = census_of(bytes, block, true);
      ASSERT_EQ(census.lines, expected.lines) << testing::PrintToString(bytes) << " block " << block;
      ASSERT_EQ(census.nul_lines, expected.marked_lines) << testing::PrintToString(bytes) << " block " << block;
    }
  }
}

TEST(ByteCensus, CountsLineEndsNulsAndTheFirstCtrlZ) {
  const std::string bytes = std::string("a\r\nb\0c\r\nd\ne\n\x1a", 13) + "more\r\n";
  const ByteCensus census = census_of(bytes, 4);
  EXPECT_EQ(census.cr_bytes, 2u);
  EXPECT_EQ(census.lf_bytes, 4u);
  EXPECT_EQ(census.nul_bytes, 1u);
  EXPECT_EQ(census.nul_lines, std::vector<std::uint64_t>{2});
  EXPECT_TRUE(census.ctrl_z);
  EXPECT_EQ(census.ctrl_z_offset, 12u);
  EXPECT_EQ(census.ctrl_z_line, 3u);  // "d\ne\n" is line 3, the mark ends it
  EXPECT_TRUE(census.ctrl_z_in_line);
  EXPECT_EQ(census.after_ctrl_z, 6u);
  EXPECT_EQ(census.bytes, 12u);

  const ByteCensus unix_lines = census_of("abc\ndef\n", 64);
  EXPECT_EQ(unix_lines.lines, 1u);
  EXPECT_EQ(unix_lines.cr_bytes, 0u);
  EXPECT_EQ(unix_lines.lf_bytes, 2u);
}

// A capture is UTF-8 when it holds well-formed sequences beyond ASCII and no
// byte that is no UTF-8, whatever blocks the bytes come in: a sequence cut
// between two blocks is one character.
TEST(ByteCensus, TellsACaptureWrittenInUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t characters;  // well-formed ones beyond ASCII
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"ASCII alone", "Smith\r\nLee\r\n", 0, false},
      {"two-, three- and four-byte characters", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", 3, true},
      {"code page 437", "M\x81ller \x82mile\r\n", 0, false},
      {"UTF-8 with one stray byte", "M\xC3\xBCller M\x81ller\r\n", 1, false},
      {"an overlong form", "\xC0\xAF \xC3\xA9", 1, false},
      {"a surrogate", "\xED\xA0\x80 \xC3\xA9", 1, false},
      {"a lead byte with no continuation", "\xC3 \xC3\xA9", 1, false},
      {"a continuation with no lead", "\xA9 \xC3\xA9", 1, false},
      {"a sequence the file's end cuts", "\xC3\xA9 \xE2\x82", 1, false},
      {"behind a Ctrl-Z nothing counts", "\xC3\xA9\x1a\x81", 1, true},
      {"a line end cuts a sequence", "\xC3\xA9 \xC3\r\n\xA9", 1, false},
  };
  for (const Case& c : cases) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
      const ByteCensus census = census_of(c.bytes, block);
      EXPECT_EQ(census.utf8_characters, c.characters);
      EXPECT_EQ(census.is_utf8(), c.utf8);
      if (c.characters > 0) {
        EXPECT_EQ(census.utf8_first_line, 1u);
      }
    }
  }
  EXPECT_EQ(census_of("a\r\nb\r\n\n\rc \xC3\xA9\r\n", 3).utf8_first_line, 3u);
}

}  // namespace
