// The filters on the header fields through the built binary: what passes,
// where the rest goes, the counts and the notes, on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string data_file = crlf({"CAP", "Msg #", "Subj:", "--- End", "~~", "Smith"});

const std::string entries = R"([bbs]
extensions = ["CAP"]
area = "Conf:"
date = "Date:"
date_layout = "MM-DD-YY"
from = "From:"
header_lines = 3
)";

// A message of the capture: its area, date and sender, and Smith in its text.
std::vector<std::string> message(int number, const std::string& area, const std::string& date,
                                 const std::string& from) {
  std::string head = "Msg #" + std::to_string(number);
  if (!area.empty()) head += "  Conf: " + area;
  head += "  Date: " + date;
  return {head, "From: " + from, "Subj: note " + std::to_string(number), "Smith was here.", "--- End"};
}

std::string capture(const std::vector<std::vector<std::string>>& messages) {
  std::vector<std::string> lines{"Capture started"};
  for (const auto& m : messages) lines.insert(lines.end(), m.begin(), m.end());
  return crlf(lines);
}

TEST(FieldFilters, PassOverWhatIsOutsideAndSayWhy) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("wordsnip.toml", entries);
  scratch.write("night.cap", capture({message(1, "(3) Chit-Chat", "12-19-90 (22:37)", "JOHN SMITH"),
                                      message(2, "(19) C-Lang", "01-05-02", "MARY KAY"),     // 2002: YY < 70
                                      message(3, "(3) Chit-Chat", "3/12/94", "LEE"),         // cannot be read
                                      message(4, "", "06-30-95", "LEE"),                     // no area
                                      message(5, "(3) Chit-Chat", "02-29-96", "DAVE")}));
  struct Case {
    std::vector<std::string> options;
    std::string summary;
    std::string errors;
    std::vector<int> results;  // the messages in the results file
  };
  const std::string note = "wordsnip: night.cap: line 12: the date cannot be read as MM-DD-YY ('Msg #3  Conf: (3) "
                           "Chit-Chat  Date: 3/12/94'); messages whose date cannot be read are passed over\n";
  const Case cases[] = {
      {{}, "night.cap: 5 messages, 5 with a hit, 5 names matched; wrote NIGHTSRT.CAP NIGHTLFT.CAP\n", "", {1, 2, 3, 4, 5}},
      {{"--since=1995-01-01"}, "night.cap: 5 messages, 3 with a hit, 3 names matched, 2 passed over; wrote NIGHTSRT.CAP NIGHTLFT.CAP\n",
       note, {2, 4, 5}},
      {{"--since=1990-12-19", "--until=1996-02-29", "--area=chit"},
       "night.cap: 5 messages, 2 with a hit, 2 names matched, 3 passed over; wrote NIGHTSRT.CAP NIGHTLFT.CAP\n", note, {1, 5}},
      {{"--from=lee"}, "night.cap: 5 messages, 2 with a hit, 2 names matched, 3 passed over; wrote NIGHTSRT.CAP NIGHTLFT.CAP\n", "",
       {3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--batch", "-l"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("night.cap");
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen, c.summary);
    EXPECT_EQ(run.errors, c.errors);
    const std::string results = scratch.read("NIGHTSRT.CAP");
    const std::string leftover = scratch.read("NIGHTLFT.CAP");
    for (int m = 1; m <= 5; ++m) {
      const bool in_results = std::find(c.results.begin(), c.results.end(), m) != c.results.end();
      const std::string subject = "Subj: note " + std::to_string(m) + "\r\n";
      // A message passed over goes where one without a hit goes.
      EXPECT_EQ(results.find(subject) != std::string::npos, in_results) << m;
      EXPECT_EQ(leftover.find(subject) != std::string::npos, !in_results) << m;
    }
  }
}

TEST(FieldFilters, FieldEntriesAloneChangeNoReportByte) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("entries.toml", entries);
  scratch.write("night.cap", capture({message(1, "(3) A", "12-19-90", "X"), message(2, "", "bad", "Y")}));
  const RunResult plain = run_wordsnip(scratch, {"--batch", "-sl", "--json", "night.cap"}, "");
  const std::string results = scratch.read("NIGHTSRT.CAP");
  const std::string subjects = scratch.read("NIGHTSUB.CAP");
  const RunResult with = run_wordsnip(scratch, {"--batch", "-sl", "--json", "--fields=entries.toml", "night.cap"}, "");
  EXPECT_EQ(results, scratch.read("NIGHTSRT.CAP"));
  EXPECT_EQ(subjects, scratch.read("NIGHTSUB.CAP"));
  EXPECT_EQ(plain.screen.substr(0, plain.screen.find("\"seconds\"")), with.screen.substr(0, with.screen.find("\"seconds\"")));
  EXPECT_EQ(with.screen.find("passed_over\":"), with.screen.rfind("passed_over\":"));  // the files' count alone
}

