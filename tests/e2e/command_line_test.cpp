// The command line through the built binary, outside batch runs: --help and
// --version on standard output, usage errors on standard error with exit
// status 2 and nothing written, the settings options presetting the menu,
// -d, "--" before a file whose name begins with "-", and standard output
// that cannot be written in every mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "version.hpp"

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
    EXPECT_EQ(run.screen.rfind("Usage: wordsnip [SETTINGS] [-d DATAFILE] [-o DIR] [-z] FILE\n", 0), 0u) << run.screen;
    EXPECT_EQ(run.errors, "");
  }
  for (const char* option : {"--version", "-V"}) {
    const RunResult run = run_wordsnip(f.scratch, {option}, "");
    EXPECT_EQ(run.exit_status, 0);
    // The GNU form: the version that the build was made as, the copyright,
    // the licence and the warranty.
    EXPECT_EQ(run.screen, "wordsnip " WORDSNIP_VERSION "\n"
                          "Copyright (C) 2026 the wordsnip authors.\n"
                          "License MIT: <https://opensource.org/licenses/MIT>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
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

// Where standard output goes in a run of `WriteErrors`.
enum class Output { full_disk, closed, pipe_without_reader };

struct Ended {
  int exit_status = -1;  // 128 + n when killed by signal n
  std::string errors;
};

// Runs `wordsnip args...` in the folder with `keys` on standard input and
// standard output as `output` says; standard error is kept.
Ended run_with_output(const Scratch& scratch, const std::vector<std::string>& args, const std::string& keys,
                      Output output) {
  scratch.write(".keys", keys);
  const auto errors_file = scratch.dir / ".errors";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(scratch.dir.c_str()) != 0) _exit(127);
    const int in = ::open(".keys", O_RDONLY);
    const int err = ::open(".errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(err, 2);
    switch (output) {
      case Output::full_disk: {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) _exit(127);
        ::dup2(full, 1);
        break;
      }
      case Output::closed: ::close(1); break;
      case Output::pipe_without_reader: {
        int ends[2];
        if (::pipe(ends) != 0) _exit(127);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        break;
      }
    }
    for (const int fd : {in, err}) ::close(fd);
    testing_support::exec_wordsnip(args);
  }
  Ended ended;
  int status = 0;
  ::waitpid(pid, &status, 0);
  ended.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(errors_file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  ended.errors = all.str();
  return ended;
}

TEST(CommandLineRun, WriteErrorsOnStandardOutput) {
  // Output that is lost is told on standard error with exit status 2; a
  // reader that has gone ends the program quietly, as a SIGPIPE would
  // (128 + 13). The report files are written all the same.
  struct Case {
    std::vector<std::string> args;
    std::string keys;
  };
  const Case cases[] = {
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{"--batch", "capture.txt"}, ""},
      {{"--batch", "--json", "--tally", "capture.txt"}, ""},
      {{"--check", "capture.txt"}, ""},
      {{"--check", "--json", "capture.txt"}, ""},
      {{"capture.txt"}, "\r"},  // headless: the final screen
  };
  Folder reference;
  ASSERT_EQ(run_wordsnip(reference.scratch, {"capture.txt"}, "\r").exit_status, 0);
  const std::string results = reference.scratch.read("CAPTUSRT.TXT");
  for (const Case& c : cases) {
    const std::pair<Output, std::string> outputs[] = {{Output::full_disk, std::strerror(ENOSPC)},
                                                      {Output::closed, std::strerror(EBADF)},
                                                      {Output::pipe_without_reader, ""}};
    for (const auto& [output, error] : outputs) {
      SCOPED_TRACE(testing::PrintToString(c.args) + " " + (error.empty() ? "no reader" : error));
      Folder f;
      const Ended run = run_with_output(f.scratch, c.args, c.keys, output);
      if (error.empty()) {
        EXPECT_EQ(run.exit_status, 128 + SIGPIPE);
        EXPECT_EQ(run.errors, "");
      } else {
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.errors, "wordsnip: write error: " + error + "\n");
      }
      const bool searched = c.args.front() == "--batch" || c.args.front() == "capture.txt";
      EXPECT_EQ(f.scratch.exists("CAPTUSRT.TXT"), searched);
      if (searched) {
        EXPECT_EQ(f.scratch.read("CAPTUSRT.TXT"), results);
      }
    }
  }
}

}  // namespace
