// The text rules through the built binary: --lf reads LF, CR LF, LF CR and
// mixed line ends as the CR file is read; without it, files of LF line ends
// get a hint that names the option; -E decides how names show; --names-utf8
// converts a UTF-8 list to the captures' encoding, or names the character
// that it cannot hold; --utf8-reports writes the reports in UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
using json = nlohmann::json;

// The lines joined by the line ends given in turn.
std::string joined(const std::vector<std::string>& lines, const std::vector<std::string>& ends) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += lines[i] + ends[i % ends.size()];
  return out;
}

const std::vector<std::string> data_lines = {"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"};
const std::vector<std::string> capture_lines = {
    "Intro line", "Msg 1", "Subj: one", "Smith was here", "---", "between", "Msg 2", "Subj: two",
    "nobody",     "---",   "Msg 3", "Subj: three", "Lee and Smith", "", "---"};

// The report files of a batch run with subject and leftover files, by name.
std::map<std::string, std::string> reports_of(const Scratch& scratch, const std::string& file) {
  std::map<std::string, std::string> out;
  for (const std::string& name : scratch.entries()) {
    if (name != file && name != "WORDSNIP.DAT") out[name] = scratch.read(name);
  }
  return out;
}

TEST(TextRules, LfReadsEveryKindOfLineEndAsTheCrFileIsRead) {
  Scratch plain;
  plain.write("WORDSNIP.DAT", joined(data_lines, {"\r"}));
  plain.write("c.cap", joined(capture_lines, {"\r"}));
  const RunResult want = run_wordsnip(plain, {"-b", "-a", "-sl", "c.cap"}, "");
  ASSERT_EQ(want.exit_status, 0) << want.errors;
  ASSERT_EQ(want.screen, "c.cap: 3 messages, 2 with a hit, 3 names matched; wrote CSRT.CAP CSUB.CAP CLFT.CAP\n");
  const std::map<std::string, std::string> want_reports = reports_of(plain, "c.cap");

  const std::vector<std::pair<const char*, std::vector<std::string>>> kinds = {
      {"LF", {"\n"}},
      {"CR LF", {"\r\n"}},
      {"LF CR", {"\n\r"}},
      {"mixed", {"\n", "\r\n", "\r", "\n\r", "\n"}},
  };
  for (const auto& [what, ends] : kinds) {
    SCOPED_TRACE(what);
    Scratch scratch;
    // The data file with the same ends: --lf reads it so too.
    scratch.write("WORDSNIP.DAT", joined(data_lines, ends));
    scratch.write("c.cap", joined(capture_lines, ends));
    const RunResult run = run_wordsnip(scratch, {"-b", "-a", "-sl", "--lf", "c.cap"}, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.screen, want.screen);
    EXPECT_EQ(reports_of(scratch, "c.cap"), want_reports);
    // The check reads as such a run does: three messages, no LF warning.
    const RunResult checked = run_wordsnip(scratch, {"--check", "--lf", "c.cap"}, "");
    EXPECT_EQ(checked.exit_status, 0) << checked.screen;
    EXPECT_NE(checked.screen.find("  messages: 3;"), std::string::npos) << checked.screen;
    EXPECT_NE(checked.screen.find("  no warnings\n"), std::string::npos) << checked.screen;
  }
}

// A file cut into segments for framing on threads, at LF ends too, gives the
// reports of one pass.
TEST(TextRules, LfFileFramedInSegmentsAsInOnePass) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", joined(data_lines, {"\n"}));
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    for (const std::string& line : capture_lines) lines.push_back(line + (i % 7 == 0 ? " Lee" : ""));
  }
  scratch.write("c.cap", joined(lines, {"\n", "\n", "\r\n", "\n\r", "\n", "\r"}));
  testing_support::RunOptions one;
  one.env["WORDSNIP_THREADS"] = "1";
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "-sl", "--lf", "c.cap"}, "", one).exit_status, 0);
  const std::map<std::string, std::string> want = reports_of(scratch, "c.cap");
  testing_support::RunOptions cut;
  cut.env["WORDSNIP_THREADS"] = "4";
  cut.env["WORDSNIP_SEGMENT_BYTES"] = "20000";
  const RunResult run = run_wordsnip(scratch, {"-b", "-sl", "--lf", "c.cap"}, "", cut);
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(reports_of(scratch, "c.cap"), want);
}

