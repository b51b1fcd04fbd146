// --fuzzy through the built binary: near misses in the hit header, the
// underline and the leftover file, at the console and in a batch, the
// tally's JSON, the run without the option as it was, and its usage errors.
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

// Smith (five letters: one edit), Lee (short: exact) and a name of two words.
void write_files(Scratch& scratch) {
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "John Anderson"}));
  scratch.write("f.cap", crlf({"Msg 1", "Subj: a", "Lea wrote to SMYTH", "and John Andersen", "---",  //
                               "Msg 2", "Subj: b", "Smyth, then Smith", "---",                       //
                               "Msg 3", "Subj: c", "Leo and SMYTHES", "---"}));
}

TEST(Fuzzy, NearMissesInTheHitHeaderUnderlineAndLeftover) {
  Scratch scratch;
  write_files(scratch);
  const std::string body1 = crlf({"Msg 1", "Subj: a", "Lea wrote to SMYTH"});
  // FIRST mode: the topmost line, SMYTH underlined as it is spelled.
  RunResult run = run_wordsnip(scratch, {"--batch", "-l", "--fuzzy", "f.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  std::string results = scratch.read("FSRT.CAP");
  EXPECT_NE(results.find(hit_header("SMITH (~SMYTH)", false) + "\n\r\r\n" + body1 +
                         std::string(13, ' ') + "~~~~~\r\n"),
            std::string::npos)
      << results;
  // An exact hit beats the near miss on its line: Smith at 12.
  EXPECT_NE(results.find(hit_header("SMITH", false) + "\n\r\r\n" + crlf({"Msg 2", "Subj: b", "Smyth, then Smith"}) +
                         std::string(12, ' ') + "~~~~~\r\n"),
            std::string::npos)
      << results;
  // Two edits are too many at K=1, LEE stays exact: message 3 is left over.
  EXPECT_NE(scratch.read("FLFT.CAP").find("Leo and SMYTHES"), std::string::npos);
  // ALL mode: every name once, in list order, the name of two words too.
  run = run_wordsnip(scratch, {"--batch", "-a", "--fuzzy=1", "f.cap"}, "");
  results = scratch.read("FSRT.CAP");
  EXPECT_NE(results.find(hit_header("SMITH (~SMYTH), JOHN ANDERSON (~JOHN ANDERSEN)", true)), std::string::npos)
      << results;
  // --fuzzy=2: SMITH (five letters) stays exact, ANDERSON (eight) takes
  // two edits while JOHN stays as it is.
  run = run_wordsnip(scratch, {"--batch", "-a", "--fuzzy=2", "f.cap"}, "");
  EXPECT_NE(run.screen.find("f.cap: 3 messages, 2 with a hit, 2 names matched"), std::string::npos) << run.screen;
  EXPECT_NE(scratch.read("FSRT.CAP").find(hit_header("JOHN ANDERSON (~JOHN ANDERSEN)", true)), std::string::npos);
  // At the console, as in the batch.
  run = run_wordsnip(scratch, {"--fuzzy", "f.cap"}, "\r");
  EXPECT_NE(scratch.read("FSRT.CAP").find(hit_header("SMITH (~SMYTH)", false)), std::string::npos);
  // Without the option nothing is a near miss.
  run = run_wordsnip(scratch, {"--batch", "-a", "f.cap"}, "");
  EXPECT_NE(run.screen.find("f.cap: 3 messages, 1 with a hit, 1 name matched"), std::string::npos) << run.screen;
  EXPECT_EQ(scratch.read("FSRT.CAP").find("(~"), std::string::npos);
}

TEST(Fuzzy, TheTallyCountsUnderTheNameAndTheJsonTellsTheSpellings) {
  Scratch scratch;
  write_files(scratch);
  const RunResult run = run_wordsnip(scratch, {"--batch", "-a", "--fuzzy", "--tally", "--json", "f.cap"}, "");
  EXPECT_NE(run.screen.find(R"({"name":"SMITH","messages":2,"approximate":true,"approximate_messages":1,)"
                            R"("approximate_spellings":["SMYTH"]})"),
            std::string::npos)
      << run.screen;
  EXPECT_NE(run.screen.find(R"({"name":"LEE","messages":0})"), std::string::npos) << run.screen;
  const RunResult text = run_wordsnip(scratch, {"--batch", "-a", "--fuzzy", "--tally", "f.cap"}, "");
  EXPECT_NE(text.screen.find("  SMITH: 2\n  LEE: 0\n  JOHN ANDERSON: 1\n"), std::string::npos) << text.screen;
}

TEST(Fuzzy, AnotherNumberOfEditsIsAUsageError) {
  Scratch scratch;
  write_files(scratch);
  for (const char* bad : {"--fuzzy=3", "--fuzzy=0", "--fuzzy=", "--fuzzy=one"}) {
    const RunResult run = run_wordsnip(scratch, {"--batch", bad, "f.cap"}, "");
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_NE(run.errors.find("invalid number of edits"), std::string::npos) << bad << run.errors;
  }
  // The check reads the file as a run would, and takes the option.
  EXPECT_EQ(run_wordsnip(scratch, {"--check", "--fuzzy=2", "f.cap"}, "").exit_status, 0);
}

}  // namespace
