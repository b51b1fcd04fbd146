// Batch runs through the built binary: the report files are those of the run
// at the console for every combination of the settings, summaries come in
// the order of the arguments, a failing file fails alone, report files that
// two files would share are refused before anything is written, JSON Lines
// parse, the exit statuses follow grep's, and a signal ends the batch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/archives.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::results_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
namespace fs = std::filesystem;

using testing_support::example;

// Both folders of a comparison are filled through here, so that they start from the same bytes and
// any later difference comes from the runs.
void lay_out_examples(const Scratch& scratch) {
  for (const char* name : {"WORDSNIP.DAT", "bbs.cap", "mail.txt"}) scratch.write(name, example(name));
}

// The tests below count on its names being SMITH and LEE, in that order, since the tallies are
// compared as text, and on its having sections for txt, msg and cap files but none for zip.
const std::string& data_file = testing_support::batch_data_file;

// Messages with a hit on SMITH for each `true`.
std::string capture(const std::vector<bool>& hits) { return testing_support::batch_capture(hits); }

using testing_support::lines_of;

// Every entry of both folders, byte for byte.
void expect_same_folders(const Scratch& want, const Scratch& got) {
  // The names are compared first, so that the loop reads no file that one folder lacks. A fatal
  // failure here returns from this helper alone: the calling test goes on with its next statement.
  ASSERT_EQ(want.entries(), got.entries());
  // Comparing inside EXPECT_TRUE keeps whole reports out of the failure message, which then tells
  // just the name of the file that differs.
  for (const std::string& name : want.entries()) EXPECT_TRUE(want.read(name) == got.read(name)) << name;
}

// The results file name of `base`.txt, for a base of at most five letters.
std::string base_name_report(const std::string& base) {
  // The base is not cut here, while the program keeps five letters of it (capture.txt gives
  // CAPTUSRT.TXT); a longer base would give a name that no run writes. For f12 the result is
  // F12SRT.TXT.
  std::string upper = base;
  // The cast to unsigned char is needed because std::toupper is undefined for a negative value,
  // which a plain char above 127 can be.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper + "SRT.TXT";
}

// What stands after `label` on a screen row, up to the next blank.
std::string counter_after(const RunResult& run, int row, const std::string& label) {
  // Rows are counted from 1, as on a screen, and the vector from 0. The row has to exist, since
  // nothing checks the index.
  const std::string& text = run.rows[static_cast<std::size_t>(row - 1)];
  const std::size_t at = text.find(label);
  // A missing label gives a mark that no count can equal, so the comparison in the test fails with
  // readable text instead of an exception.
  if (at == std::string::npos) return "?";
  std::size_t from = text.find_first_not_of(' ', at + label.size());
  // When the value runs to the end of the row, find gives npos and the length is still larger than
  // what is left, so substr stops at the end of the text.
  return text.substr(from, text.find(' ', from) - from);
}

TEST(Batch, ReportFilesAreThoseOfTheConsoleRunForAll32Settings) {
  // The two arrays are paired by index: the menu key at a position and the option at the same
  // position must stand for the same setting, or the console and the batch would run with
  // different ones.
  const char keys[] = {'F', 'N', 'L', 'U', 'S'};
  const char* options[] = {"-s", "-a", "-l", "-c", "--sound"};
  // Each bit of the mask is one setting, so 0 to 31 covers every combination. Mask 5, for example,
  // has bits 0 and 2 set and gives the keys FL and the arguments --batch -s -l.
  for (int mask = 0; mask < 32; ++mask) {
    std::string menu_keys;
    std::vector<std::string> args{"--batch"};
    for (int b = 0; b < 5; ++b) {
      if ((mask & (1 << b)) == 0) continue;
      menu_keys += keys[b];
      args.emplace_back(options[b]);
    }
    // With mask 0 the trace is an empty text; that is the run with no setting changed.
    SCOPED_TRACE(menu_keys);
    Scratch console_runs;
    Scratch batch_run;
    lay_out_examples(console_runs);
    lay_out_examples(batch_run);
    std::vector<std::string> screen_counts;
    for (const char* file : {"bbs.cap", "mail.txt"}) {
      // The console takes one file in a run, so two runs fill the one folder that the single batch
      // run is held against. The carriage return follows the keys, and for mask 0 it is the whole
      // input.
      const RunResult run = run_wordsnip(console_runs, {file}, menu_keys + "\r");
      ASSERT_EQ(run.exit_status, 0);
      // Built in the form that the summary line is cut down to below. The word is plural, so each
      // example file has to hold a number of messages other than one.
      screen_counts.push_back(counter_after(run, 2, "Messages searched:") + " messages, " +
                              counter_after(run, 3, "Names matched:"));
    }
    args.emplace_back("bbs.cap");
    args.emplace_back("mail.txt");
    const RunResult batch = run_wordsnip(batch_run, args, "");
    EXPECT_EQ(batch.exit_status, 0) << batch.errors;
    EXPECT_EQ(batch.errors, "");
    expect_same_folders(console_runs, batch_run);
    // The summary's counts are the screen's.
    const std::vector<std::string> summary = lines_of(batch.screen);
    // Two files and the total line. The size is asserted because the loop below indexes the first
    // two lines.
    ASSERT_EQ(summary.size(), 3u) << batch.screen;
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string& line = summary[i];
      // The piece between the first colon and the first comma: from "x.cap: 12 messages, 3 with a
      // hit, 5 names matched; wrote ..." it takes "12 messages".
      const std::string messages = line.substr(line.find(": ") + 2, line.find(',') - line.find(": ") - 2);
      // The last comma stands before the count of names, because the report names after it are
      // parted by blanks. In the same example this yields "5", and the joined text is "12
      // messages, 5".
      const std::size_t names_at = line.rfind(", ") + 2;
      const std::string names = line.substr(names_at, line.find(' ', names_at) - names_at);
      EXPECT_EQ(messages + ", " + names, screen_counts[i]) << line;
    }
  }
}