TEST(TextRules, LfEndsWithoutLfGetAHintThatNamesTheOption) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf(data_lines));
  // A small file is one line and one message: the summary is as it was, the
  // hint on standard error.
  scratch.write("small.txt", joined({"Msg 1", "Subj: a", "Smith", "---"}, {"\n"}));
  RunResult run = run_wordsnip(scratch, {"-b", "small.txt"}, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen, "small.txt: 1 message, 1 with a hit, 1 name matched; wrote SMALLSRT.TXT\n");
  EXPECT_EQ(run.errors, "wordsnip: small.txt: the file has LF line ends and no CR: --lf reads them as lines\n");
  // A large one is a line too long.
  std::string big;
  while (big.size() < 45000) big += "Msg 1\nSubj: a\nSmith\n---\n";
  scratch.write("big.txt", big);
  run = run_wordsnip(scratch, {"-b", "big.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors,
            "wordsnip: big.txt: Illegal function call (line 1 of BIG.TXT); the file has LF line ends and no CR: --lf "
            "reads them as lines\n");
  // A file with CR ends gets none.
  scratch.write("fine.txt", crlf({"Msg 1", "Subj: a", "Smith", "---"}));
  run = run_wordsnip(scratch, {"-b", "fine.txt"}, "");
  EXPECT_EQ(run.errors, "");

  // The data file: its extension is never found.
  scratch.write("lf.dat", joined(data_lines, {"\n"}));
  const std::string hint =
      "wordsnip: fine.txt: FILE NAME EXTENSION NOT FOUND IN lf.dat (extension TXT); lf.dat has LF line ends and no CR: --lf reads "
      "them as lines\n";
  run = run_wordsnip(scratch, {"-b", "-d", "lf.dat", "fine.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, hint);
  run = run_wordsnip(scratch, {"--check", "-d", "lf.dat", "fine.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, hint);
  run = run_wordsnip(scratch, {"-b", "--lf", "-d", "lf.dat", "fine.txt"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;

  // The check's LF warning names the option, in the text and the JSON.
  run = run_wordsnip(scratch, {"--check", "small.txt"}, "");
  EXPECT_NE(run.screen.find("  warning: LF line ends and no CR: the whole file is read as one line (4 LFs)\n"
                            "    --lf reads LF line ends as lines\n"),
            std::string::npos)
      << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "small.txt"}, "");
  const json warnings = json::parse(run.screen)["warnings"];
  ASSERT_EQ(warnings.back()["kind"], "lf_line_ends") << run.screen;
  EXPECT_EQ(warnings.back()["option"], "--lf");
}

// A list typed in UTF-8: "Müller" is M, C3 BC, ller.
const std::string mueller_utf8 = "M\xC3\xBCller";

TEST(TextRules, AUtf8ListMatchesInTheCapturesEncoding) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string name_in_capture;
  };
  const std::vector<Case> cases = {
      {"cp437 capture", {"--names-utf8"}, "M\x81ller"},
      {"Latin-1 capture", {"--names-utf8", "-E", "latin1"}, "M\xFCller"},
      {"UTF-8 capture", {"-E", "utf-8"}, mueller_utf8},
      {"UTF-8 capture, names UTF-8 too", {"--names-utf8", "--encoding=utf-8"}, mueller_utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", mueller_utf8}));
    scratch.write("m.cap", crlf({"Msg 1", "Subj: a", "Herr " + c.name_in_capture + " schrieb", "---"}));
    std::vector<std::string> args = c.options;
    for (const char* a : {"-b", "-t", "m.cap"}) args.push_back(a);
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    // Upper-cased a..z only; the ü shows as itself.
    EXPECT_EQ(run.screen, "m.cap: 1 message, 1 with a hit, 1 name matched; wrote MSRT.CAP\n  M\xC3\xBCLLER: 1\n");
    args.insert(args.begin(), "--json");
    const RunResult as_json = run_wordsnip(scratch, args, "");
    EXPECT_EQ(json::parse(as_json.screen.substr(0, as_json.screen.find('\n')))["tally"][0]["name"],
              "M\xC3\xBCLLER");
  }

  // Without the option the list never matches a code page 437 capture, and
  // the check says so.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", mueller_utf8}));
  scratch.write("m.cap", crlf({"Msg 1", "Subj: a", "Herr M\x81ller schrieb", "---"}));
  RunResult run = run_wordsnip(scratch, {"-b", "m.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);
  run = run_wordsnip(scratch, {"--check", "m.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.find("  warning: 1 name is UTF-8, never found in a cp437 capture as written (--names-utf8 "
                            "converts them): \"M\xC3\xBCller\" (line 7)\n"),
            std::string::npos)
      << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "m.cap"}, "");
  const json w = json::parse(run.screen)["warnings"].back();
  EXPECT_EQ(w["kind"], "names_utf8");
  EXPECT_EQ(w["lines"], json({7}));
  EXPECT_EQ(w["names"][0]["name"], mueller_utf8);
  // With it, or with UTF-8 captures, there is nothing to warn about; the
  // check shows the name as the captures' encoding holds it.
  run = run_wordsnip(scratch, {"--check", "--names-utf8", "m.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  EXPECT_NE(run.screen.find("\"M\xC3\xBCller\" (line 7)"), std::string::npos) << run.screen;
  run = run_wordsnip(scratch, {"--check", "-E", "utf-8", "m.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  EXPECT_NE(run.screen.find("\"M\xC3\xBCller\" (line 7)"), std::string::npos) << run.screen;
  run = run_wordsnip(scratch, {"--check", "--json", "-E", "utf-8", "m.cap"}, "");
  EXPECT_EQ(json::parse(run.screen)["names"]["beyond_ascii"]["first"][0]["name"], mueller_utf8);
}

TEST(TextRules, ANameTheCapturesCannotHoldIsAnErrorThatNamesIt) {
  Scratch scratch;
  scratch.write("m.cap", crlf({"Msg 1", "Subj: a", "x", "---"}));
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> options;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Ø is not in cp437", "\xC3\x98stergaard", {},
       "the name \"\xC3\x98stergaard\" (line 7 of WORDSNIP.DAT) has a character (U+00D8) that cp437 cannot hold"},
      {"€ is not in Latin-1", "\xE2\x82\xAC" "uro", {"-E", "latin1"},
       "the name \"\xE2\x82\xAC" "uro\" (line 7 of WORDSNIP.DAT) has a character (U+20AC) that latin1 cannot hold"},
      {"no UTF-8", "M\x81ller", {},
       "the name on line 7 of WORDSNIP.DAT is not UTF-8 (--names-utf8 reads names as UTF-8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No name is left to search for (an empty one is never found); beside
    // others, one that cannot be held is left out (accented_names_test.cpp).
    scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "", c.name}));
    for (const char* mode : {"-b", "--check"}) {
      std::vector<std::string> args = c.options;
      for (const char* a : {mode, "--names-utf8", "m.cap"}) args.push_back(a);
      const RunResult run = run_wordsnip(scratch, args, "");
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_EQ(run.errors, "wordsnip: m.cap: " + c.error + "\n") << mode;
    }
  }
}

