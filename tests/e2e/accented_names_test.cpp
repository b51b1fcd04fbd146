// Accented names through the built binary: how the tally, the hit header
// lines and the underline show them under -i and in UTF-8 reports; a name
// that --names-utf8 cannot convert, left out of the search with a warning;
// and the check's advice for a capture written in UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
using json = nlohmann::json;

const std::string data_head = crlf({"CAP", "Msg", "Subj:", "---", "~~"});

// The line of `report` that follows `line`, a line of the report.
std::string line_after(const std::string& report, const std::string& line) {
  const std::size_t at = report.find("\r\n" + line + "\r\n");
  if (at == std::string::npos) return "(no line " + line + ")";
  const std::size_t from = at + line.size() + 4;
  return report.substr(from, report.find("\r\n", from) - from);
}

// With -i the tally, the JSON and the hit header lines give each name in the
// capitals of the encoding's fold; without it, a..z alone become capitals.
TEST(AccentedNames, ShownInTheCapitalsOfTheFoldWithI) {
  struct Case {
    const char* encoding;
    std::string jose, mueller;      // in the data file, as typed there
    std::string capture;            // the body line that holds both
    std::string with_i[2];          // the tally's names with -i, UTF-8
    std::string without_i[2];       // and without it
    std::string header_with_i;      // the hit header's names in the report's bytes
  };
  const std::vector<Case> cases = {
      {"utf-8", "Jos\xC3\xA9", "M\xC3\xBCller", "JOS\xC3\x89 and M\xC3\x9CLLER",
       {"JOS\xC3\x89", "M\xC3\x9CLLER"}, {"JOS\xC3\xA9", "M\xC3\xBCLLER"}, "JOS\xC3\x89, M\xC3\x9CLLER"},
      {"latin1", "Jos\xE9", "M\xFCller", "JOS\xC9 and M\xDCLLER",
       {"JOS\xC3\x89", "M\xC3\x9CLLER"}, {"JOS\xC3\xA9", "M\xC3\xBCLLER"}, "JOS\xC9, M\xDCLLER"},
      {"cp437", "Jos\x82", "M\x81ller", "JOS\x90 and M\x9ALLER",
       {"JOS\xC3\x89", "M\xC3\x9CLLER"}, {"JOS\xC3\xA9", "M\xC3\xBCLLER"}, "JOS\x90, M\x9ALLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_head + crlf({c.jose, c.mueller}));
    scratch.write("a.cap", crlf({"Msg 1", "Subj: a", c.capture, "---"}));
    RunResult run = run_wordsnip(scratch, {"-b", "-t", "-a", "-i", "-E", c.encoding, "a.cap"}, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen, "a.cap: 1 message, 1 with a hit, 2 names matched; wrote ASRT.CAP\n  " + c.with_i[0] +
                              ": 1\n  " + c.with_i[1] + ": 1\n");
    EXPECT_NE(scratch.read("ASRT.CAP").find("***  Names found:  " + c.header_with_i + "\n\r\r\n"), std::string::npos)
        << scratch.read("ASRT.CAP");
    run = run_wordsnip(scratch, {"-b", "-t", "--json", "-a", "-i", "-E", c.encoding, "a.cap"}, "");
    const json tally = json::parse(run.screen.substr(0, run.screen.find('\n')))["tally"];
    EXPECT_EQ(tally[0]["name"], c.with_i[0]);
    EXPECT_EQ(tally[1]["name"], c.with_i[1]);
    // Without -i, as before: a..z alone.
    scratch.write("b.cap", crlf({"Msg 1", "Subj: a", c.jose + " and " + c.mueller, "---"}));
    run = run_wordsnip(scratch, {"-b", "-t", "-a", "-E", c.encoding, "b.cap"}, "");
    EXPECT_EQ(run.screen, "b.cap: 1 message, 1 with a hit, 2 names matched; wrote BSRT.CAP\n  " + c.without_i[0] +
                              ": 1\n  " + c.without_i[1] + ": 1\n");
  }
}

// The underline of FIRST mode counts characters where the report is UTF-8:
// it stands under the name found, as long as the name, whatever the
// characters before it on the line.
TEST(AccentedNames, TheUnderlineCountsCharactersInUtf8Reports) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_head + crlf({"Jos\xC3\xA9"}));
  // "Ça été écrit par José." : three two-byte characters before the name.
  const std::string line = "\xC3\x87" "a \xC3\xA9t\xC3\xA9 \xC3\xA9" "crit par Jos\xC3\xA9.";
  scratch.write("u.cap", crlf({"Msg 1", "Subj: a", line, "---"}));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-E", "utf-8"}, std::vector<std::string>{"-E", "utf-8", "-i"}}) {
    std::vector<std::string> args = options;
    for (const char* a : {"-b", "u.cap"}) args.push_back(a);
    const RunResult run = run_wordsnip(scratch, args, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    // "Ça été écrit par " is 17 characters; "José" is 4.
    EXPECT_EQ(line_after(scratch.read("USRT.CAP"), line), std::string(17, ' ') + "~~~~");
  }
  // Code page 437 converted to UTF-8 keeps one character per byte; the
  // underline is the one the bytes give.
  scratch.write("WORDSNIP.DAT", data_head + crlf({"Jos\x82"}));
  const std::string cp437_line = "\x80" "a \x82t\x82 par Jos\x82.";
  scratch.write("c.cap", crlf({"Msg 1", "Subj: a", cp437_line, "---"}));
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "c.cap"}, "").exit_status, 0);
  EXPECT_EQ(line_after(scratch.read("CSRT.CAP"), cp437_line), std::string(11, ' ') + "~~~~");
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "--utf8-reports", "c.cap"}, "").exit_status, 0);
  EXPECT_EQ(line_after(scratch.read("CSRT.CAP"), "\xC3\x87" "a \xC3\xA9t\xC3\xA9 par Jos\xC3\xA9."),
            std::string(11, ' ') + "~~~~");
}

