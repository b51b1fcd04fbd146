// Whole runs of the program, headless: the report files byte for byte, the
// over-long copy, the subject file, the refusal to write over the message
// file, and the kind 2 box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::after_label;
using testing_support::completed;
using testing_support::crlf;
using testing_support::hit_header;
using testing_support::leftover_header;
using testing_support::results_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
using testing_support::subject_header;

// Reads the bytes untranslated, because the CR and LF pairs in the reports are part of what is
// compared. A file that can't be opened is reported here by name, but the test goes on with an
// empty string, so a mismatch further down may just follow from that first failure.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(WORDSNIP_TEST_DATA) + "/scan/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Both counters come back as the text on the screen, not as numbers, so callers compare with "2"
// or "0", and whatever else covers the counter would show up in the comparison.
std::string messages_searched(const RunResult& run) { return after_label(run, 1, "Messages searched:"); }
std::string names_matched(const RunResult& run) { return after_label(run, 2, "Names matched:"); }
// Stands between a hit header and the copied message, and once after the header of the leftover
// file. The helper headers don't include it, so each expectation has to add it.
const std::string separator = "\n\r\r\n";

// The worked example (and a second message without a hit), with the subject
// and leftover files on.
TEST(ScanRun, WorkedExampleGoldenFiles) {
  // The size is kept beside the golden name so that the length is also pinned by a number in the
  // code, which a regenerated golden file can't change unnoticed.
  struct ModeCase {
    const char* keys;
    const char* results;
    std::size_t size;
    const char* names_matched;
  };
  // In the keys, F turns the subject file on, L the leftover file, N changes from FIRST to ALL
  // names, and Enter starts the search. The same capture gives one matched name in FIRST mode and
  // two in ALL mode, while the subject and leftover files must come out the same in both.
  for (const ModeCase& mode : {ModeCase{"FL\r", "MAILSRT.CAP.first", 191, "1"},
                               ModeCase{"FLN\r", "MAILSRT.CAP.all", 168, "2"}}) {
    SCOPED_TRACE(mode.keys);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", golden("WORDSNIP.DAT"));
    scratch.write("mail.cap", golden("mail.cap"));
    const RunResult run = run_wordsnip(scratch, {"mail.cap"}, mode.keys);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(completed(run)) << run.screen;
    EXPECT_EQ(scratch.read("MAILSRT.CAP").size(), mode.size);
    EXPECT_EQ(scratch.read("MAILSRT.CAP"), golden(mode.results));
    EXPECT_EQ(scratch.read("MAILSUB.CAP"), golden("MAILSUB.CAP"));
    EXPECT_EQ(scratch.read("MAILLFT.CAP"), golden("MAILLFT.CAP"));
    // The message file is an input and must keep its bytes through the run.
    EXPECT_EQ(scratch.read("mail.cap"), golden("mail.cap"));
    EXPECT_EQ(messages_searched(run), "2");
    EXPECT_EQ(names_matched(run), mode.names_matched);
    // The notices take consecutive rows in the order results, subject, leftover. The rows are
    // indexed from 0, so these are the second to fourth rows of the screen.
    EXPECT_NE(run.rows[1].find("MAILSRT.CAP created"), std::string::npos);
    EXPECT_NE(run.rows[2].find("MAILSUB.CAP created"), std::string::npos);
    EXPECT_NE(run.rows[3].find("MAILLFT.CAP created"), std::string::npos);
  }
}

TEST(ScanRun, DefaultSettingsMakeOnlyTheResultsFile) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", golden("WORDSNIP.DAT"));
  scratch.write("mail.cap", golden("mail.cap"));
  const RunResult run = run_wordsnip(scratch, {"mail.cap"}, "\r");
  EXPECT_EQ(scratch.read("MAILSRT.CAP"), golden("MAILSRT.CAP.first"));
  // The whole folder is listed, so a subject or leftover file made without F or L would fail here.
  // The names are in byte order, which puts the capitals before mail.cap.
  EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"MAILSRT.CAP", "WORDSNIP.DAT", "mail.cap"}));
}