TEST(Batch, SummaryLinesTallyAndTotal) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", capture({true, false}));
  scratch.write("other.msg", capture({true, true, true}));
  // A single file in text form gets its summary line and no total line.
  RunResult run = run_wordsnip(scratch, {"--batch", "capture.txt"}, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen, "capture.txt: 2 messages, 1 with a hit, 1 name matched; wrote CAPTUSRT.TXT\n");
  EXPECT_EQ(run.errors, "");
  // The letters -sl stand for -s and -l together, which is why three reports are listed. The tally
  // also shows names with a count of zero, and with two files a total line closes the output.
  run = run_wordsnip(scratch, {"-b", "-t", "-sl", "capture.txt", "other.msg"}, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen,
            "capture.txt: 2 messages, 1 with a hit, 1 name matched; wrote CAPTUSRT.TXT CAPTUSUB.TXT "
            "CAPTULFT.TXT\n"
            "  SMITH: 1\n"
            "  LEE: 0\n"
            "other.msg: 3 messages, 3 with a hit, 3 names matched; wrote OTHERSRT.MSG OTHERSUB.MSG OTHERLFT.MSG\n"
            "  SMITH: 3\n"
            "  LEE: 0\n"
            "total: 2 files, 5 messages, 4 with a hit, 4 names matched\n");
  // The counts are what the run records: ALL mode counts every name found.
  scratch.write("both.txt", crlf({"Msg 1", "Subj: x", "Smith and Lee", "---"}));
  // Both names stand in one message. Without -a that message counts for one name, with -a for two,
  // while the number of messages with a hit stays at one.
  run = run_wordsnip(scratch, {"-b", "both.txt"}, "");
  EXPECT_EQ(run.screen, "both.txt: 1 message, 1 with a hit, 1 name matched; wrote BOTHSRT.TXT\n");
  run = run_wordsnip(scratch, {"-b", "-a", "both.txt"}, "");
  EXPECT_EQ(run.screen, "both.txt: 1 message, 1 with a hit, 2 names matched; wrote BOTHSRT.TXT\n");
}

TEST(Batch, TallyFoundListsTheNamesFoundAndTheBatchsTotal) {
  // --tally=found: each file lists the names found in it, and the total the
  // names found in the batch, with the messages of all files summed; in
  // text and in JSON alike. --tally=every is --tally.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", capture({true, false}));
  scratch.write("other.msg", capture({true, true, true}));
  scratch.write("none.txt", capture({false}));
  const std::vector<std::string> files{"capture.txt", "other.msg", "none.txt", "gone.txt"};
  const auto run_with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "-b");
    args.insert(args.end(), files.begin(), files.end());
    return run_wordsnip(scratch, args, "");
  };
  RunResult run = run_with({"--tally=found"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.screen,
            "capture.txt: 2 messages, 1 with a hit, 1 name matched; wrote CAPTUSRT.TXT\n"
            "  SMITH: 1\n"
            "other.msg: 3 messages, 3 with a hit, 3 names matched; wrote OTHERSRT.MSG\n"
            "  SMITH: 3\n"
            "none.txt: 1 message, 0 with a hit, 0 names matched; wrote NONESRT.TXT\n"
            "total: 4 files, 6 messages, 4 with a hit, 4 names matched; 1 failed\n"
            "  SMITH: 4\n");
  EXPECT_EQ(run.screen, run_with({"-j", "1", "--tally=found"}).screen);
  EXPECT_EQ(run_with({"--tally=every"}).screen, run_with({"-t"}).screen);

  run = run_with({"--json", "--tally=found"});
  const std::vector<std::string> lines = lines_of(run.screen);
  ASSERT_EQ(lines.size(), 5u) << run.screen;
  const nlohmann::json smith = nlohmann::json::parse(R"([{"name":"SMITH","messages":1}])");
  EXPECT_EQ(nlohmann::json::parse(lines[0])["tally"], smith);
  EXPECT_EQ(nlohmann::json::parse(lines[2])["tally"], nlohmann::json::array());
  EXPECT_EQ(nlohmann::json::parse(lines[3])["tally"], nlohmann::json::array());
  const nlohmann::ordered_json total = nlohmann::ordered_json::parse(lines[4]);
  EXPECT_EQ(nlohmann::json(total["tally"]), nlohmann::json::parse(R"([{"name":"SMITH","messages":4}])"));
  std::vector<std::string> keys;
  for (const auto& item : total.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "format", "files", "failed", "messages", "messages_with_hits",
                                            "names_matched", "passed_over", "seconds", "tally"}));
  // Today's full form keeps its total without a tally.
  run = run_with({"--json", "--tally"});
  ASSERT_EQ(lines_of(run.screen).size(), 5u) << run.screen;
  EXPECT_FALSE(nlohmann::json::parse(lines_of(run.screen)[4]).contains("tally"));
}

