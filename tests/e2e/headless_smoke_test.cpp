/*
 * Runs the built binary in fresh scratch folders, once without arguments and once on a one-message
 * capture, then checks exit status, screen or files.
 */
#include <gtest/gtest.h>

#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::Scratch;

TEST(HeadlessSmoke, NoArgumentShowsTheMissingFileBox) {
  Scratch scratch;
  const auto run = run_wordsnip(scratch, {}, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.rows[9], "                 \xE2\x95\x91         MISSING SEARCH INFO FILE          \xE2\x95\x91");
  // The run must not leave even an empty report behind.
  EXPECT_TRUE(scratch.entries().empty());
}

TEST(HeadlessSmoke, WorkedExampleGivesItsResultsFile) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"MSG CAP", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "Jo Ann"}));
  scratch.write("mail.cap", crlf({"Msg 12 From: ANNE LEEDS", "Subj: lunch with jo ann",
                                  "Smithers said Lee and Smith agree.", "---"}));
  // Return alone keeps the menu's defaults, so this searches in FIRST mode.
  const auto run = run_wordsnip(scratch, {"mail.cap"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  // The report takes the capture's stem in capitals plus SRT.
  EXPECT_EQ(scratch.read("MAILSRT.CAP").size(), 191u);
}