// The cp437 bytes of a report in UTF-8, by the glyphs; TAB, LF, FF and CR
// stand as they are.
std::string cp437_of_utf8(const std::string& utf8) {
  std::map<std::string, char> back;
  for (int b = 0; b < 256; ++b) {
    std::string form;
    base::append_utf8(form, base::cp437_glyph(static_cast<unsigned char>(b)));
    if (b >= 32 || (b != '\t' && b != '\n' && b != '\f' && b != '\r' && b != 0)) back.emplace(form, static_cast<char>(b));
  }
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string form = utf8.substr(i, n);
    out += n == 1 && (lead < 32) ? static_cast<char>(lead) : back.at(form);
    i += n;
  }
  return out;
}

TEST(TextRules, Utf8ReportsDecodeBackToTheCapturesBytes) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "M\x81ller"}));
  std::string every;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != 26) every += static_cast<char>(b);
  }
  scratch.write("u.cap", crlf({"Msg 1", "Subj: \x81\xE1\x01\t", "M\x81ller " + every, "---", "Msg 2", "Subj: b",
                               "none \xB0\xDB", "tab\there\x0c", "---"}));
  const RunResult plain = run_wordsnip(scratch, {"-b", "-sl", "u.cap"}, "");
  ASSERT_EQ(plain.exit_status, 0) << plain.errors;
  std::map<std::string, std::string> bytes;
  for (const char* name : {"USRT.CAP", "USUB.CAP", "ULFT.CAP"}) bytes[name] = scratch.read(name);
  const RunResult utf8 = run_wordsnip(scratch, {"-b", "-sl", "--utf8-reports", "u.cap"}, "");
  ASSERT_EQ(utf8.exit_status, 0) << utf8.errors;
  EXPECT_EQ(utf8.screen, plain.screen);
  for (const auto& [name, want] : bytes) {
    SCOPED_TRACE(name);
    const std::string got = scratch.read(name);
    EXPECT_NE(got, want);
    EXPECT_EQ(cp437_of_utf8(got), want);
  }
  EXPECT_NE(scratch.read("USRT.CAP").find("M\xC3\xBCller \xE2\x98\xBA"), std::string::npos);  // ü, then ☺ for 1
  EXPECT_NE(scratch.read("ULFT.CAP").find("tab\there\x0c\r\n"), std::string::npos);

  // Latin-1 captures: each byte its own code point; UTF-8 ones as they are.
  scratch.write("l.cap", crlf({"Msg 1", "Subj: a", "Smith \xFC\xE9", "---"}));
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "-E", "latin1", "--utf8-reports", "l.cap"}, "").exit_status, 0);
  EXPECT_NE(scratch.read("LSRT.CAP").find("Smith \xC3\xBC\xC3\xA9\r\n"), std::string::npos);
  scratch.write("w.cap", crlf({"Msg 1", "Subj: a", "Smith " + mueller_utf8, "---"}));
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "-E", "utf-8", "w.cap"}, "").exit_status, 0);
  const std::string as_is = scratch.read("WSRT.CAP");
  ASSERT_EQ(run_wordsnip(scratch, {"-b", "-E", "utf-8", "--utf8-reports", "w.cap"}, "").exit_status, 0);
  EXPECT_EQ(scratch.read("WSRT.CAP"), as_is);
}

}  // namespace

namespace {

// A walk (-r) and an archive's entries take a file by the data file's
// sections, which an LF data file holds only as --lf reads it.
TEST(TextRules, WalksAndChecksReadAnLfDataFileByLf) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", joined(data_lines, {"\n"}));
  std::filesystem::create_directories(scratch.dir / "tree" / "sub");
  scratch.write("tree/sub/c.cap", joined(capture_lines, {"\n"}));
  const RunResult batch = run_wordsnip(scratch, {"-b", "-r", "--lf", "tree"}, "");
  EXPECT_EQ(batch.exit_status, 0) << batch.errors;
  EXPECT_EQ(batch.screen,
            "tree/sub/c.cap: 3 messages, 2 with a hit, 2 names matched; wrote tree/sub/CSRT.CAP\n"
            "total: 1 file, 3 messages, 2 with a hit, 2 names matched\n");
  const RunResult check = run_wordsnip(scratch, {"--check", "-r", "--lf", "tree"}, "");
  EXPECT_EQ(check.exit_status, 0) << check.errors;
  EXPECT_NE(check.screen.find("tree/sub/c.cap\n"), std::string::npos) << check.screen;
}

}  // namespace
