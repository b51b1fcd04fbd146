// The run's names through the built binary: -e and -f in place of the data
// file's list (in every encoding, from standard input, with their errors),
// --variants groups reported under their first spelling, --translit finding
// accented names written plainly, in batch runs, the JSON, the run at the
// console and the check; without the options a bar is a byte as before.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::hit_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
using json = nlohmann::json;

// A data file whose list names no one of the capture.
const std::string data_file = crlf({"CAP", "Msg", "Subj:", "---", "~~", "Nobody"});

// One message a body line.
std::string capture(const std::vector<std::string>& bodies) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    lines.insert(lines.end(), {"Msg " + std::to_string(i + 1), "Subj: s", bodies[i], "---"});
  }
  return crlf(lines);
}

json first_object(const RunResult& run) { return json::parse(run.screen.substr(0, run.screen.find('\n'))); }

TEST(GivenNames, TakeTheDataFilesPlaceInOrderFromEAndF) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", capture({"SMITH here", "LEE and BAKER", "NOBODY"}));
  scratch.write("names.txt", crlf({"Baker  ", "", "Chen", "", ""}));
  const RunResult run = run_wordsnip(scratch, {"-b", "-t", "-a", "-e", "Lee", "-f", "names.txt", "-e", "smith", "a.cap"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  // The blank line inside the file keeps its place; those at its end are no names.
  EXPECT_EQ(run.screen,
            "a.cap: 3 messages, 2 with a hit, 3 names matched; wrote ASRT.CAP\n"
            "  LEE: 1\n  BAKER: 1\n  : 0\n  CHEN: 0\n  SMITH: 1\n");
  EXPECT_NE(scratch.read("ASRT.CAP").find(hit_header("LEE, BAKER", true)), std::string::npos);
  // A data file with no names frames all the same.
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~"}));
  const RunResult framed = run_wordsnip(scratch, {"-b", "-e", "Lee", "a.cap"}, "");
  EXPECT_EQ(framed.exit_status, 0) << framed.errors;
  EXPECT_EQ(framed.screen, "a.cap: 3 messages, 1 with a hit, 1 name matched; wrote ASRT.CAP\n");
}

TEST(GivenNames, ANamesFileIsReadInTheRunsEncodingAndFromStandardInput) {
  struct Case {
    const char* encoding;
    std::string name;     // in the names file
    std::string written;  // in the capture, in capitals
    std::string shown;    // in the tally, UTF-8
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"cp437", "M\x81ller", "M\x9aLLER", "M\xc3\x9cLLER", {"-i"}},
      {"latin1", "M\xfcller", "M\xdcLLER", "M\xc3\x9cLLER", {"-i"}},
      {"utf-8", "M\xc3\xbcller", "M\xc3\x9cLLER", "M\xc3\x9cLLER", {"-i"}},
      {"cp437", "M\xc3\xbcller", "M\x9aLLER", "M\xc3\x9cLLER", {"-i", "--names-utf8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + (c.options.size() > 1 ? " --names-utf8" : ""));
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("a.cap", capture({c.written + " wrote"}));
    scratch.write("names.txt", crlf({c.name}));
    std::vector<std::string> args = {"-b", "-t", "-E", c.encoding, "-f", "names.txt", "a.cap"};
    args.insert(args.begin(), c.options.begin(), c.options.end());
    RunResult run = run_wordsnip(scratch, args, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen, "a.cap: 1 message, 1 with a hit, 1 name matched; wrote ASRT.CAP\n  " + c.shown + ": 1\n");
    // The same names from standard input, LF line ends read with --lf.
    args = {"-b", "-t", "--lf", "-E", c.encoding, "-f", "-", "a.cap"};
    args.insert(args.begin(), c.options.begin(), c.options.end());
    run = run_wordsnip(scratch, args, c.name + "\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen, "a.cap: 1 message, 1 with a hit, 1 name matched; wrote ASRT.CAP\n  " + c.shown + ": 1\n");
  }
}

TEST(GivenNames, WrongNamesAndNamesFilesAreErrorsBeforeAnySearch) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", capture({"LEE"}));
  scratch.write("blank.txt", crlf({"", "  "}));
  scratch.write("names.txt", crlf({"Lee"}));
  scratch.write("utf8.txt", crlf({"Lee", "\xc5\x81ukasz"}));
  const struct {
    std::vector<std::string> args;
    std::string error;  // the first line of standard error
  } cases[] = {
      {{"-b", "-f", "nope.txt", "a.cap"}, "wordsnip: nope.txt: File not found (opening nope.txt)"},
      {{"-b", "-f", "blank.txt", "a.cap"}, "wordsnip: blank.txt: no names in the names file"},
      {{"-b", "-e", "", "a.cap"}, "wordsnip: the name given by -e is empty"},
      {{"-b", "--name=  ", "a.cap"}, "wordsnip: the name given by -e is empty"},
      {{"-b", "--names-file=", "a.cap"}, "wordsnip: the names file name is empty"},
      {{"-b", "-f", "-", "-f", "-", "a.cap"}, "wordsnip: '-f -' (standard input) can be given only once"},
      {{"-b", "--label", "x.cap", "-f", "-", "-"},
       "wordsnip: standard input cannot be both the names file (-f -) and a FILE ('-')"},
      {{"-f", "-", "a.cap"},
       "wordsnip: '-f -' needs --batch or --check: the run at the console reads its keys from standard input"},
      {{"-b", "-e"}, "wordsnip: option '-e' needs an argument"},
  };
  for (const auto& c : cases) {
    const RunResult run = run_wordsnip(scratch, c.args, "");
    EXPECT_EQ(run.exit_status, 2) << c.error;
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.error);
    EXPECT_EQ(run.screen, "") << c.error;
    EXPECT_FALSE(scratch.exists("ASRT.CAP")) << c.error;
  }
  // A name that --names-utf8 cannot convert is left out, named by its file and line.
  const RunResult run = run_wordsnip(scratch, {"-b", "--names-utf8", "-f", "utf8.txt", "a.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors,
            "wordsnip: warning: the name \"\xc5\x81ukasz\" (line 2 of utf8.txt) has a character (U+0141) that cp437 "
            "cannot hold: left out of the search\n");
}

TEST(GivenNames, AGroupIsReportedUnderItsFirstSpellingWithTheSpellingFoundInJson) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith|Smyth | Smithe", "Lee", "Smythe|Smyth"}));
  scratch.write("a.cap", capture({"SMYTH and SMITH", "LEE, SMITHE", "SMITH|SMYTH", "smyth"}));
  RunResult run = run_wordsnip(scratch, {"-b", "-t", "-a", "--variants", "a.cap"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  // The shared spelling SMYTH is a hit of both names.
  EXPECT_EQ(run.screen, "a.cap: 4 messages, 3 with a hit, 6 names matched; wrote ASRT.CAP\n"
                        "  SMITH: 3\n  LEE: 1\n  SMYTHE: 2\n");
  const std::string results = scratch.read("ASRT.CAP");
  EXPECT_NE(results.find(hit_header("SMITH, SMYTHE", true)), std::string::npos) << results;
  EXPECT_NE(results.find(hit_header("SMITH, LEE", true)), std::string::npos) << results;
  run = run_wordsnip(scratch, {"-b", "-t", "--json", "-a", "--variants", "a.cap"}, "");
  const json tally = first_object(run)["tally"];
  EXPECT_EQ(tally[0]["spellings"], json::parse(R"([{"spelling":"SMITH","messages":1},{"spelling":"SMYTH","messages":1},)"
                                               R"({"spelling":"SMITHE","messages":1}])"));
  EXPECT_EQ(tally[2]["spellings"], json::parse(R"([{"spelling":"SMYTH","messages":2}])"));
  // FIRST mode: on the line, the first name of the list, at its first
  // spelling's place; the underline stands under SMYTH.
  run = run_wordsnip(scratch, {"-b", "--variants", "a.cap"}, "");
  EXPECT_EQ(run.screen, "a.cap: 4 messages, 3 with a hit, 3 names matched; wrote ASRT.CAP\n");
  EXPECT_NE(scratch.read("ASRT.CAP").find(hit_header("SMITH", false) + "\n\r\r\nMsg 1\r\nSubj: s\r\nSMYTH and SMITH\r\n~~~~~\r\n"),
            std::string::npos)
      << scratch.read("ASRT.CAP");
  // Without the option a bar is a byte of the name: only "SMITH|SMYTH" would do.
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith|Smyth"}));
  run = run_wordsnip(scratch, {"-b", "-t", "--json", "a.cap"}, "");
  EXPECT_EQ(first_object(run)["tally"], json::parse(R"([{"name":"SMITH|SMYTH","messages":1}])"));
}

TEST(GivenNames, AccentedNamesFindTheirPlainSpellingsInEveryEncoding) {
  struct Case {
    const char* encoding;
    std::string mueller;  // as listed
    std::string shown;    // in the tally without -i, UTF-8
  };
  const std::vector<Case> cases = {
      {"cp437", "M\x81ller", "M\xc3\xbcLLER"},
      {"latin1", "M\xfcller", "M\xc3\xbcLLER"},
      {"utf-8", "M\xc3\xbcller", "M\xc3\xbcLLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", c.mueller, "Chen"}));
    scratch.write("a.cap", capture({"MUELLER", "MULLER", "MILLER", "CHEN", c.mueller}));
    RunResult run = run_wordsnip(scratch, {"-b", "-t", "-E", c.encoding, "--translit", "a.cap"}, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    // Found as listed too, and reported so.
    EXPECT_EQ(run.screen, "a.cap: 5 messages, 4 with a hit, 4 names matched; wrote ASRT.CAP\n  " + c.shown +
                              ": 3\n  CHEN: 1\n");
    std::string listed = c.mueller;
    for (char& ch : listed) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    EXPECT_NE(scratch.read("ASRT.CAP").find(hit_header(listed, false) + "\n\r\r\nMsg 1\r\nSubj: s\r\nMUELLER\r\n"),
              std::string::npos);
    // With -i too, in the capitals of the fold; without the option, only as written.
    run = run_wordsnip(scratch, {"-b", "-t", "-i", "-E", c.encoding, "--translit", "a.cap"}, "");
    EXPECT_EQ(run.screen, "a.cap: 5 messages, 4 with a hit, 4 names matched; wrote ASRT.CAP\n  M\xc3\x9cLLER: 3\n  CHEN: 1\n");
    run = run_wordsnip(scratch, {"-b", "-t", "-E", c.encoding, "a.cap"}, "");
    EXPECT_EQ(run.screen, "a.cap: 5 messages, 2 with a hit, 2 names matched; wrote ASRT.CAP\n  " + c.shown +
                              ": 1\n  CHEN: 1\n");
  }
}

TEST(GivenNames, TheRunAtTheConsoleMarksTheGivenNamesAndTheCheckTellsThem) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", capture({"SMYTH", "LEE"}));
  const RunResult run = run_wordsnip(scratch, {"--variants", "-e", "Smith|Smyth", "-e", "Chen", "a.cap"}, "\r");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  ASSERT_GE(run.rows.size(), 6u);
  // The grid: the group under its first spelling, marked as found; the data file's name is not there.
  EXPECT_NE(run.rows[5].find("*Smith"), std::string::npos) << run.rows[5];
  EXPECT_NE(run.rows[5].find(" Chen"), std::string::npos) << run.rows[5];
  EXPECT_EQ(run.screen.find("Nobody"), std::string::npos);
  EXPECT_NE(scratch.read("ASRT.CAP").find(hit_header("SMITH", false)), std::string::npos);
  const RunResult check = run_wordsnip(scratch, {"--check", "--json", "--variants", "-e", "Smith|Smyth", "-e", "Chen", "a.cap"}, "");
  EXPECT_EQ(check.exit_status, 0) << check.errors;
  const json names = first_object(check)["names"];
  EXPECT_EQ(names["count"], 2);
  EXPECT_EQ(names["spellings"], 3);
  EXPECT_EQ(names["given"], true);
}

// The check reads the names as the run does, and lists a spelling that two
// names share (not a warning: both are found); a bar without --variants
// draws nothing new.
TEST(GivenNames, TheCheckListsTheSpellingsTwoNamesShare) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith|Smyth", "Lee", "Smythe|Smyth", "M\x81ller", "Muller"}));
  scratch.write("a.cap", capture({"LEE"}));
  RunResult run = run_wordsnip(scratch, {"--check", "--variants", "--translit", "a.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("  names: 5, searched by 9 spellings\n"
                            "    spellings of two names (a hit of both): 2: \"SMYTH\" (line 8, first at line 6), "
                            "\"MULLER\" (line 10, first at line 9)\n"),
            std::string::npos)
      << run.screen;
  run = run_wordsnip(scratch, {"--check", "a.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.screen.find("spellings"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("  names: 5\n"), std::string::npos) << run.screen;
}

}  // namespace

namespace {

// Groups with shared spellings and accented names on several search threads,
// with jobs small enough to split the capture into many, against the run on
// one: the same summaries, JSON tally with its spellings, and report bytes.
TEST(ScanThreads, NamesOfSeveralSpellingsAsTheOneByOnePass) {
  const std::vector<std::string> words = {"SMITH", "SMYTH", "SMYTHE", "M\x81LLER", "MUELLER", "MULLER", "LEE",
                                          "JO ANN", "JOANN", "smyth", "x", "SMITHS", "R\x82NE", "RENE"};
  std::mt19937 random(30);
  for (int round = 0; round < 6; ++round) {
    std::vector<std::string> bodies;
    const std::size_t messages = 200 + random() % 200;
    for (std::size_t m = 0; m < messages; ++m) {
      std::string body;
      for (std::size_t w = random() % 6; w > 0; --w) body += words[random() % words.size()] + (random() % 3 ? " " : ", ");
      bodies.push_back(body);
    }
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("a.cap", capture(bodies));
    scratch.write("names.txt", crlf({"Smith|Smyth", "Smythe|Smyth", "M\x81ller", "Jo Ann|Joann", "Ren\x82"}));
    for (const char* mode : {"-s", "-a"}) {
      const std::vector<std::string> args = {"-b", "-t", "--json", "-l", mode, "--variants", "--translit",
                                             "-f", "names.txt", "a.cap"};
      const auto outcome = [&](int threads, std::size_t job_bytes) {
        testing_support::RunOptions options;
        options.env["WORDSNIP_THREADS"] = std::to_string(threads);
        if (job_bytes > 0) options.env["WORDSNIP_JOB_BYTES"] = std::to_string(job_bytes);
        const RunResult run = run_wordsnip(scratch, args, "", options);
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        json object = first_object(run);
        object.erase("seconds");
        std::string reports = object.dump();
        for (const std::string& name : scratch.entries()) {
          if (name.find("SRT") != std::string::npos || name.find("LFT") != std::string::npos ||
              name.find("SUB") != std::string::npos) {
            reports += "\n" + name + "\n" + scratch.read(name);
          }
        }
        return reports;
      };
      const std::string want = outcome(1, 0);
      ASSERT_NE(want.find("\"spellings\""), std::string::npos);
      for (const auto& [threads, job_bytes] : {std::pair{2, 1}, std::pair{8, 700}, std::pair{8, 0}}) {
        EXPECT_TRUE(outcome(threads, static_cast<std::size_t>(job_bytes)) == want)
            << "round " << round << " " << mode << ", " << threads << " threads, jobs of " << job_bytes;
      }
    }
  }
}

}  // namespace
