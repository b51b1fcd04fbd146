// Cutting the message file into segments: where a cut may go (right behind a
// line after which framing always seeks a start line, read where the line
// rules take nothing back), and the cuts of a whole file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/segments.hpp"

namespace {

using namespace std::string_literals;

TEST(SegmentCuts, BehindTheFirstBoundaryLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t from;
    std::optional<std::size_t> want;
    std::string first = "Msg";
    std::string last = "---";
    bool ends_file = false;
    std::size_t look = 1000;
  };
  const std::string too_long = "---" + std::string(datafile::max_line_length - 2, 'a');
  const std::string longest = "---" + std::string(datafile::max_line_length - 3, 'a');
  const std::vector<Case> cases = {
      {"behind a CR", "x\r---\rMsg\r", 1, 6},
      {"an LF behind the CRs is swallowed", "x\r\n---\r\nMsg", 1, 8},
      {"a CR behind an LF may stay in its line", "\n\r---\r--- b\rz", 1, 12},
      {"an LF CR run goes on in the same line", "x\r---\n\r---\r--- b\rz", 1, 17},
      {"a line that contains the First Line entry", "x\r--- Msg\r--- ok\rz", 1, 17},
      {"a line that does not begin with the Last Line entry", "x\rz ---\r---\rz", 1, 12},
      {"a line with a NUL, read without it", "x\r---M\0sg\r--- ok\rz"s, 1, 17},
      {"a line with an LF", "x\r--\n-\r---\rz", 1, 11},
      {"a line with a Ctrl-Z", "x\r-\x1a--\r---\rz", 1, 11},
      {"a line over the limit", "x\r" + too_long + "\r---\rz", 1, too_long.size() + 7, "Msg", "---", false, 40000},
      {"a line at the limit", "x\r" + longest + "\rz", 1, longest.size() + 3},
      {"the start of the file", "\r---\rz", 0, 5},
      {"an empty Last Line entry begins every line", "x\rabc\rz", 1, 6, "Msg", ""},
      {"an empty First Line entry: only an empty line", "x\rabc\r\rz", 1, 7, "", ""},
      {"an empty First Line entry and a Last Line entry", "x\r---\r\r---\rz", 1, std::nullopt, "", "---"},
      {"no certain line end within the look", "x\rabc\r---\rz", 1, std::nullopt, "Msg", "---", false, 3},
      {"the bytes end before the LF can be told", "x\r---\r", 1, std::nullopt},
      {"the bytes end the file", "x\r---\r", 1, 6, "Msg", "---", true},
      {"the bytes end inside the line", "x\r---", 1, std::nullopt, "Msg", "---", true},
      {"not right before a Ctrl-Z", "x\r---\r\n\x1a\r---\rz", 1, 13},
      {"not right before a Ctrl-Z behind a lone CR", "x\r---\r\x1a", 1, std::nullopt, "Msg", "---", true},
      {"the bytes end before what follows the cut can be told", "x\r---\r\n", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan::find_cut(c.bytes, c.from, c.look, c.ends_file, c.first, c.last), c.want) << c.what;
  }
}

// When LF ends lines too: an LF is a certain end unless a CR stands before
// it, and a CR unless an LF does.
TEST(SegmentCuts, WhenLfEndsLinesToo) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {"behind an LF, ended by an LF", "x\n---\nMsg", 6},
      {"an LF CR is one end", "x\n\r---\n\rMsg", 8},
      {"an LF behind LF CR is not told from one behind a CR", "x\n\r\n---\nMsg", std::nullopt},
      {"behind a CR LF, ended by a CR", "x\r\n---\rz", 7},
      {"a line with an LF is two lines", "x\n-\n---\nz", 8},
      {"not right before a Ctrl-Z", "x\n---\n\x1a\n---\nz", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan::find_cut(c.bytes, 1, 1000, false, "Msg", "---", true), c.want) << c.what;
  }
  // Without it, LF is no end.
  EXPECT_EQ(scan::find_cut("x\n---\nMsg", 1, 1000, false, "Msg", "---"), std::nullopt);
}

TEST(SegmentCuts, OfAWholeFile) {
  std::string file;
  for (int i = 0; i < 40; ++i) file += "Msg " + std::to_string(i) + "\r\nbody\n\r\r\n--- end\r\n";
  datafile::SearchSetup setup;
  setup.first_line = "Msg";
  setup.last_line = "---";
  const input::MemorySource source(file);
  const std::vector<std::uint64_t> cuts = scan::find_segment_cuts(source, file.size(), 50, setup);
  ASSERT_FALSE(cuts.empty());
  std::uint64_t before = 0;
  for (const std::uint64_t cut : cuts) {
    EXPECT_GT(cut, before);
    EXPECT_LT(cut, file.size());
    EXPECT_EQ(file.substr(cut - 9, 9), "--- end\r\n") << "cut at " << cut;
    before = cut;
  }
  // Each multiple of 50 finds the next end line behind it (a message is 25
  // bytes and a little more), so no two multiples give the same cut.
  EXPECT_EQ(cuts.size(), (file.size() - 1) / 50);
}

}  // namespace