TEST(FieldFilters, TheFileOfEntriesIsFoundOrNamedInItsError) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("night.cap", capture({message(1, "(3) A", "12-19-90", "X")}));
  scratch.write("bad.toml", "[bbs]\nextensions = [\"CAP\"]\ndate = \"Date:\"\ndate_layout = \"MM/YY\"\n");
  scratch.write("env.toml", entries);
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {{"--batch", "--area=A", "night.cap"}, {}, 2, "wordsnip: field entries: wordsnip.toml: cannot be read\n"},
      {{"--batch", "--fields=bad.toml", "--area=A", "night.cap"}, {}, 2,
       "wordsnip: field entries: bad.toml:4: bbs.date_layout: a layout holds YYYY or YY, MM and DD once each\n"},
      {{"--batch", "--area=A", "night.cap"}, {{"WORDSNIP_FIELDS", "env.toml"}}, 0, ""},
      {{"--batch", "--since=1990-02-30", "night.cap"}, {}, 2,
       "wordsnip: invalid date '1990-02-30' for --since (give YYYY-MM-DD)\nTry 'wordsnip --help' for more information.\n"},
      {{"--check", "--area=A", "night.cap"}, {}, 2,
       "wordsnip: option '--area' is not used with --check\nTry 'wordsnip --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.env = c.env;
    const RunResult run = run_wordsnip(scratch, c.args, "", options);
    EXPECT_EQ(run.exit_status, c.status) << c.args[1];
    EXPECT_EQ(run.errors, c.errors) << c.args[1];
  }
  // An extension without entries: every message lacks its fields.
  scratch.write("other.toml", "[mail]\nextensions = [\"TXT\"]\nfrom = \"From:\"\n");
  const RunResult run = run_wordsnip(scratch, {"--batch", "--fields=other.toml", "--from=x", "night.cap"}, "");
  EXPECT_EQ(run.screen, "night.cap: 1 message, 0 with a hit, 0 names matched, 1 passed over; wrote NIGHTSRT.CAP\n");
  EXPECT_EQ(run.errors, "wordsnip: night.cap: other.toml has no field entries for CAP: every message is passed over\n");
}

TEST(FieldFilters, TheRunAtTheConsoleTellsWhatItPassedOverBelowTheScreen) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("wordsnip.toml", entries);
  scratch.write("night.cap", capture({message(1, "(3) A", "12-19-90", "X"), message(2, "(4) B", "12-19-90", "Y")}));
  const RunResult run = run_wordsnip(scratch, {"--area=(4)", "night.cap"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "wordsnip: night.cap: 1 messages passed over\n");
  EXPECT_EQ(scratch.read("NIGHTSRT.CAP").find("Subj: note 1"), std::string::npos);
  EXPECT_NE(scratch.read("NIGHTSRT.CAP").find("Subj: note 2"), std::string::npos);
}

TEST(FieldFilters, TheCheckShowsTheFieldsOfTheFirstMessagesAndWarnsOfOneNeverFound) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("entries.toml", entries + "to = \"To:\"\n");
  scratch.write("night.cap", capture({message(1, "(3) A", "12-19-90", "X"), message(2, "", "bad", "Y"),
                                      message(3, "(5) C", "01-01-91", "Z"), message(4, "(6) D", "01-01-91", "W")}));
  RunResult run = run_wordsnip(scratch, {"--check", "--fields=entries.toml", "night.cap"}, "");
  EXPECT_EQ(run.exit_status, 1);  // a warning
  const std::string text = run.screen;
  EXPECT_NE(text.find("  fields (entries.toml, table bbs):\n"
                      "    message 1 (line 2): from \"X\" to (missing) date \"12-19-90\" area \"(3) A\"\n"
                      "    message 2 (line 7): from \"Y\" to (missing) date \"bad\" area (missing)\n"
                      "    message 3 (line 12): from \"Z\" to (missing) date \"01-01-91\" area \"(5) C\"\n"
                      "  warning: 1 field of the entries found in no message: to\n"),
            std::string::npos)
      << text;
  run = run_wordsnip(scratch, {"--check", "--json", "--fields=entries.toml", "night.cap"}, "");
  EXPECT_NE(run.screen.find(R"("warnings":[{"kind":"field_never_found","count":1,"lines":[],"fields":["to"]}])"),
            std::string::npos)
      << run.screen;
  // Without --fields the check is as it was.
  run = run_wordsnip(scratch, {"--check", "night.cap"}, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen.find("fields"), std::string::npos);
}

// Many messages on several threads, in small jobs and segments, against one.
TEST(FieldFilters, SeveralThreadsPassOverWhatOneDoes) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("wordsnip.toml", entries);
  std::vector<std::vector<std::string>> messages;
  for (int i = 0; i < 3000; ++i) {
    const std::string month = std::to_string(1 + i % 12);
    const std::string date = i % 97 == 0 ? "garbled" : (month.size() < 2 ? "0" : "") + month + "-15-" +
                                                           std::to_string(10 + i % 90);
    messages.push_back(message(i, i % 5 == 0 ? "" : "(" + std::to_string(i % 7) + ") Area", date, "P" + std::to_string(i)));
  }
  scratch.write("big.cap", capture(messages));
  std::vector<std::string> reports;
  std::vector<std::string> screens;
  for (const int threads : {1, 4}) {
    RunOptions options;
    options.env["WORDSNIP_THREADS"] = std::to_string(threads);
    options.env["WORDSNIP_JOB_BYTES"] = "4096";
    options.env["WORDSNIP_SEGMENT_BYTES"] = "65536";
    const RunResult run =
        run_wordsnip(scratch, {"--batch", "-sl", "--since=1990-06-01", "--area=(3)", "big.cap"}, "", options);
    EXPECT_EQ(run.exit_status, 0);
    screens.push_back(run.screen + run.errors);
    reports.push_back(scratch.read("BIGSRT.CAP") + scratch.read("BIGSUB.CAP") + scratch.read("BIGLFT.CAP"));
  }
  EXPECT_EQ(screens[0], screens[1]);
  EXPECT_TRUE(reports[0] == reports[1]);
  EXPECT_NE(screens[0].find("passed over"), std::string::npos);
}

}  // namespace
