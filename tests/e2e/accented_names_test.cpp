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

}  // namespace