TEST(Batch, SummariesKeepTheArgumentOrderWhateverTheJobs) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  std::vector<std::string> files;
  // Twelve files. Sizes fall from (m - a) * 300 = 3600 messages for a.txt to 300 for l.txt.
  for (char c = 'a'; c <= 'l'; ++c) {
    const std::string name = std::string(1, c) + ".txt";
    // The first files are the largest, so later ones finish first.
    std::vector<bool> hits(static_cast<std::size_t>(('m' - c) * 300), false);
    // Character codes decide: b, d and so on to l are even and get one hit in their last message,
    // the others have none. The summaries therefore differ in their counts as well as in their
    // names, and the batch as a whole has found a name.
    hits.back() = c % 2 == 0;
    scratch.write(name, capture(hits));
    files.push_back(name);
  }
  std::vector<std::string> one_job{"-b", "-t", "-j", "1"};
  one_job.insert(one_job.end(), files.begin(), files.end());
  std::vector<std::string> many_jobs{"-b", "-t", "--jobs=6"};
  many_jobs.insert(many_jobs.end(), files.begin(), files.end());
  const RunResult one = run_wordsnip(scratch, one_job, "");
  // Read before the second run, which writes the same report names in the same folder and would
  // replace what is to be compared.
  const std::string reports_after_one = scratch.read("ASRT.TXT") + scratch.read("LSRT.TXT");
  const RunResult many = run_wordsnip(scratch, many_jobs, "");
  EXPECT_EQ(one.exit_status, 0);
  EXPECT_EQ(many.exit_status, 0);
  // The whole output is compared, so the tallies must stay with their own file too, not just the
  // summary lines in their order.
  EXPECT_EQ(one.screen, many.screen);
  EXPECT_EQ(reports_after_one, scratch.read("ASRT.TXT") + scratch.read("LSRT.TXT"));
  const std::vector<std::string> lines = lines_of(many.screen);
  // Each file takes three lines, its summary and the tallies of SMITH and LEE, and the total adds
  // one: 12 * 3 + 1 = 37. The loop below relies on this when it looks at every third line.
  ASSERT_EQ(lines.size(), files.size() * 3 + 1);
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(lines[i * 3].rfind(files[i] + ": ", 0), 0u) << lines[i * 3];
}

TEST(Batch, OneFailingFileFailsAloneAndTheOthersAreWritten) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("first.txt", capture({true}));
  scratch.write("notes.zip", capture({true}));
  // A first message that never reaches its end line and runs past 240 lines.
  std::vector<std::string> endless{"Msg 1", "Subj: x", "Smith"};
  // Three lines are there already, so 297 are added. None of them is the end line ---, and 300 is
  // past the limit of 240.
  endless.resize(300, "more of the same");
  scratch.write("never.cap", crlf(endless));
  scratch.write("last.msg", capture({false, true}));
  const RunResult run =
      run_wordsnip(scratch, {"--batch", "first.txt", "missing.txt", "notes.zip", "never.cap", "noext", "last.msg"}, "");
  // A failed file gives status 2 although names were found in the others.
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors,
            "wordsnip: missing.txt: File not found (opening missing.txt)\n"
            "wordsnip: notes.zip: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension ZIP; -z reads compressed files)\n"
            "wordsnip: never.cap: Probable bad <Last Line> entry in .DAT file.\n"
            "wordsnip: noext: BAD FILENAME FORMAT...extension required\n");
  // The total counts all six arguments as files, the four failed ones included, but its 3 messages
  // are those of first.txt (1) and last.msg (2).
  EXPECT_EQ(run.screen,
            "first.txt: 1 message, 1 with a hit, 1 name matched; wrote FIRSTSRT.TXT\n"
            "last.msg: 2 messages, 1 with a hit, 1 name matched; wrote LASTSRT.MSG\n"
            "total: 6 files, 3 messages, 2 with a hit, 2 names matched; 4 failed\n");
  // The others are written as their own runs write them; the first message
  // that never ends leaves its results file with the header alone.
  Scratch alone;
  // A folder of its own for the console runs, so that their reports do not overwrite those of the
  // batch before the two are compared.
  alone.write("WORDSNIP.DAT", data_file);
  alone.write("first.txt", capture({true}));
  alone.write("last.msg", capture({false, true}));
  ASSERT_EQ(run_wordsnip(alone, {"first.txt"}, "\r").exit_status, 0);
  ASSERT_EQ(run_wordsnip(alone, {"last.msg"}, "\r").exit_status, 0);
  EXPECT_EQ(scratch.read("FIRSTSRT.TXT"), alone.read("FIRSTSRT.TXT"));
  EXPECT_EQ(scratch.read("LASTSRT.MSG"), alone.read("LASTSRT.MSG"));
  // This file fails after its results file was made, so the report exists and ends after the
  // header.
  EXPECT_EQ(scratch.read("NEVERSRT.CAP"), results_header("NEVER.CAP"));
  // Here the failure comes earlier: without a section for ZIP no report is created at all.
  EXPECT_FALSE(scratch.exists("NOTESSRT.ZIP"));
}

TEST(Batch, ExitStatusFollowsGrep) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"a name found", {"hit.txt", "none.txt"}, 0},
      {"no name found", {"none.txt"}, 1},
      {"a name found and a file failed", {"hit.txt", "gone.txt"}, 2},
      {"quiet: a name found and a file failed", {"-q", "hit.txt", "gone.txt"}, 0},
      {"quiet: no name found and a file failed", {"-q", "none.txt", "gone.txt"}, 2},
      {"quiet: no name found", {"-q", "none.txt"}, 1},
      {"quiet: a name found", {"--quiet", "none.txt", "hit.txt"}, 0},
  };
  // A new folder for each case, so that reports of one case cannot influence the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("hit.txt", capture({false, true}));
    scratch.write("none.txt", capture({false}));
    std::vector<std::string> args{"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, c.status);
    // Works because a quiet option, where there is one, comes first in the list and no file name
    // used in that place holds a q.
    const bool quiet = c.args.front().find('q') != std::string::npos;
    if (quiet) {
      EXPECT_EQ(run.screen, "");
    }
    // An error is told on standard error also when quiet.
    EXPECT_EQ(run.errors.empty(), std::find(c.args.begin(), c.args.end(), "gone.txt") == c.args.end());
  }
}

