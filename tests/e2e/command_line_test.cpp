// The command line through the built binary, outside batch runs: --help and
// --version on standard output, usage errors on standard error with exit
// status 2 and nothing written, the settings options presetting the menu,
// -d, and "--" before a file whose name begins with "-".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string data_file = crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});
const std::string capture = crlf({"Msg 1", "Subj: one", "Smith was here", "---"});

struct Folder {
  Folder() {
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", capture);
  }
  Scratch scratch;
};

TEST(CommandLineRun, HelpAndVersionOnStandardOutput) {
  Folder f;
  for (const char* option : {"--help", "-h"}) {
    const RunResult run = run_wordsnip(f.scratch, {option, "capture.txt"}, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen.rfind("Usage: wordsnip [SETTINGS] [-d DATAFILE] FILE\n", 0), 0u) << run.screen;
    EXPECT_EQ(run.errors, "");
  }
  for (const char* option : {"--version", "-V"}) {
    const RunResult run = run_wordsnip(f.scratch, {option}, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen.rfind("wordsnip 1.0\n", 0), 0u) << run.screen;
    EXPECT_EQ(std::count(run.screen.begin(), run.screen.end(), '\n'), 2);
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
}

TEST(CommandLineRun, UsageErrorsWriteNothingAndExitWith2) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"-x", "capture.txt"}, "unknown option '-x'"},
      {{"--batch", "--bogus", "capture.txt"}, "unknown option '--bogus'"},
      {{"--batch", "-j", "0", "capture.txt"}, "invalid number of jobs '0' (give 1 to 1024)"},
      {{"--batch"}, "--batch needs at least one FILE"},
      {{"--json", "capture.txt"}, "option '--json' needs --batch"},
      {{"capture.txt", "-d"}, "option '-d' needs an argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Folder f;
    const RunResult run = run_wordsnip(f.scratch, c.args, "\r");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(run.errors, "wordsnip: " + c.error + "\nTry 'wordsnip --help' for more information.\n");
    EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
  }
}

TEST(CommandLineRun, SettingsPresetTheMenu) {
  Folder f;
  const RunResult preset = run_wordsnip(f.scratch, {"-a", "capture.txt", "--leftover"}, "\x1b");
  const RunResult keyed = run_wordsnip(f.scratch, {"capture.txt"}, "NL\x1b");
  EXPECT_EQ(preset.exit_status, 0);
  EXPECT_EQ(preset.screen, keyed.screen);
  EXPECT_NE(preset.rows[7].find("Find First/All (N)ames:  ALL"), std::string::npos) << preset.screen;
  EXPECT_NE(preset.rows[8].find("Make (L)eftover File:  YES"), std::string::npos) << preset.screen;
  // Enter starts the search with the preset; a key still toggles it.
  const RunResult run = run_wordsnip(f.scratch, {"--subjects", "-l", "capture.txt"}, "L\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(f.scratch.entries(),
            (std::vector<std::string>{"CAPTUSRT.TXT", "CAPTUSUB.TXT", "WORDSNIP.DAT", "capture.txt"}));
}

TEST(CommandLineRun, WordsAfterTheFileAreIgnoredWithoutBatch) {
  // Without --batch the operands are the command tail: the first word is the
  // message file, the rest is ignored, with or without options before it.
  Folder f;
  const RunResult plain = run_wordsnip(f.scratch, {"capture.txt"}, "\r\x1b");
  const std::string results = f.scratch.read("CAPTUSRT.TXT");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"capture.txt", "extra", "words"}, {"capture.txt", "other.txt"},
        {"-a", "capture.txt", "other.txt"}}) {
    SCOPED_TRACE(args.back());
    const RunResult run = run_wordsnip(f.scratch, args, args.front() == "-a" ? "N\r\x1b" : "\r\x1b");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.screen, plain.screen);
    EXPECT_EQ(f.scratch.read("CAPTUSRT.TXT"), results);
  }
  EXPECT_FALSE(f.scratch.exists("OTHERSRT.TXT"));
}

TEST(CommandLineRun, DataFileOptionAndDoubleDash) {
  Scratch scratch;
  std::filesystem::create_directory(scratch.dir / "conf");
  scratch.write("conf/names.dat", data_file);
  scratch.write("-odd.txt", capture);
  const RunResult run = run_wordsnip(scratch, {"-d", "conf/names.dat", "--", "-odd.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.rows[1].find("-ODDSRT.TXT created"), std::string::npos) << run.screen;
  EXPECT_EQ(scratch.read("-ODDSRT.TXT").rfind(testing_support::results_header("-ODD.TXT"), 0), 0u);
  // Without -d the data file is WORDSNIP.DAT, which is not here.
  const RunResult missing = run_wordsnip(scratch, {"--", "-odd.txt"}, "\r");
  EXPECT_EQ(missing.exit_status, 0);
  EXPECT_NE(missing.screen.find("File not found (opening WORDSNIP.DAT)"), std::string::npos) << missing.screen;
}

}  // namespace