TEST(ScanRun, NoHitLeavesTheHeaderLineAlone) {
  Scratch scratch;
  // The section gives the extension, the start of a message, the subject label and the last line
  // of a message; the names to search for follow the "~~" line. A name that occurs nowhere in the
  // capture leaves both messages without a hit.
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Nobody"}));
  scratch.write("mail.cap", golden("mail.cap"));
  const RunResult run = run_wordsnip(scratch, {"mail.cap"}, "N\r");
  EXPECT_TRUE(completed(run));
  EXPECT_EQ(scratch.read("MAILSRT.CAP"), results_header("MAIL.CAP"));
  // Pins the header length by number, independently of the results_header helper used in the
  // comparison above.
  EXPECT_EQ(scratch.read("MAILSRT.CAP").size(), 40u);
  EXPECT_EQ(messages_searched(run), "2");
  EXPECT_EQ(names_matched(run), "0");
}

const std::string news_dat = crlf({"MSG", "Msg", "Subj:", "---", "~~", "Smith"});

// Underline at position 1, after a tab, an empty line, a message shorter
// than the subject position, and a last message cut short by the end of the
// file, all with the subject and leftover files on.
TEST(ScanRun, ReportFileDetails) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  scratch.write("news.msg", crlf({"Msg 1", "From: a", "Subj: one", "Smith at the start", "", "---",
                                  "Msg 2", "From: b", "Subj: two", "\tSmith\ttab", "---",
                                  "Msg 3", "---",
                                  "Msg 4", "From: d", "Subj: four", "Smith"}));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "FL\r");
  EXPECT_TRUE(completed(run)) << run.screen;
  EXPECT_EQ(messages_searched(run), "4");
  EXPECT_EQ(names_matched(run), "3");
  // A tab counts as one character for the underline: in "\tSmith\ttab" the name starts at position
  // 2, so one blank goes before the tildes. The copy of message 4, which has no end line, closes
  // with an empty line. Message 3 has no hit and is absent here.
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"),
            results_header("NEWS.MSG") +
                hit_header("SMITH", false) + separator +
                "Msg 1\r\nFrom: a\r\nSubj: one\r\nSmith at the start\r\n~~~~~\r\n\r\n---\r\n" +
                hit_header("SMITH", false) + separator +
                "Msg 2\r\nFrom: b\r\nSubj: two\r\n\tSmith\ttab\r\n ~~~~~\r\n---\r\n" +
                hit_header("SMITH", false) + separator +
                "Msg 4\r\nFrom: d\r\nSubj: four\r\nSmith\r\n~~~~~\r\n\r\n");
  EXPECT_EQ(scratch.read("NEWSSUB.MSG"),
            subject_header("NEWS.MSG") + "Subj: one\r\nSubj: two\r\n\r\nSubj: four\r\n");
  EXPECT_EQ(scratch.read("NEWSLFT.MSG"), leftover_header("NEWS.MSG") + separator + "Msg 3\r\n---\r\n");
}

// Lee comes first in the text but Smith first in the list, so the header order shows which of the
// two is followed. Smith and Lee both occur twice and count once. "Jo Ann" is split over two lines
// and is found only because the lines are joined with a blank before the search.
TEST(ScanRun, AllModeNamesInListOrderEachOnce) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"MSG", "Msg", "Subj:", "---", "~~", "Smith", "", "Lee", "Jo Ann", ""}));
  scratch.write("news.msg", crlf({"Msg 1 from Lee", "Subj: Jo", "Ann and Smith, Lee, Smith", "---"}));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "N\r");
  // A copy made in ALL mode has no underline lines.
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"), results_header("NEWS.MSG") + hit_header("SMITH, LEE, JO ANN", true) +
                                              separator + "Msg 1 from Lee\r\nSubj: Jo\r\n" +
                                              "Ann and Smith, Lee, Smith\r\n---\r\n");
  EXPECT_EQ(names_matched(run), "3");
  // Names 1, 3 and 4 are marked; the empty name 2 is not.
  EXPECT_NE(run.rows[5].find("*Smith"), std::string::npos) << run.rows[5];
  EXPECT_NE(run.rows[5].find("*Lee"), std::string::npos) << run.rows[5];
  EXPECT_NE(run.rows[5].find("*Jo Ann"), std::string::npos) << run.rows[5];
  // A mark on an empty name would show as a star with a blank behind it.
  EXPECT_EQ(run.rows[5].find("* "), std::string::npos) << run.rows[5];
}

