// --rule through the built binary: the messages it keeps and those it
// leaves over in each mode, the hit header and the underline, the tally and
// the JSON, at the console and in a batch; its usage errors, told before
// anything is searched; and the check's lint of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::hit_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

void write_files(Scratch& scratch) {
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "Jo Ann", "", "Jones"}));
  scratch.write("f.cap", crlf({"Msg 1", "Subj: a", "Lee met", "Smith and Jo Ann", "---",  //
                               "Msg 2", "Subj: b", "Smith alone", "---",                 //
                               "Msg 3", "Subj: c", "Smith, Lee and Jones", "---",        //
                               "Msg 4", "Subj: d", "nobody", "---"}));
}

TEST(RuleRun, KeepsTheMessagesThatHoldItAndLeavesTheOthersOver) {
  Scratch scratch;
  write_files(scratch);
  const std::string rule = "--rule=smith & (lee | \"jo ann\") & !jones";
  // ALL mode: message 1 alone.
  RunResult run = run_wordsnip(scratch, {"--batch", "-a", "-l", rule, "f.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("f.cap: 4 messages, 1 with a hit, 3 names matched"), std::string::npos) << run.screen;
  std::string results = scratch.read("FSRT.CAP");
  EXPECT_NE(results.find(hit_header("SMITH, LEE, JO ANN", true)), std::string::npos) << results;
  EXPECT_EQ(results.find("Msg 2"), std::string::npos);
  const std::string leftover = scratch.read("FLFT.CAP");
  for (const char* kept : {"Msg 2", "Msg 3", "Msg 4"}) EXPECT_NE(leftover.find(kept), std::string::npos) << kept;
  // FIRST mode decides over every name of the message; the header lists them
  // all, the hit line's first (Lee on line 3), and the underline is its.
  run = run_wordsnip(scratch, {"--batch", rule, "f.cap"}, "");
  results = scratch.read("FSRT.CAP");
  EXPECT_NE(results.find(hit_header("LEE, SMITH, JO ANN", true) + "\n\r\r\n" +
                         crlf({"Msg 1", "Subj: a", "Lee met", "~~~", "Smith and Jo Ann", "---"})),
            std::string::npos)
      << results;
  // At the console, as in the batch.
  run = run_wordsnip(scratch, {rule, "f.cap"}, "\r");
  EXPECT_EQ(scratch.read("FSRT.CAP"), results);
  // Without a rule every message with a name is a hit.
  run = run_wordsnip(scratch, {"--batch", "f.cap"}, "");
  EXPECT_NE(run.screen.find("f.cap: 4 messages, 3 with a hit, 3 names matched"), std::string::npos) << run.screen;
}

TEST(RuleRun, AtLeastAndTheTallyAndTheJson) {
  Scratch scratch;
  write_files(scratch);
  const RunResult run =
      run_wordsnip(scratch, {"--batch", "-a", "--tally", "--json", "--rule=2 of (Smith, Lee, Jones)", "f.cap"}, "");
  EXPECT_NE(run.screen.find(R"("rule":{"held":2,"failed":1})"), std::string::npos) << run.screen;
  // The tally counts the messages that held the rule.
  EXPECT_NE(run.screen.find(R"({"name":"SMITH","messages":2},{"name":"LEE","messages":2},)"
                            R"({"name":"JO ANN","messages":1},{"name":"","messages":0},{"name":"JONES","messages":1})"),
            std::string::npos)
      << run.screen;
  // The JSON without a rule has no "rule".
  EXPECT_EQ(run_wordsnip(scratch, {"--batch", "--json", "f.cap"}, "").screen.find("\"rule\""), std::string::npos);
}

// A near miss is a name found for the rule, and keeps its spelling.
TEST(RuleRun, WithNearMisses) {
  Scratch scratch;
  write_files(scratch);
  scratch.write("g.cap", crlf({"Msg 1", "Subj: a", "Saw Smyth and", "Lee today", "---"}));
  for (const char* mode : {"-a", "-s"}) {
    const RunResult run = run_wordsnip(scratch, {"--batch", mode, "--fuzzy", "--rule=smith & lee", "g.cap"}, "");
    EXPECT_NE(run.screen.find("1 with a hit, 2 names matched"), std::string::npos) << run.screen;
    EXPECT_NE(scratch.read("GSRT.CAP").find(hit_header("SMITH (~SMYTH), LEE", true)), std::string::npos) << mode;
  }
  EXPECT_NE(run_wordsnip(scratch, {"--batch", "--rule=smith & lee", "g.cap"}, "").screen.find("0 with a hit"),
            std::string::npos);
}

TEST(RuleRun, UsageErrorsNameWhatIsWrongAndWhere) {
  Scratch scratch;
  write_files(scratch);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--rule=smith & smyth", "wordsnip: unknown name 'smyth' at 9 in the rule (not in WORDSNIP.DAT)\n"},
      {"--rule=smith & (lee", "wordsnip: invalid rule 'smith & (lee': expected ')' at the end, to close the '(' at 9\n"},
      {"--rule=4 of (smith, lee)", "wordsnip: invalid rule '4 of (smith, lee)': '4 of' at 1 needs 1 to 2\n"},
  };
  for (const auto& [option, said] : cases) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--batch"}, std::vector<std::string>{"--check"},
                                                 std::vector<std::string>{}}) {
      std::vector<std::string> args = mode;
      args.push_back(option);
      args.push_back("f.cap");
      const RunResult run = run_wordsnip(scratch, args, "\r");
      EXPECT_EQ(run.exit_status, 2) << option;
      EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), said) << option;
      EXPECT_FALSE(scratch.exists("FSRT.CAP")) << option;
    }
  }
}

TEST(RuleRun, TheCheckWarnsOfANameThatIsNeverFound) {
  Scratch scratch;
  write_files(scratch);
  RunResult run = run_wordsnip(scratch, {"--check", "--rule=smith | \"\"", "f.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.find("warning: 1 name of the rule stands only for names that are never found (empty or left "
                            "out): \"\" (line 9)"),
            std::string::npos)
      << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "--rule=smith | \"\"", "f.cap"}, "");
  EXPECT_NE(run.screen.find(R"("kind":"rule_never_found")"), std::string::npos) << run.screen;
  EXPECT_EQ(run_wordsnip(scratch, {"--check", "--rule=smith & lee", "f.cap"}, "").exit_status, 0);
}

}  // namespace