// A capture written in UTF-8 with a list of UTF-8 names wants -E utf-8, not
// --names-utf8 (which converts the names to code page 437, never found in
// it): the check tells the capture's encoding from its bytes.
TEST(AccentedNames, TheCheckAdvisesEncodingUtf8ForAUtf8Capture) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_head + crlf({"Smith", "M\xC3\xBCller"}));
  scratch.write("u.cap", crlf({"Msg 1", "Subj: a", "Herr M\xC3\xBCller schrieb", "---"}));
  // A code page 437 capture, and one where a byte is no UTF-8: the advice is
  // --names-utf8, as it was.
  scratch.write("c.cap", crlf({"Msg 1", "Subj: a", "Herr M\x81ller schrieb", "---"}));
  scratch.write("m.cap", crlf({"Msg 1", "Subj: a", "Herr M\xC3\xBCller schrieb \x81", "---"}));

  RunResult run = run_wordsnip(scratch, {"--check", "u.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.find("  warning: 1 name is UTF-8, never found in a cp437 capture as written; the capture is "
                            "UTF-8 too (-E utf-8 reads it and the names so): \"M\xC3\xBCller\" (line 7)\n"),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(run.screen.find("--names-utf8"), std::string::npos) << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "u.cap"}, "");
  json w = json::parse(run.screen)["warnings"].back();
  EXPECT_EQ(w["kind"], "names_utf8");
  EXPECT_EQ(w["option"], "-E utf-8");

  // With --names-utf8 the names become code page 437, which the capture
  // does not hold: the check says so.
  run = run_wordsnip(scratch, {"--check", "--names-utf8", "u.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.find("  warning: the capture is UTF-8 (1 character beyond ASCII, from line 3), never matched "
                            "by names converted to cp437 (-E utf-8 reads it so)\n"),
            std::string::npos)
      << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "--names-utf8", "u.cap"}, "");
  w = json::parse(run.screen)["warnings"].back();
  EXPECT_EQ(w["kind"], "capture_utf8");
  EXPECT_EQ(w["count"], 1);
  EXPECT_EQ(w["lines"], json({3}));
  EXPECT_EQ(w["option"], "-E utf-8");

  // Read so, all is well, and the run finds the name.
  run = run_wordsnip(scratch, {"--check", "-E", "utf-8", "u.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  EXPECT_EQ(run_wordsnip(scratch, {"-b", "-E", "utf-8", "u.cap"}, "").exit_status, 0);

  for (const char* file : {"c.cap", "m.cap"}) {
    SCOPED_TRACE(file);
    run = run_wordsnip(scratch, {"--check", file}, "");
    EXPECT_NE(run.screen.find("(--names-utf8 converts them)"), std::string::npos) << run.screen;
    run = run_wordsnip(scratch, {"--check", "--names-utf8", file}, "");
    EXPECT_EQ(run.screen.find("capture is UTF-8"), std::string::npos) << run.screen;
  }
}

// A name that --names-utf8 cannot convert to the captures' encoding is left
// out of the search with one warning that names it, in a batch of many files
// as in one run; the others are searched, and the tally marks it.
TEST(AccentedNames, ANameTheEncodingCannotHoldIsLeftOutWithAWarning) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string name;      // as typed, UTF-8
    std::string shown;     // in the tally
    std::string found;     // the other name, as the capture holds it
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"\xC3\x98 in cp437", {}, "\xC3\x98rsted", "\xC3\x98RSTED", "M\x81ller",
       "wordsnip: warning: the name \"\xC3\x98rsted\" (line 6 of WORDSNIP.DAT) has a character (U+00D8) that cp437 "
       "cannot hold: left out of the search\n"},
      {"\xC5\x81 in Latin-1", {"-E", "latin1"}, "\xC5\x81ukasz", "\xC5\x81UKASZ", "M\xFCller",
       "wordsnip: warning: the name \"\xC5\x81ukasz\" (line 6 of WORDSNIP.DAT) has a character (U+0141) that latin1 "
       "cannot hold: left out of the search\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_head + crlf({c.name, "M\xC3\xBCller", "Smith"}));
    const std::string capture = crlf({"Msg 1", "Subj: a", "Herr " + c.found + " und Smith", "---"});
    scratch.write("a.cap", capture);
    scratch.write("b.cap", capture);
    std::vector<std::string> args = c.options;
    for (const char* a : {"-b", "-t", "-a", "--names-utf8", "a.cap", "b.cap"}) args.push_back(a);
    RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.warning);  // once for the batch
    const std::string file_tally = "\n  " + c.shown + ": 0 (left out: " +
                                   (c.options.empty() ? std::string("cp437 cannot hold U+00D8")
                                                      : std::string("latin1 cannot hold U+0141")) +
                                   ")\n  M\xC3\xBCLLER: 1\n  SMITH: 1\n";
    EXPECT_NE(run.screen.find("a.cap: 1 message, 1 with a hit, 2 names matched; wrote ASRT.CAP" + file_tally),
              std::string::npos)
        << run.screen;
    EXPECT_NE(run.screen.find("b.cap: 1 message, 1 with a hit, 2 names matched; wrote BSRT.CAP" + file_tally),
              std::string::npos)
        << run.screen;
    args.insert(args.begin(), "--json");
    run = run_wordsnip(scratch, args, "");
    const json first = json::parse(run.screen.substr(0, run.screen.find('\n')));
    EXPECT_EQ(first["tally"][0], json({{"name", c.shown}, {"messages", 0}, {"left_out", true}}));
    EXPECT_EQ(first["tally"][1], json({{"name", "M\xC3\xBCLLER"}, {"messages", 1}}));
    EXPECT_EQ(run.errors, c.warning);

    // The run with its menu says it below the screen.
    std::vector<std::string> menu = c.options;
    for (const char* a : {"--names-utf8", "a.cap"}) menu.push_back(a);
    run = run_wordsnip(scratch, menu, "\n");
    EXPECT_TRUE(testing_support::completed(run)) << run.screen;
    EXPECT_EQ(testing_support::after_label(run, 2, "Names matched:"), "1");
    EXPECT_EQ(run.errors, c.warning);
    // The grid shows it as typed, as near as code page 437 cells go (a
    // terminal that shows UTF-8 gets the character itself).
    EXPECT_EQ(run.rows[5].rfind(" \u2502  ?" + c.name.substr(2) + "        *M\xC3\xBCller  ", 0), 0u) << run.screen;

    // The check warns, and exits 1.
    menu.insert(menu.begin(), "--check");
    run = run_wordsnip(scratch, menu, "");
    EXPECT_EQ(run.exit_status, 1) << run.screen << run.errors;
    EXPECT_NE(run.screen.find("  warning: 1 name is left out of the search, with a character that " +
                              std::string(c.options.empty() ? "cp437" : "latin1") + " cannot hold: \"" + c.name +
                              "\" (line 6)\n"),
              std::string::npos)
        << run.screen;
  }
}

}  // namespace