std::vector<std::string> numbered(const std::string& first, int count, const std::string& end) {
  std::vector<std::string> lines = {first};
  for (int i = 2; i < count; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back(end);
  return lines;
}

TEST(ScanRun, OverLongCopyHoldsTwoHundredFortyLines) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  std::vector<std::string> second = numbered("Msg 2", 300, "---");
  second[1] = "Subj: long, from Smith";
  scratch.write("news.msg", crlf({"Msg 1", "Subj: short", "---"}) + crlf(second));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "\r");
  EXPECT_TRUE(completed(run));
  EXPECT_EQ(messages_searched(run), "2");
  std::string expected = results_header("NEWS.MSG") + hit_header("SMITH", false) + separator;
  for (int j = 1; j <= 238; ++j) {
    expected += second[static_cast<std::size_t>(j - 1)] + "\r\n";
    if (j == 2) expected += std::string(17, ' ') + "~~~~~\r\n";
  }
  expected += "*** MESSAGE SIZE EXCEEDED...NO FURTHER LINES ACCEPTED! ***\r\n---\r\n";
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"), expected);
}

TEST(ScanRun, SubjectPositionBeyondTheBufferGivesEmptyLines) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  std::vector<std::string> first = numbered("Msg 1", 300, "---");
  first[259] = "Subj: far down";
  scratch.write("news.msg", crlf(first) + crlf({"Msg 2", "Subj: near", "---"}));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "F\r");
  EXPECT_TRUE(completed(run));
  EXPECT_EQ(scratch.read("NEWSSUB.MSG"), subject_header("NEWS.MSG") + "\r\n\r\n");
}

TEST(ScanRun, AReportFileThatWouldBeTheMessageFileIsRefused) {
  const std::string message = crlf({"Msg 1", "Subj: a", "Smith", "---"});
  struct RefusalCase {
    const char* file;
    const char* keys;
    std::vector<std::string> entries;  // after the run
  };
  // A report name takes the first five characters of the file name, then SRT, SUB or LFT, in
  // capitals. Thus abcdesub.msg leads to ABCDESUB.MSG, which is refused as the same file although
  // the two names differ in case.
  const std::vector<RefusalCase> cases = {
      {"abcdesrt.msg", "\r", {"WORDSNIP.DAT", "abcdesrt.msg"}},
      // The results file comes first and keeps its header line.
      {"abcdesub.msg", "F\r", {"ABCDESRT.MSG", "WORDSNIP.DAT", "abcdesub.msg"}},
      {"abcdelft.msg", "L\r", {"ABCDESRT.MSG", "WORDSNIP.DAT", "abcdelft.msg"}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.file);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", news_dat);
    scratch.write(c.file, message);
    const RunResult run = run_wordsnip(scratch, {c.file}, c.keys);
    // A run from the menu ends with status 0 even when it stops on an error, so the screen text is
    // what shows the refusal.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.screen.find("File already open"), std::string::npos) << run.screen;
    EXPECT_EQ(scratch.read(c.file), message);
    EXPECT_EQ(scratch.entries(), c.entries);
  }
}

TEST(ScanRun, AReportFileLinkedToTheMessageFileIsRefused) {
  const std::string message = crlf({"Msg 1", "Subj: a", "Smith", "---"});
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  scratch.write("abcdexyz.msg", message);
  // The names abcdexyz.msg and ABCDESRT.MSG differ in more than case, so comparing names isn't
  // enough: the link has to be recognised as leading to the message file, or opening the report
  // would overwrite the messages.
  std::filesystem::create_symlink("abcdexyz.msg", scratch.dir / "ABCDESRT.MSG");
  const RunResult run = run_wordsnip(scratch, {"abcdexyz.msg"}, "\r");
  EXPECT_NE(run.screen.find("File already open"), std::string::npos) << run.screen;
  EXPECT_EQ(scratch.read("abcdexyz.msg"), message);
}