TEST(Batch, ReportNameClashesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string error;
    std::string written;  // the earlier file's results file
    std::string earlier;  // the message file it names
  };
  const Case cases[] = {
      {"the first five letters",
       {"capture1.txt", "capture2.txt"},
       "wordsnip: capture2.txt: report file CAPTUSRT.TXT would also be written for capture1.txt; not searched\n",
       "CAPTUSRT.TXT", "CAPTURE1.TXT"},
      {"a file named twice",
       {"-s", "mail.txt", "MAIL.TXT"},
       "wordsnip: MAIL.TXT: the same file as mail.txt, given before; not searched\n",
       "MAILSRT.TXT", "MAIL.TXT"},
      {"another path to the same file",
       {"-l", "mail.txt", "sub/mail.txt", "sub/../mail.txt"},
       "wordsnip: sub/../mail.txt: the same file as mail.txt, given before; not searched\n",
       "MAILSRT.TXT", "MAIL.TXT"},
      {"through a linked folder",
       {"sub/mail.txt", "link/mail.txt"},
       "wordsnip: link/mail.txt: the same file as sub/mail.txt, given before; not searched\n",
       "sub/MAILSRT.TXT", "SUB/MAIL.TXT"},
      {"a report that is a link to another file's report",
       {"mail.txt", "other/data.txt"},
       "wordsnip: other/data.txt: report file other/DATASRT.TXT would also be written for mail.txt; not "
       "searched\n",
       "MAILSRT.TXT", "MAIL.TXT"},
      // The system makes the file the link names when it opens the link.
      {"a report that is a link to another file's report still to be made",
       {"sub/mail.txt", "late.txt"},
       "wordsnip: late.txt: report file LATESRT.TXT would also be written for sub/mail.txt; not searched\n",
       "sub/MAILSRT.TXT", "SUB/MAIL.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    fs::create_directory(scratch.dir / "sub");
    fs::create_directory(scratch.dir / "other");
    fs::create_directory_symlink("sub", scratch.dir / "link");
    for (const char* name : {"capture1.txt", "capture2.txt", "mail.txt", "sub/mail.txt", "other/data.txt", "late.txt"}) {
      scratch.write(name, capture({true}));
    }
    // An old report of mail.txt, where other/DATASRT.TXT leads too.
    scratch.write("MAILSRT.TXT", "an old report\r\n");
    fs::create_symlink("../MAILSRT.TXT", scratch.dir / "other/DATASRT.TXT");
    fs::create_symlink("sub/MAILSRT.TXT", scratch.dir / "LATESRT.TXT");
    std::vector<std::string> args{"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.error);
    // The earlier file was searched as usual, and its report is its own.
    EXPECT_EQ(scratch.read(c.written).rfind(results_header(c.earlier), 0), 0u) << scratch.read(c.written);
  }
}

TEST(Batch, AReportThatWouldBeAnotherFileOfTheBatchIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"mail.txt", "mailsrt.txt"},
       "wordsnip: mailsrt.txt: it is report file mailsrt.txt of mail.txt in this batch; not searched\n"},
      {{"mailsrt.txt", "mail.txt"},
       "wordsnip: mail.txt: report file mailsrt.txt would overwrite mailsrt.txt, searched in this batch; not "
       "searched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("mail.txt", capture({true}));
    scratch.write("mailsrt.txt", capture({true, true}));
    std::vector<std::string> args{"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.error);
  }
}

TEST(Batch, AReportThatWouldBeAFileTheRunReadsIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"by name",
       {"-d", "DATASRT.TXT", "data.txt", "mail.txt"},
       "wordsnip: data.txt: report file DATASRT.TXT would overwrite the data file DATASRT.TXT; not searched\n"},
      {"by a hard link, the leftover file",
       {"-l", "-d", "DATASRT.TXT", "mail.txt", "capture.txt"},
       "wordsnip: capture.txt: report file CAPTULFT.TXT would overwrite the data file DATASRT.TXT; not "
       "searched\n"},
      {"by a link in another folder",
       {"-d", "DATASRT.TXT", "sub/note.txt", "mail.txt"},
       "wordsnip: sub/note.txt: report file sub/NOTESRT.TXT would overwrite the data file DATASRT.TXT; not "
       "searched\n"},
      // The run itself would refuse it only once the results file was made.
      {"its own message file, the leftover file",
       {"-l", "-d", "DATASRT.TXT", "abcdelft.txt", "mail.txt"},
       "wordsnip: abcdelft.txt: report file abcdelft.txt would overwrite the file itself; not searched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("DATASRT.TXT", data_file);
    fs::create_directory(scratch.dir / "sub");
    for (const char* name : {"data.txt", "mail.txt", "capture.txt", "sub/note.txt", "abcdelft.txt"}) {
      scratch.write(name, capture({true}));
    }
    fs::create_hard_link(scratch.dir / "DATASRT.TXT", scratch.dir / "CAPTULFT.TXT");
    fs::create_symlink("../DATASRT.TXT", scratch.dir / "sub/NOTESRT.TXT");
    const std::vector<std::string> before = scratch.entries();
    std::vector<std::string> args{"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.error);
    EXPECT_EQ(scratch.read("DATASRT.TXT"), data_file);
    // The refused file wrote nothing; the other one was searched.
    std::vector<std::string> after = before;
    after.push_back("MAILSRT.TXT");
    if (c.args.front() == "-l") after.push_back("MAILLFT.TXT");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(scratch.entries(), after);
    EXPECT_EQ(scratch.read("MAILSRT.TXT").rfind(results_header("MAIL.TXT"), 0), 0u);
  }
}

