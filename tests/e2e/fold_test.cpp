// -i through the built binary: accented names found in any case in code page
// 437, Latin-1 and UTF-8 captures, the word rule with accented letters, the
// upper-case check on accented small letters, and the run without -i as it
// was; and --tally in FIRST mode giving ALL mode's counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

struct FoldRun {
  const char* encoding;
  std::string names;    // the name lines of the data file
  std::string capture;  // one message's body lines
};

// The summary line and the tally of a batch run in ALL mode.
std::string tally_of(const Scratch& scratch, std::vector<std::string> args) {
  args.insert(args.begin(), {"--batch", "--tally"});
  const RunResult run = run_wordsnip(scratch, args, "");
  EXPECT_EQ(run.errors, "");
  return run.screen;
}

TEST(Fold, AccentedNamesInAnyCaseInEachEncoding) {
  const FoldRun runs[] = {
      {"cp437", crlf({"M\x81ller", "Ren\x82", "Jos", "Fran", "Jan"}),
       crlf({"M\x9aLLER met REN\x90", "Jos\x82 and Fran\x87oise and J\xa0n"})},
      {"latin1", crlf({"M\xfcller", "Ren\xe9", "Jos", "Fran", "Jan"}),
       crlf({"M\xdcLLER met REN\xc9", "Jos\xe9 and Fran\xe7oise and Jan"})},
      {"utf-8", crlf({"M\xc3\xbcller", "Ren\xc3\xa9", "Jos", "Fran", "Jan"}),
       crlf({"M\xc3\x9cLLER met REN\xc3\x89", "Jos\xc3\xa9 and Fran\xc3\xa7oise and JAN"})},
  };
  for (const FoldRun& r : runs) {
    SCOPED_TRACE(r.encoding);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~"}) + r.names);
    scratch.write("f.cap", crlf({"Msg 1", "Subj: a"}) + r.capture + crlf({"---"}));
    const std::string with = tally_of(scratch, {"-a", "-i", "-E", r.encoding, "f.cap"});
    EXPECT_NE(with.find("f.cap: 1 message, 1 with a hit, 3 names matched"), std::string::npos) << with;
    for (const char* zero : {": 0\n  JAN: 1", "  JOS: 0\n  FRAN: 0\n"}) EXPECT_NE(with.find(zero), std::string::npos) << with;
    // Without -i: only a..z fold, and every byte from 128 up separates words.
    const std::string without = tally_of(scratch, {"-a", "-E", r.encoding, "f.cap"});
    EXPECT_NE(without.find("  JOS: 1\n  FRAN: 1\n"), std::string::npos) << without;
  }
  // The default encoding is code page 437.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "M\x81ller"}));
  scratch.write("f.cap", crlf({"Msg 1", "Subj: a", "M\x9aLLER", "---"}));
  EXPECT_NE(tally_of(scratch, {"-i", "f.cap"}).find("1 with a hit"), std::string::npos);
}

// The upper-case check takes an accented small letter for a small one under
// -i: "émile" is refused, "Émile" found.
TEST(Fold, TheUpperCaseCheckTakesAccentedSmallLetters) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "\x90mile"}));
  scratch.write("small.cap", crlf({"Msg 1", "Subj: a", "\x82mile wrote", "---"}));
  scratch.write("capital.cap", crlf({"Msg 1", "Subj: a", "\x90MILE wrote", "---"}));
  EXPECT_NE(tally_of(scratch, {"-i", "small.cap"}).find("0 with a hit"), std::string::npos);
  EXPECT_NE(tally_of(scratch, {"-i", "capital.cap"}).find("1 with a hit"), std::string::npos);
}

// --tally in FIRST mode counts each name in every message that holds it, as
// ALL mode does, while the summary's counts stay FIRST mode's.
TEST(Tally, FirstModeCountsEveryNameAsAllModeDoes) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "Okafor", "Jo Ann"}));
  scratch.write("t.cap", crlf({"Msg 1", "Subj: a", "Smith and Okafor", "---", "Msg 2", "Subj: b", "Okafor",
                               "Smith", "---", "Msg 3", "Subj: c", "Jo", "Ann", "---"}));
  const std::string first = tally_of(scratch, {"t.cap"});
  const std::string all = tally_of(scratch, {"-a", "t.cap"});
  EXPECT_NE(first.find("t.cap: 3 messages, 2 with a hit, 2 names matched"), std::string::npos) << first;
  const std::string counts = "  SMITH: 2\n  OKAFOR: 2\n  JO ANN: 1\n";
  EXPECT_NE(first.find(counts), std::string::npos) << first;
  EXPECT_NE(all.find(counts), std::string::npos) << all;
}

}  // namespace