TEST(ScanRun, FirstMessageWithoutAnEndIsTheKindTwoBox) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  // No line of the file is "---", so the first message never ends. Its first line holds a name
  // from the list, which shows that a hit in an unfinished message isn't written.
  scratch.write("news.msg", crlf(numbered("Msg 1 from Smith", 300, "no end")));
  // Neither the x nor the second Enter is an Esc, so they must not turn this into an abandoned
  // search.
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "FL\rx\r");
  EXPECT_EQ(run.exit_status, 0);
  // The box spans columns 12..68 of rows 8..14 over the progress screen.
  const std::string bar = [] {
    // The box is 57 columns wide, and its two corners leave 55 for the bar. Each repetition is one
    // character of three UTF-8 bytes.
    std::string s;
    for (int i = 0; i < 55; ++i) s += "\xE2\x95\x90";
    return s;
  }();
  // Row 8 of the screen is index 7, so the box runs from index 7 to 13, and index 14 below must be
  // free of its border.
  EXPECT_NE(run.rows[7].find("\xE2\x95\x94" + bar + "\xE2\x95\x97"), std::string::npos) << run.rows[7];
  EXPECT_NE(run.rows[9].find("\xE2\x95\x91     Probable bad <Last Line> entry in .DAT file.      \xE2\x95\x91"),
            std::string::npos)
      << run.rows[9];
  EXPECT_NE(run.rows[10].find("Restart with correct file info"), std::string::npos);
  EXPECT_NE(run.rows[12].find("Press Esc key to exit..."), std::string::npos);
  EXPECT_NE(run.rows[13].find("\xE2\x95\x9A" + bar + "\xE2\x95\x9D"), std::string::npos) << run.rows[13];
  EXPECT_EQ(run.screen.find("Syntax ="), std::string::npos);
  EXPECT_EQ(run.rows[14].find("\xE2\x95\x90"), std::string::npos) << run.rows[14];
  // The progress screen stays under it, without the completion banner.
  EXPECT_NE(run.rows[1].find(" Searching:  NEWS.MSG"), std::string::npos) << run.rows[1];
  EXPECT_EQ(run.screen.find("WORDSNIPPER SEARCH"), std::string::npos);
  // The report files hold their header lines only.
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"), results_header("NEWS.MSG"));
  EXPECT_EQ(scratch.read("NEWSSUB.MSG"), subject_header("NEWS.MSG"));
  EXPECT_EQ(scratch.read("NEWSLFT.MSG"), leftover_header("NEWS.MSG"));
}

TEST(ScanRun, WhatWasWrittenStaysAfterAFailure) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  // Message 2's joined text is too long to hold in ALL mode.
  scratch.write("news.msg", crlf({"Msg 1", "Subj: Smith", "---", "Msg 2", std::string(20000, 'a'),
                                  std::string(20000, 'b'), "---"}));
  // N matters here: ALL mode joins the lines of a message, and the two lines of 20000 characters
  // are too long only together. Message 1 was already written by then and must survive the error.
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "N\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.screen.find("Illegal function call"), std::string::npos) << run.screen;
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"),
            results_header("NEWS.MSG") + hit_header("SMITH", true) + separator + "Msg 1\r\nSubj: Smith\r\n---\r\n");
}

TEST(ScanRun, OverLongLineIsIllegalFunctionCall) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  // Here a single line is too long by itself, so the error comes in FIRST mode too, without any
  // joining.
  scratch.write("news.msg", crlf({"Msg 1", "Subj: Smith", "---", "Msg 2", std::string(32767, 'a'), "---"}));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.screen.find("Illegal function call"), std::string::npos) << run.screen;
  // Smith is at position 7 of "Subj: Smith", so six blanks precede the underline. Nothing of
  // message 2 follows, not even a hit header.
  EXPECT_EQ(scratch.read("NEWSSRT.MSG"), results_header("NEWS.MSG") + hit_header("SMITH", false) + separator +
                                              "Msg 1\r\nSubj: Smith\r\n      ~~~~~\r\n---\r\n");
}

}  // namespace