// The binary with the threads it may start limited (see
// tests/support/thread_refusal.cpp).
testing_support::RunOptions with_threads(long allowed, std::map<std::string, std::string> env = {}) {
  testing_support::RunOptions options;
  // The caller's variables go in first, so the settings made below win over an entry of the same
  // name.
  options.env = std::move(env);
  options.env["LD_PRELOAD"] = WORDSNIP_THREAD_REFUSAL;
  options.env["WORDSNIP_TEST_THREADS"] = std::to_string(allowed);
  // A sanitizer's runtime would insist on coming first.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already set for the test are kept and this one is added after a colon. With none set
  // the value starts with the colon.
  options.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  return options;
}

TEST(Batch, JobsThatCannotStartLeaveTheirFilesToTheOthers) {
  const std::vector<std::string> files{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
  // a, c and e get two hits and b and d one, so a summary given to the wrong neighbour would show.
  // The old ASRT.TXT must be replaced by the new report in every run.
  const auto lay_out = [&](const Scratch& scratch) {
    scratch.write("WORDSNIP.DAT", data_file);
    for (std::size_t i = 0; i < files.size(); ++i) scratch.write(files[i], capture({i % 2 == 0, true, false}));
    scratch.write("ASRT.TXT", "an old report\r\n");
  };
  std::vector<std::string> args{"--batch", "-s", "-l", "-j", "4"};
  args.insert(args.end(), files.begin(), files.end());
  Scratch want;
  lay_out(want);
  // The run without a limit is the measure for all the cases. It must succeed, or the comparisons
  // below would prove nothing.
  const RunResult normal = run_wordsnip(want, args, "");
  ASSERT_EQ(normal.exit_status, 0) << normal.errors;
  struct Case {
    const char* what;
    testing_support::RunOptions options;
  };
  // The scan's own threads are kept to one, the search on the run's thread,
  // so that only the jobs and the report writers meet the limit.
  const std::map<std::string, std::string> one_search_thread{{"WORDSNIP_THREADS", "1"}};
  const Case cases[] = {
      {"no thread at all: every file on the main thread", with_threads(0)},
      {"one job starts", with_threads(1, one_search_thread)},
      {"two jobs, or a job and a report writer", with_threads(2, one_search_thread)},
      {"a few threads", with_threads(7, one_search_thread)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch got;
    lay_out(got);
    const RunResult run = run_wordsnip(got, args, "", c.options);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    // A thread that could not be started is not reported to the user: the same files, summaries
    // and status come out, with standard error empty.
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.screen, normal.screen);
    expect_same_folders(want, got);
  }
}

// A compressed file and an archive's entries are decompressed on a thread of
// their own; where the system refuses it, they are read all the same, on the
// thread that searches them.
TEST(Batch, CompressedFilesAndArchivesAreReadWhenNoThreadStarts) {
  // Made once: a gzip header and a zip entry hold the time they were written.
  const std::string gz = testing_support::pack("raw", "gzip", {{"data", capture({true, false, true})}});
  const std::string zip =
      testing_support::pack("zip", "none", {{"b.txt", capture({false, true})}, {"c.txt", capture({true})}});
  const auto lay_out = [&](const Scratch& scratch) {
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("a.txt.gz", gz);
    scratch.write("t.zip", zip);
  };
  const std::vector<std::string> args{"--batch", "-z", "-l", "a.txt.gz", "t.zip"};
  Scratch want;
  lay_out(want);
  const RunResult normal = run_wordsnip(want, args, "");
  ASSERT_EQ(normal.exit_status, 0) << normal.errors;
  Scratch got;
  lay_out(got);
  const RunResult run = run_wordsnip(got, args, "", with_threads(0));
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.screen, normal.screen);
  expect_same_folders(want, got);
}

TEST(Batch, JobsStayWithinTheLimitOfOpenFilesAndSaySoOnce) {
  // Each file has an older report that a job failing on the limit would
  // leave as a header alone.
  constexpr int files = 300;
  // The number of jobs stands at index 4 of this list, and the run with few jobs changes it by
  // that index; an argument put in before it would break that.
  std::vector<std::string> args{"--batch", "-s", "-l", "-j", "1024"};
  const auto lay_out = [&](const Scratch& scratch) {
    scratch.write("WORDSNIP.DAT", data_file);
    for (int i = 0; i < files; ++i) {
      // Names run from f0 to f299, four letters at most, so every file has its own report name and
      // none is refused as a clash.
      const std::string name = "f" + std::to_string(i);
      scratch.write(name + ".txt", capture({i % 3 == 0, true}));
      scratch.write(base_name_report(name), "an older report\r\n");
    }
  };
  for (int i = 0; i < files; ++i) args.push_back("f" + std::to_string(i) + ".txt");
  Scratch want;
  lay_out(want);
  std::vector<std::string> few_jobs = args;
  // The baseline needs few files open at once and runs without the lowered limit, so it shows what
  // the reports should be.
  few_jobs[4] = "2";
  const RunResult normal = run_wordsnip(want, few_jobs, "");
  ASSERT_EQ(normal.exit_status, 0) << normal.errors;
  Scratch got;
  lay_out(got);
  testing_support::RunOptions limited;
  // Far fewer than 1024 jobs could use if each had just one file open, so the program has to lower
  // the number by itself.
  limited.open_files_limit = 64;
  const RunResult run = run_wordsnip(got, args, "", limited);
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> notices = lines_of(run.errors);
  // One notice for the whole batch of 300 files, and no error of a single file beside it. The
  // assertion also guards the call of front() below.
  ASSERT_EQ(notices.size(), 1u) << run.errors;
  const std::string& notice = notices.front();
  EXPECT_EQ(notice.rfind("wordsnip: -j 1024 lowered to ", 0), 0u) << notice;
  // The number of jobs chosen is left open; the notice must name the number asked for and the
  // limit that caused the change.
  EXPECT_NE(notice.find(" (limit of open files 64)"), std::string::npos) << notice;
  EXPECT_EQ(run.screen, normal.screen);
  expect_same_folders(want, got);
}

