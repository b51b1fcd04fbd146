// Hostile input through the built binary: random bytes, a huge name list,
// lines and messages at the exact text limits, and files made of nothing but
// CR or Ctrl-Z bytes. None may crash the program or end it any other way
// than the rules say.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

using testing_support::completed;
using testing_support::crlf;
using testing_support::row_beginning_with;
using testing_support::run_wordsnip;
using testing_support::Scratch;

namespace {

const std::string data_file = crlf({"TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});
const std::string results_header = testing_support::results_header("CAPTURE.TXT");



TEST(Hostile, RandomBytesAreScannedToTheEnd) {
  // One megabyte of random bytes (fixed seed), with an empty First Line
  // entry so that every non-empty line starts a message, and names of
  // letters, high bytes and a blank. FIRST mode ends messages at a line that
  // begins with byte 128 (long, often over-long messages); ALL mode, whose
  // joined text would pass its limit on such messages, cuts two-line ones.
  std::mt19937 random(20240601);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1a') bytes[i] = 'Z';  // a Ctrl-Z would end the file at once
  }
  for (const bool all_mode : {false, true}) {
    SCOPED_TRACE(all_mode ? "ALL mode" : "FIRST mode");
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", crlf({"TXT", "", "S", all_mode ? "" : "\x80", "~~", "A", "\xE1", "Q Z", "ZZ"}));
    scratch.write("capture.txt", bytes);
    const auto run = run_wordsnip(scratch, {"capture.txt"}, all_mode ? "FLN\r" : "FL\r");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(completed(run)) << run.screen;
    EXPECT_EQ(scratch.read("CAPTUSRT.TXT").rfind(results_header, 0), 0u);
    EXPECT_EQ(scratch.read("capture.txt"), bytes);
  }
}

TEST(Hostile, HundredThousandNamesFillTheGridAndAreAllSearched) {
  std::vector<std::string> lines{"TXT", "Msg", "Subj:", "---", "~~"};
  // KnQ: a digit beside a name is a separator, so K9 would be a hit in K95.
  for (int k = 1; k <= 100000; ++k) lines.push_back("K" + std::to_string(k) + "Q");
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf(lines));
  scratch.write("capture.txt", crlf({"Msg 1", "Subj: a", "for k100000q and K95Q", "---", "Msg 2", "Subj: b",
                                     "only K96Q here", "---", "Msg 3", "Subj: c", "nobody", "---"}));
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "N\r");
  ASSERT_EQ(run.exit_status, 0);
  EXPECT_TRUE(completed(run)) << run.screen;
  // The grid holds names 1 to 95: 19 rows of five, the last on row 24.
  EXPECT_NE(run.rows[5].find("K1Q"), std::string::npos) << run.screen;
  EXPECT_NE(run.rows[23].find("K91Q"), std::string::npos) << run.screen;
  EXPECT_NE(run.rows[23].find("K95Q"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("K96Q"), std::string::npos) << run.screen;
  // The last name is searched like the first: k100000q fails the case check
  // only, and names beyond the grid are found (K96Q).
  const std::string results = scratch.read("CAPTUSRT.TXT");
  EXPECT_NE(results.find("***  Names found:  K95Q\n\r\r\nMsg 1"), std::string::npos);
  EXPECT_NE(results.find("***  Names found:  K96Q\n\r\r\nMsg 2"), std::string::npos);
  EXPECT_EQ(results.find("Msg 3"), std::string::npos);
}

TEST(Hostile, LinesAndJoinedTextsAtTheirExactLimits) {
  struct Case {
    const char* what;
    std::size_t line_length;  // of the body line
    bool all_mode;
    bool fails;
  };
  // The joined text of ALL mode is "Msg 1 " + line + " ": 7 bytes more.
  const Case cases[] = {
      {"a line of 32,766 bytes is read", 32766, false, false},
      {"a line of 32,767 bytes is refused", 32767, false, true},
      {"a joined text of 32,767 bytes is searched", 32760, true, false},
      {"a joined text of 32,768 bytes is refused", 32761, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line(c.line_length - 6, 'x');
    line += " Smith";
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    const std::string messages = crlf({"Msg 1", line, "---"}) + crlf({"Msg 2", "Smith", "---"});
    scratch.write("capture.txt", messages);
    const auto run = run_wordsnip(scratch, {"capture.txt"}, c.all_mode ? "N\r" : "\r");
    EXPECT_EQ(run.exit_status, 0);
    const std::string results = scratch.read("CAPTUSRT.TXT");
    if (c.fails) {
      EXPECT_GT(row_beginning_with(run, "Illegal function call"), 0) << run.screen;
      EXPECT_FALSE(completed(run));
      // A line over the limit stops the learning pass, before any report;
      // a joined text stops the search of message 1, after the header.
      EXPECT_EQ(results, c.all_mode ? results_header : "");
    } else {
      EXPECT_TRUE(completed(run)) << run.screen;
      EXPECT_NE(results.find("\r\n" + line + "\r\n"), std::string::npos);
      EXPECT_NE(results.find("Msg 2"), std::string::npos);
    }
  }
}

TEST(Hostile, FilesOfOnlyCrOrOnlyCtrlZHoldNoMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string data;
  };
  const Case cases[] = {
      {"only CR: empty lines, none holds the First Line entry", std::string(100000, '\r'), data_file},
      {"only CR with an empty First Line entry: empty lines start nothing", std::string(100000, '\r'),
       crlf({"TXT", "", "Subj:", "---", "~~", "Smith"})},
      {"only Ctrl-Z: the file ends at its first byte", std::string(100000, '\x1a'), data_file},
      {"Ctrl-Z after a message: nothing behind it is read",
       crlf({"Msg 1", "Smith", "---"}) + "\x1a" + crlf({"Msg 2", "Smith", "---"}), data_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", c.data);
    scratch.write("capture.txt", c.bytes);
    const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(completed(run)) << run.screen;
    const std::string results = scratch.read("CAPTUSRT.TXT");
    if (c.bytes[0] == 'M') {
      EXPECT_NE(results.find("Msg 1"), std::string::npos);
      EXPECT_EQ(results.find("Msg 2"), std::string::npos);
      EXPECT_NE(run.rows[1].find("Messages searched:  1 "), std::string::npos) << run.screen;
    } else {
      EXPECT_EQ(results, results_header);
      EXPECT_NE(run.rows[1].find("Messages searched:  0 "), std::string::npos) << run.screen;
    }
  }
}

}  // namespace
