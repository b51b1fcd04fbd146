// The command line parsed in the test process: every option in its short and
// long form, the operands, "--", the modes and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.hpp"

namespace {

using cli::CommandLine;
using cli::Mode;
using cli::parse_command_line;
using Args = std::vector<std::string>;

// Each row is parsed from scratch and all five settings are compared, so an option that also
// changed a neighbouring setting would fail its row.
TEST(CommandLine, SettingsInShortAndLongForm) {
  struct Case {
    Args args;
    bool subject, all, leftover, case_check, sound;
  };
  // The five flags follow the order of the fields above. The fourth is the odd one: the case check
  // is on by default and -c turns it off, so it reads true in the rows without that option.
  const Case cases[] = {
      {{"f.cap"}, false, false, false, true, false},
      {{"-s", "f.cap"}, true, false, false, true, false},
      {{"--subjects", "f.cap"}, true, false, false, true, false},
      {{"-a", "f.cap"}, false, true, false, true, false},
      {{"--all", "f.cap"}, false, true, false, true, false},
      {{"-l", "f.cap"}, false, false, true, true, false},
      {{"--leftover", "f.cap"}, false, false, true, true, false},
      {{"-c", "f.cap"}, false, false, false, false, false},
      {{"--no-case-check", "f.cap"}, false, false, false, false, false},
      {{"--sound", "f.cap"}, false, false, false, true, true},
      {{"-salc", "--sound", "f.cap"}, true, true, true, false, true},  // a bundle of short options
      {{"f.cap", "-s", "-s"}, true, false, false, true, false},         // options after the file; twice is once
      {{"--sub", "--left", "f.cap"}, true, false, true, true, false},   // unambiguous abbreviations
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parse_command_line(c.args);
    // An assertion rather than an expectation: after a refused command line the remaining fields
    // would only add noise, and the parser's own message is printed instead.
    ASSERT_EQ(line.mode, Mode::menu) << line.error;
    EXPECT_EQ(line.files, Args{"f.cap"});
    EXPECT_EQ(line.run.settings.make_subject_file, c.subject);
    EXPECT_EQ(line.run.settings.all_mode, c.all);
    EXPECT_EQ(line.run.settings.make_leftover_file, c.leftover);
    EXPECT_EQ(line.run.settings.upper_case_check, c.case_check);
    EXPECT_EQ(line.run.settings.sound, c.sound);
    EXPECT_FALSE(line.run.batch);
  }
}

TEST(CommandLine, DataFileAndBatchOptions) {
  for (const Args& args : {Args{"-d", "my.dat", "-b", "-j", "3", "-t", "-q", "--json", "a.cap", "b.cap"},
                           Args{"--data=my.dat", "--batch", "--jobs=3", "--tally", "--quiet", "--json", "a.cap",
                                "b.cap"},
                           Args{"a.cap", "-dmy.dat", "-bj3", "-tq", "--json", "b.cap"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLine line = parse_command_line(args);
    ASSERT_EQ(line.mode, Mode::batch) << line.error;
    EXPECT_TRUE(line.run.batch);
    EXPECT_EQ(line.run.data_file, "my.dat");
    EXPECT_EQ(line.jobs, 3);
    EXPECT_TRUE(line.tally);
    EXPECT_TRUE(line.quiet);
    EXPECT_TRUE(line.json);
    EXPECT_EQ(line.files, (Args{"a.cap", "b.cap"}));
  }
  for (const auto& [args, found] : std::vector<std::pair<Args, bool>>{
           {{"-b", "--tally=found", "a.cap"}, true}, {{"-b", "--tally=every", "a.cap"}, false},
           {{"-b", "--tally", "found", "a.cap"}, false}, {{"-bt", "a.cap"}, false}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLine line = parse_command_line(args);
    ASSERT_EQ(line.mode, Mode::batch) << line.error;
    EXPECT_TRUE(line.tally);
    EXPECT_EQ(line.tally_found, found);
  }
  const CommandLine plain = parse_command_line(Args{"-b", "a.cap"});
  EXPECT_EQ(plain.jobs, 0);  // one per processor
  EXPECT_FALSE(plain.tally);
  EXPECT_TRUE(plain.run.data_file.empty());
}

TEST(CommandLine, CheckTakesAllModeTheDataFileAndJson) {
  // The second form puts --check after the options it restricts, so whether they are allowed can
  // be judged only once the whole line is read. The file -b.cap needs the "--" before it, or it
  // would be taken for a bundle starting with -b, which does not go with --check.
  for (const Args& args : {Args{"--check", "-a", "-d", "my.dat", "--json", "a.cap", "--", "-b.cap"},
                           Args{"a.cap", "--all", "--data=my.dat", "--check", "--json", "--", "-b.cap"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLine line = parse_command_line(args);
    ASSERT_EQ(line.mode, Mode::check) << line.error;
    EXPECT_TRUE(line.run.settings.all_mode);
    EXPECT_EQ(line.run.data_file, "my.dat");
    EXPECT_TRUE(line.json);
    EXPECT_EQ(line.files, (Args{"a.cap", "-b.cap"}));
  }
  const CommandLine plain = parse_command_line(Args{"--check", "a.cap", "b.cap"});
  ASSERT_EQ(plain.mode, Mode::check) << plain.error;
  EXPECT_FALSE(plain.run.settings.all_mode);
  EXPECT_TRUE(plain.run.data_file.empty());
  EXPECT_FALSE(plain.json);
  // Help wins even over the missing FILE, which would otherwise make --check a usage error.
  EXPECT_EQ(parse_command_line(Args{"--check", "--help"}).mode, Mode::help);
}

// The "--" itself is dropped and does not appear among the files. What follows it is kept as
// written, even where it spells a real option such as -s or --json, and must leave the matching
// setting off.
TEST(CommandLine, DoubleDashEndsTheOptions) {
  const CommandLine line = parse_command_line(Args{"-a", "--", "-odd.cap"});
  ASSERT_EQ(line.mode, Mode::menu) << line.error;
  EXPECT_EQ(line.files, Args{"-odd.cap"});
  EXPECT_TRUE(line.run.settings.all_mode);
  const CommandLine batch = parse_command_line(Args{"-b", "a.cap", "--", "-s", "--json"});
  ASSERT_EQ(batch.mode, Mode::batch) << batch.error;
  EXPECT_EQ(batch.files, (Args{"a.cap", "-s", "--json"}));
  EXPECT_FALSE(batch.run.settings.make_subject_file);
  EXPECT_FALSE(batch.json);
  // A lone "-" is a file name like any other.
  EXPECT_EQ(parse_command_line(Args{"-"}).files, Args{"-"});
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse_command_line(Args{"--help"}).mode, Mode::help);
  EXPECT_EQ(parse_command_line(Args{"-h", "a.cap", "b.cap"}).mode, Mode::help);
  EXPECT_EQ(parse_command_line(Args{"--version"}).mode, Mode::version);
  // Without -V, --json would be refused for lack of --batch; the version request comes before that
  // check.
  EXPECT_EQ(parse_command_line(Args{"-V", "--json"}).mode, Mode::version);
  // Help also wins over version, whichever is given first.
  EXPECT_EQ(parse_command_line(Args{"-V", "-h"}).mode, Mode::help);
}

// More than one operand is no usage error in menu mode: they are kept apart and in order.
TEST(CommandLine, SeveralOperandsWithoutBatchAreTheCommandTail) {
  const CommandLine line = parse_command_line(Args{"msgs.txt", "extra", "words"});
  ASSERT_EQ(line.mode, Mode::menu) << line.error;
  EXPECT_EQ(line.files, (Args{"msgs.txt", "extra", "words"}));
}

TEST(CommandLine, NoFileOrBlankFilesAreTheRunWithoutArgument) {
  // The run itself shows the box for a missing argument.
  for (const Args& args : {Args{}, Args{"-a"}, Args{"", "  "}}) {
    const CommandLine line = parse_command_line(args);
    EXPECT_EQ(line.mode, Mode::menu) << line.error;
  }
}

TEST(CommandLine, UsageErrors) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"-x", "a.cap"}, "unknown option '-x'"},
      {{"-sx", "a.cap"}, "unknown option '-x'"},
      {{"--batch", "-xs", "a.cap"}, "unknown option '-x'"},
      {{"--bogus", "a.cap"}, "unknown option '--bogus'"},
      {{"--s", "a.cap"}, "option '--s' is ambiguous (--subjects, --sound, --since)"},
      {{"--batch=yes", "a.cap"}, "option '--batch' takes no argument"},
      {{"--json=1", "-b", "a.cap"}, "option '--json' takes no argument"},
      {{"a.cap", "-d"}, "option '-d' needs an argument"},
      {{"a.cap", "--data"}, "option '--data' needs an argument"},
      {{"-b", "a.cap", "-j"}, "option '-j' needs an argument"},
      {{"-d", "", "a.cap"}, "the data file name is empty"},
      {{"-b", "-j", "0", "a.cap"}, "invalid number of jobs '0' (give 1 to 1024)"},
      {{"-b", "-j", "-1", "a.cap"}, "invalid number of jobs '-1' (give 1 to 1024)"},
      {{"-b", "--jobs=two", "a.cap"}, "invalid number of jobs 'two' (give 1 to 1024)"},
      {{"-b", "-j", "1025", "a.cap"}, "invalid number of jobs '1025' (give 1 to 1024)"},
      {{"-b", "-j", "99999999999999999999", "a.cap"},
       "invalid number of jobs '99999999999999999999' (give 1 to 1024)"},
      {{"--batch"}, "--batch needs at least one FILE"},
      {{"-b", "-s", "--"}, "--batch needs at least one FILE"},
      {{"-j", "2", "a.cap"}, "option '-j' needs --batch"},
      {{"--tally", "a.cap"}, "option '--tally' needs --batch"},
      {{"-b", "--tally=all", "a.cap"}, "unknown tally 'all' (give every or found)"},
      {{"--tally=found", "a.cap"}, "option '--tally' needs --batch"},
      {{"a.cap", "--json"}, "option '--json' needs --batch"},
      {{"-q", "a.cap"}, "option '-q' needs --batch"},
      {{"--check"}, "--check needs at least one FILE"},
      {{"--check", "-b", "a.cap"}, "--check and --batch do not go together"},
      {{"--check", "--sound", "a.cap"}, "option '--sound' is not used with --check"},
      {{"-lq", "--check", "a.cap"}, "option '-l' is not used with --check"},
      {{"--check", "a.cap", "--jobs=2"}, "option '--jobs' is not used with --check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.mode, Mode::usage_error);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, HelpFitsIn80Columns) {
  // The text is walked line by line, each ending at its newline, so the last line needs one as
  // well.
  const std::string text(cli::usage_text());
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // This has to stop the test: with no newline found, end + 1 would wrap round to 0 and the loop
    // would start again without end.
    ASSERT_NE(end, std::string::npos);
    // The newline is not counted, so a line may hold at most 79 bytes.
    EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
    start = end + 1;
  }
  // A plain substring search: it shows that the text occurs, not that it stands as a word of its
  // own.
  for (const char* option : {"--subjects", "--all", "--leftover", "--no-case-check", "--sound", "--data", "--batch",
                             "--jobs", "--tally", "--json", "--quiet", "--help", "--version"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
}

}  // namespace

namespace {

TEST(CommandLine, InputAndTextOptions) {
  const CommandLine line = parse_command_line(Args{"--batch", "-z", "-r", "-o", "out", "--lf", "-E", "utf-8",
                                                   "--names-utf8", "-i", "--utf8-reports", "--label=x.cap", "-"});
  ASSERT_EQ(line.mode, Mode::batch) << line.error;
  EXPECT_TRUE(line.run.decompress);
  EXPECT_TRUE(line.recursive);
  EXPECT_EQ(line.run.output_dir.as_given(), "out");
  EXPECT_TRUE(line.run.text.lf_ends_lines);
  EXPECT_EQ(line.run.text.encoding, base::Encoding::utf8);
  EXPECT_TRUE(line.run.text.names_utf8);
  EXPECT_TRUE(line.run.text.fold_case);
  EXPECT_TRUE(line.run.text.utf8_reports);
  EXPECT_EQ(line.label, "x.cap");
  EXPECT_EQ(line.files, Args{"-"});

  const CommandLine menu = parse_command_line(Args{"-z", "--encoding=LATIN1", "--fold", "-o", "out", "x.cap"});
  ASSERT_EQ(menu.mode, Mode::menu) << menu.error;
  EXPECT_EQ(menu.run.text.encoding, base::Encoding::latin1);
  EXPECT_TRUE(menu.run.decompress);
}

TEST(CommandLine, InputAndTextUsageErrors) {
  // An empty value is reported before unsuitable combinations: "--label=" lacks --batch as well,
  // yet the message is about the empty label. The label and "-" depend on each other in batch
  // mode, so either one alone is refused, and a second "-" is refused too.
  const std::pair<Args, std::string> cases[] = {
      {{"--batch", "-"}, "'-' (standard input) needs --label NAME.EXT, the name it is searched as"},
      {{"--check", "--label=x.cap", "-", "-"}, "'-' (standard input) can be given only once"},
      {{"--batch", "--label=x.cap", "a.cap"}, "--label names standard input: give '-' as a FILE"},
      {{"--label=x.cap", "-"}, "option '--label' needs --batch or --check"},
      {{"-r", "dir"}, "option '-r' needs --batch or --check"},
      {{"--check", "-o", "out", "a.cap"}, "option '-o' is not used with --check"},
      {{"--check", "--utf8-reports", "a.cap"}, "option '--utf8-reports' is not used with --check"},
      {{"-E", "ebcdic", "a.cap"}, "unknown encoding 'ebcdic' (give cp437, utf-8 or latin1)"},
      {{"--label=", "-"}, "the label is empty"},
      {{"-o", "", "a.cap"}, "the output folder name is empty"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLine line = parse_command_line(args);
    EXPECT_EQ(line.mode, Mode::usage_error);
    EXPECT_EQ(line.error, error);
  }
}

}  // namespace