TEST(Batch, ManyJobsOverSmallFilesTakeLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
  // Each job's report buffers grow with what it writes: 1,024 jobs with
  // three small reports each stay far below a job's largest buffers
  // (1.5 MB each, 1.5 GB in all).
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  std::vector<std::string> args{"--batch", "-s", "-l", "-q", "-j", "1024"};
  // The last name is f1023, exactly five letters, so all 1,024 report names differ. One more digit
  // would be cut off and make files clash.
  for (int i = 0; i < 1024; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    scratch.write(name, capture({true, false}));
    args.push_back(name);
  }
  // All 1,024 jobs at once, whatever the limit the test inherits.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  // With a lower hard limit the run could be forced to fewer jobs, and the memory measured would
  // say nothing about 1,024 of them.
  if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 9000) GTEST_SKIP() << "too few descriptors allowed";
  testing_support::RunOptions options;
  // A process may raise its soft limit up to the hard one. Where the hard one is unlimited, 65,536
  // is asked for instead of the special value.
  options.open_files_limit = files.rlim_max == RLIM_INFINITY ? 1u << 16 : files.rlim_max;
  const RunResult run = run_wordsnip(scratch, args, "", options);
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  // The figure is in kilobytes, so the bound is 512 MB, about a third of what full buffers would
  // take.
  EXPECT_LT(run.peak_memory_kb, 512 * 1024);
}

TEST(Batch, JsonLinesParseAndDecodeNames) {
  Scratch scratch;
  // Code page 437: 0x81 is u with diaeresis, 0x82 e with acute.
  scratch.write("WORDSNIP.DAT", crlf({"TXT CAP", "Msg", "Subj:", "---", "~~", "M\x81ller", "Smith"}));
  scratch.write("r\x82sum\x82.txt", crlf({"Msg 1", "Subj: x", "M\x81ller wrote", "---"}));
  scratch.write("plain.cap", capture({false}));
  const RunResult run =
      run_wordsnip(scratch, {"--batch", "--json", "--tally", "r\x82sum\x82.txt", "plain.cap", "gone.cap"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "wordsnip: gone.cap: File not found (opening gone.cap)\n");
  const std::vector<std::string> lines = lines_of(run.screen);
  // One object for each of the three arguments, the failed one included, and one for the total.
  ASSERT_EQ(lines.size(), 4u) << run.screen;
  std::vector<nlohmann::json> objects;
  // parse throws on text that is not valid JSON, which fails the test at once.
  for (const std::string& line : lines) objects.push_back(nlohmann::json::parse(line));

  const nlohmann::json& first = objects[0];
  EXPECT_EQ(first["type"], "file");
  // The bytes of code page 437 come out as Unicode characters, so the JSON can be read without
  // knowing the code page.
  EXPECT_EQ(first["file"], "r\u00e9sum\u00e9.txt");
  EXPECT_EQ(first["messages"], 1);
  EXPECT_EQ(first["messages_with_hits"], 1);
  EXPECT_EQ(first["names_matched"], 1);
  // The accented letter takes one of the five places and stays in lower case, since capitals are
  // made of the plain letters alone. The tally below shows the same with the u.
  EXPECT_EQ(first["reports"], nlohmann::json::array({"R\u00e9SUMSRT.TXT"}));
  EXPECT_TRUE(first["seconds"].is_number());
  EXPECT_TRUE(first["error"].is_null());
  EXPECT_EQ(first["tally"],
            nlohmann::json::parse(R"([{"name":"M\u00fcLLER","messages":1},{"name":"SMITH","messages":0}])"));
  // The name as it stands on disk, for a script that opens the file.
  EXPECT_EQ(first["file_bytes"], "coJzdW2CLnR4dA==");
  EXPECT_TRUE(first["error_kind"].is_null());
  // One order of the keys, whatever the file.
  std::vector<std::string> keys;
  // The ordered type keeps the keys as they stand in the line. The plain json type sorts them, so
  // the order could not be seen in the objects parsed above.
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(lines[0]);
  for (const auto& item : in_order.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "file", "file_bytes", "messages", "messages_with_hits",
                                            "names_matched", "reports", "seconds", "error", "error_kind", "tally"}));

  EXPECT_EQ(objects[1]["file"], "plain.cap");
  EXPECT_EQ(objects[1]["names_matched"], 0);
  // A file without a match still has its results file written and listed.
  EXPECT_EQ(objects[1]["reports"], nlohmann::json::array({"PLAINSRT.CAP"}));
  EXPECT_EQ(objects[2]["file"], "gone.cap");
  EXPECT_EQ(objects[2]["error"], "File not found (opening gone.cap)");
  EXPECT_EQ(objects[2]["error_kind"], "missing_file");
  // The extra key appears for the name with accented letters and is left out for this plain one,
  // so a reader has to test for it.
  EXPECT_FALSE(objects[1].contains("file_bytes"));
  // A file that could not be opened has an empty list, not null, so a script can loop over it
  // without a special case.
  EXPECT_EQ(objects[2]["reports"], nlohmann::json::array());

  const nlohmann::json& total = objects[3];
  EXPECT_EQ(total["type"], "total");
  EXPECT_EQ(total["format"], 1);
  // Files counts the failed one too, while the 2 messages are one from each of the two files that
  // were searched.
  EXPECT_EQ(total["files"], 3);
  EXPECT_EQ(total["failed"], 1);
  EXPECT_EQ(total["messages"], 2);
  EXPECT_EQ(total["messages_with_hits"], 1);
  EXPECT_EQ(total["names_matched"], 1);
  EXPECT_TRUE(total["seconds"].is_number());
  // Without --tally there is no tally; one file still gets its total.
  const RunResult plain = run_wordsnip(scratch, {"--batch", "--json", "plain.cap"}, "");
  // Status 1, as nothing failed and no name was found. Unlike the text form, JSON closes with a
  // total even for a single file.
  EXPECT_EQ(plain.exit_status, 1);
  const std::vector<std::string> two = lines_of(plain.screen);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FALSE(nlohmann::json::parse(two[0]).contains("tally"));
  EXPECT_EQ(nlohmann::json::parse(two[1])["type"], "total");
}

