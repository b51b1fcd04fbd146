// The built program's failures, headless: the error boxes of a bad argument,
// of an extension no format section holds and of a first message that never
// ends, and the failure reports of a missing data file and message file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/expected_screen.hpp"
#include "run/error_box.hpp"
#include "support/expected_box.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::ExpectedScreen;
using testing_support::run_wordsnip;
using testing_support::Scratch;
using testing_support::times;

using testing_support::error_box;

ExpectedScreen title_with_box(const std::string& message) {
  ExpectedScreen s;
  testing_support::title_frame(s);
  error_box(s, message, run::ErrorKind::with_syntax_line);
  return s;
}

const std::string data_file = crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});

TEST(Errors, NoArgumentShowsTheMissingFileBox) {
  // Keys other than Esc are ignored; the exhausted script gives the Esc.
  for (const std::string& keys : {std::string(), std::string("x\r\n"), std::string("\0;\0H", 4)}) {
    Scratch scratch;
    const auto run = run_wordsnip(scratch, {}, keys);
    EXPECT_EQ(run.exit_status, 0);
    testing_support::expect_rows(run.rows, title_with_box("    MISSING SEARCH INFO FILE    "));
    EXPECT_TRUE(scratch.entries().empty());
  }
}

TEST(Errors, OnlyBlanksAreNoArgument) {
  Scratch scratch;
  const auto run = run_wordsnip(scratch, {"", "  "}, "");
  EXPECT_EQ(run.exit_status, 0);
  testing_support::expect_rows(run.rows, title_with_box("    MISSING SEARCH INFO FILE    "));
}

TEST(Errors, NameWithoutExtensionShowsTheBadFilenameBox) {
  for (const char* arg : {"capture.", "capture"}) {
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    const auto run = run_wordsnip(scratch, {arg}, "\x1b");
    EXPECT_EQ(run.exit_status, 0);
    testing_support::expect_rows(run.rows, title_with_box("BAD FILENAME FORMAT...extension required"));
    EXPECT_EQ(run.rows[7].substr(0, 13), std::string(13, ' '));  // the box starts at column 14
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"WORDSNIP.DAT"});
  }
}

TEST(Errors, ExtensionNotInTheDataFile) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.zip", crlf({"Msg 1", "---"}));
  const auto run = run_wordsnip(scratch, {"capture.zip"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  testing_support::expect_rows(run.rows, title_with_box("FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT"));
  EXPECT_EQ(run.rows[9].substr(0, 11), std::string(11, ' '));  // the box starts at column 12
  EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.zip"}));
}

TEST(Errors, MissingDataFileIsReportedUnderTheTitleFrame) {
  Scratch scratch;
  scratch.write("capture.txt", crlf({"Msg 1", "---"}));
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s;
  testing_support::title_frame(s);
  s.at(5, 1, "File not found (opening WORDSNIP.DAT)");
  testing_support::expect_rows(run.rows, s);
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"capture.txt"});
}

TEST(Errors, DataFileFoundIgnoringCase) {
  Scratch scratch;
  scratch.write("wordsnip.dat", data_file);
  scratch.write("Capture.Txt", crlf({"Msg 1", "---"}));
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "");  // Esc on the menu
  EXPECT_EQ(run.exit_status, 0);
  testing_support::expect_rows(run.rows, testing_support::menu_screen());
}

TEST(Errors, MissingMessageFileIsReportedOverTheProgressScreen) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  // The description comes a line end after the cursor, which the last name
  // of the grid left on row 6.
  ExpectedScreen s = testing_support::progress_frame(" for FIRST Names, Sound OFF, and UPPER CASE Check");
  s.at(6, 5, "Smith").at(6, 20, "Lee");
  s.at(7, 1, "File not found (opening CAPTURE.TXT)");  // the rest of the row stays
  testing_support::expect_rows(run.rows, s);
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"WORDSNIP.DAT"});
}

TEST(Errors, FirstMessageThatNeverEndsShowsTheKindTwoBox) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"TXT", "Msg", "Subj:", "@@END", "~~", "Smith"}));
  std::vector<std::string> lines{"Msg 1", "Subj: long"};
  for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i));
  scratch.write("capture.txt", crlf(lines));
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s = testing_support::progress_frame(" for FIRST Names, Sound OFF, and UPPER CASE Check");
  s.at(6, 5, "Smith");
  error_box(s, "Probable bad <Last Line> entry in .DAT file.", run::ErrorKind::without_syntax_line);
  for (int r = 8; r <= 25; ++r) {
    EXPECT_EQ(run.rows[static_cast<std::size_t>(r - 1)], s.utf8(r)) << "row " << r;
  }
  EXPECT_TRUE(scratch.exists("CAPTUSRT.TXT"));
}

TEST(Errors, AfterTheScreenTheRunTellsTheBatchsErrorOrHintOnStandardError) {
  // The screens stay; below them, on standard error, comes what a batch of
  // the same file tells. A folder of -o that is not there is a usage error
  // before the screen opens.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool data_file = true;
    std::string batch_words;  // what the batch tells, where the console's extension differs
    int status = 0;
  };
  const Case cases[] = {
      {"compressed without -z", {"capture.txt.gz"}, true,
       "wordsnip: capture.txt.gz: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension TXT.GZ; -z reads "
       "compressed files)\n",
       0},
      {"LF line ends", {"lf.txt"}, true, {}, 0},
      {"no data file", {"capture.txt"}, false, {}, 0},
      {"a data file that is not there", {"-d", "nosuch.dat", "capture.txt"}, true, {}, 0},
      {"a data file of LF line ends", {"-d", "lf.dat", "capture.txt"}, true, {}, 0},
      {"no folder for -o", {"-o", "nosuchdir", "capture.txt"}, true, {}, 2},
      {"nothing to tell", {"capture.txt"}, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    if (c.data_file) scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", crlf({"Msg 1", "Subj: hi", "Smith", "---"}));
    scratch.write("capture.txt.gz", "\x1f\x8b\x08");
    scratch.write("lf.txt", "Msg 1\nSubj: hi\nSmith\n---\n");
    scratch.write("lf.dat", "MSG CAP TXT\nMsg\nSubj:\n---\n~~\nSmith\n");
    const std::vector<std::string> before = scratch.entries();
    const auto run = run_wordsnip(scratch, c.args, "\r");
    EXPECT_EQ(run.exit_status, c.status);
    std::string told = c.batch_words;
    if (told.empty()) {
      std::vector<std::string> batch_args{"--batch"};
      batch_args.insert(batch_args.end(), c.args.begin(), c.args.end());
      Scratch again;
      for (const std::string& name : before) again.write(name, scratch.read(name));
      told = run_wordsnip(again, batch_args, "").errors;
    }
    EXPECT_EQ(run.errors, told);
    EXPECT_EQ(told.empty(), std::string(c.what) == "nothing to tell") << told;
    if (c.status == 2) {
      EXPECT_EQ(run.screen, "");
      EXPECT_EQ(scratch.entries(), before);
    }
  }
}

TEST(Errors, TheBoxOfACompressedFileWithoutDecompressIsTheSpecifiedOne) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt.gz", "\x1f\x8b\x08");
  const auto run = run_wordsnip(scratch, {"capture.txt.gz"}, "\r");
  testing_support::expect_rows(run.rows, title_with_box("FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT"));
}

}  // namespace