TEST(Batch, AFileNotSearchedHasAnEmptyTally) {
  // Whatever stopped it, a file of which no message was searched counts no
  // name: its tally is empty, not a zero for each name. A file that ends in
  // an error part of the way keeps the counts of the messages searched.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("plain.cap", capture({true}));
  // A first message that never ends: the run ends in an error box before any message is searched.
  std::vector<std::string> endless = {"Msg 1", "Subj: x"};
  // 298 lines with a name on the list, in a message that never ends. They must count for nothing,
  // because the message was not searched.
  endless.resize(300, "Smith");
  scratch.write("endless.cap", crlf(endless));
  // The first message is complete and has a hit. The second holds a line of 40,000 characters,
  // which stops the run after one message was counted.
  scratch.write("cut.cap", crlf({"Msg 1", "Subj: x", "Smith", "---", "Msg 2", std::string(40000, 'x'), "---"}));
  // The arrays of tallies and kinds below go with this list by index, so an entry added here needs
  // one in each of them. plain.cap is given twice on purpose: the second is refused as a clash.
  const std::vector<std::string> files = {"gone.cap", "plain.cap", "plain.cap", "", "file.zip", "endless.cap",
                                          "cut.cap"};
  std::vector<std::string> args = {"--batch", "--json", "--tally", "-j", "1"};
  args.insert(args.end(), files.begin(), files.end());
  const RunResult run = run_wordsnip(scratch, args, "");
  EXPECT_EQ(run.exit_status, 2);
  const std::vector<std::string> lines = lines_of(run.screen);
  ASSERT_EQ(lines.size(), files.size() + 1) << run.screen;
  const nlohmann::json none = nlohmann::json::array();
  const nlohmann::json found = nlohmann::json::parse(R"([{"name":"SMITH","messages":1},{"name":"LEE","messages":0}])");
  const nlohmann::json tallies[] = {none, found, none, none, none, none, found};
  // Each error also comes as its kind, for a script that acts on the cause.
  const nlohmann::json kinds[] = {"missing_file", nullptr, "clash", "bad_argument", "no_section",
                                  "bad_last_line", "line_too_long"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const nlohmann::json object = nlohmann::json::parse(lines[i]);
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(object["file"], files[i]);
    // Index 1, the first plain.cap, is the one file that succeeds.
    EXPECT_EQ(object["error"].is_null(), i == 1);
    // cut.cap has both an error and a tally with counts, so an error alone does not mean an empty
    // tally.
    EXPECT_EQ(object["tally"], tallies[i]);
    EXPECT_EQ(object["error_kind"], kinds[i]);
  }
}

TEST(Batch, TheReportsListedAreTheFilesTheRunCreated) {
  // A report name taken by a folder ends the run there: the folder is no
  // report of it, the files created before it are.
  struct Case {
    std::string option;
    std::string folder;
    nlohmann::json reports;
  };
  // The cases show the order in which reports are created: results, then SUB, then LFT. With -sl
  // and a folder in the place of BBSLFT.CAP the first two exist already and are listed; with one
  // in the place of BBSSRT.CAP there is nothing to list.
  const Case cases[] = {
      {"-s", "BBSSUB.CAP", nlohmann::json::array({"BBSSRT.CAP"})},
      {"-l", "BBSLFT.CAP", nlohmann::json::array({"BBSSRT.CAP"})},
      {"-sl", "BBSLFT.CAP", nlohmann::json::array({"BBSSRT.CAP", "BBSSUB.CAP"})},
      {"-s", "BBSSRT.CAP", nlohmann::json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.folder);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("bbs.cap", capture({true}));
    // A folder cannot be opened as a file for writing, whatever rights the user has, so the
    // failure also comes when the tests run as root.
    fs::create_directory(scratch.dir / c.folder);
    const RunResult run = run_wordsnip(scratch, {"--batch", "--json", c.option, "bbs.cap"}, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, "wordsnip: bbs.cap: Path/File access error (creating " + c.folder + ")\n");
    const std::vector<std::string> lines = lines_of(run.screen);
    ASSERT_EQ(lines.size(), 2u) << run.screen;
    EXPECT_EQ(nlohmann::json::parse(lines[0])["reports"], c.reports) << lines[0];
  }
}

TEST(Batch, FileBeginningWithADashAfterDoubleDash) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("-wide.txt", capture({true}));
  // Without the double dash the name is read as a group of short options and stops at its first
  // letter, w. The mistake is in the command line, so no file is searched.
  RunResult run = run_wordsnip(scratch, {"--batch", "-wide.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "wordsnip: unknown option '-w'\nTry 'wordsnip --help' for more information.\n");
  EXPECT_FALSE(scratch.exists("-WIDESRT.TXT"));
  // The double dash ends the options, and what follows is taken as file names even with a dash in
  // front.
  run = run_wordsnip(scratch, {"--batch", "--", "-wide.txt"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.screen, "-wide.txt: 1 message, 1 with a hit, 1 name matched; wrote -WIDESRT.TXT\n");
}

TEST(Batch, DataFileOption) {
  Scratch scratch;
  fs::create_directory(scratch.dir / "conf");
  scratch.write("conf/names.dat", crlf({"TXT", "Msg", "Subj:", "---", "~~", "Nobody"}));
  scratch.write("capture.txt", capture({true}));
  // No WORDSNIP.DAT here: the one named is read.
  RunResult run = run_wordsnip(scratch, {"--batch", "-d", "conf/names.dat", "capture.txt"}, "");
  EXPECT_EQ(run.exit_status, 1) << run.errors;
  EXPECT_EQ(run.screen, "capture.txt: 1 message, 0 with a hit, 0 names matched; wrote CAPTUSRT.TXT\n");
  run = run_wordsnip(scratch, {"--batch", "capture.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "wordsnip: WORDSNIP.DAT: File not found (opening WORDSNIP.DAT)\n");
  run = run_wordsnip(scratch, {"--batch", "--data=conf/names.dat", "other.zip"}, "");
  EXPECT_EQ(run.errors, "wordsnip: other.zip: FILE NAME EXTENSION NOT FOUND IN conf/names.dat (extension ZIP; -z reads compressed files)\n");
}

TEST(Batch, AMissingDataFileIsSaidOnce) {
  Scratch scratch;
  fs::create_directory(scratch.dir / "tree");
  for (const char* name : {"a.txt", "b.txt", "tree/c.txt"}) scratch.write(name, capture({true}));
  const RunResult run = run_wordsnip(scratch, {"--batch", "-r", "-d", "Conf.dat", "a.txt", "b.txt", "tree"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "wordsnip: Conf.dat: File not found (opening Conf.dat)\n");
  EXPECT_EQ(run.screen, "total: 3 files, 0 messages, 0 with a hit, 0 names matched; 3 failed\n");
  // JSON still gives each file its error.
  const RunResult json = run_wordsnip(scratch, {"--batch", "--json", "-d", "Conf.dat", "a.txt", "b.txt"}, "");
  EXPECT_EQ(json.errors, "wordsnip: Conf.dat: File not found (opening Conf.dat)\n");
  const std::vector<std::string> lines = lines_of(json.screen);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[1])["error"], "File not found (opening Conf.dat)");
  // The check says it once too.
  const RunResult check = run_wordsnip(scratch, {"--check", "-r", "-d", "Conf.dat", "a.txt", "b.txt", "tree"}, "");
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_EQ(check.errors, "wordsnip: Conf.dat: File not found (opening Conf.dat)\n");
  EXPECT_EQ(check.screen, "total: 3 files checked, 3 failed, 0 with warnings\n");
}

TEST(Batch, TerminateSignalEndsTheBatchWith143AndFlushedReports) {
  // The second file is a FIFO that nobody writes: its run waits in the open
  // until the signal comes, which is sent once the first file's summary is out.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("first.txt", capture({true, false, true}));
  // Opening a FIFO for reading blocks until some process opens it for writing. This holds the
  // second job in a known place without a guess about timing.
  ASSERT_EQ(::mkfifo((scratch.dir / "stuck.txt").c_str(), 0600), 0);
  // Standard output goes to .screen in the scratch folder.
  const pid_t pid = testing_support::start_wordsnip(scratch, {"--batch", "-j", "2", "first.txt", "stuck.txt"}, "");
  int status = 0;
  bool exited_early = false;
  for (;;) {
    // The first complete line is the summary of first.txt. Waiting for the line end means the
    // signal cannot come while that line is half written.
    if (scratch.read(".screen").find('\n') != std::string::npos) break;
    // WNOHANG makes this return 0 while the program still runs. Without the check, a program that
    // ended early would leave the loop waiting forever.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited_early = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The process has already been collected in that case, so its number may belong to another one;
  // the test must stop before it sends the signal.
  ASSERT_FALSE(exited_early) << scratch.read(".screen");
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The program has to end by its own exit. Death by the signal itself would not count, even
  // though a shell reports both as 143.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // 128 plus 15, the number of SIGTERM, as shells report it.
  EXPECT_EQ(WEXITSTATUS(status), 143);
  // The batch was cut short, so no total line follows the one summary.
  EXPECT_EQ(scratch.read(".screen"), "first.txt: 3 messages, 2 with a hit, 2 names matched; wrote FIRSTSRT.TXT\n");
  Scratch alone;
  alone.write("WORDSNIP.DAT", data_file);
  alone.write("first.txt", capture({true, false, true}));
  ASSERT_EQ(run_wordsnip(alone, {"first.txt"}, "\r").exit_status, 0);
  // The report of the finished file must be complete on disk after the signal, byte for byte what
  // a console run writes.
  EXPECT_EQ(scratch.read("FIRSTSRT.TXT"), alone.read("FIRSTSRT.TXT"));
  // The second run never got past opening its message file, so it had not yet created a report.
  EXPECT_FALSE(scratch.exists("STUCKSRT.TXT"));
}

}  // namespace
