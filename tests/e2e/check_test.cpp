// `wordsnip --check` through the built program: a clean capture, one capture
// per warning with its line numbers (in the text and in the JSON, read back
// with a JSON parser), the name list, the errors and the exit statuses, and
// that the check leaves every file of the folder as it was, and that a
// signal ends it with its status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using nlohmann::json;
using testing_support::crlf;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string data_file =
    crlf({"MSG CAP", "Msg #", "Subj:", "--- ", "TXT", "Message", "Subject:", "====", "~~", "Smith", "Lee"});

RunResult check(const Scratch& scratch, std::vector<std::string> args) {
  args.insert(args.begin(), "--check");
  return testing_support::run_wordsnip(scratch, args, "");
}

// The one JSON object that `--check --json [OPTION] FILE` prints.
json check_json(const Scratch& scratch, const std::string& file, const std::string& option = "") {
  std::vector<std::string> args = {"--json", file};
  if (!option.empty()) args.insert(args.begin(), option);
  const RunResult run = check(scratch, args);
  EXPECT_EQ(run.screen.find('\n'), run.screen.size() - 1) << "one line per file";
  return json::parse(run.screen);
}

// The text report holds `line` as one whole line.
void expect_line(const RunResult& run, const std::string& line) {
  const bool found = ("\n" + run.screen).find("\n" + line + "\n") != std::string::npos;
  EXPECT_TRUE(found) << "no line\n" << line << "\nin\n" << run.screen;
}

TEST(Check, CleanCaptureIsReportedWithoutWarnings) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("clean.cap", crlf({"Intro", "Msg #1", "From: A", "Subj: one", "--- end", "prompt", "Msg #2", "From: B",
                                   "Subj: two", "body", "--- end"}));
  const RunResult run = check(scratch, {"clean.cap"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.screen,
            "clean.cap\n"
            "  section: line 1 of WORDSNIP.DAT (\"MSG CAP\")\n"
            "    First Line \"Msg #\"  Subject \"Subj:\"  Last Line \"--- \"\n"
            "  subject position: line 3 of each message (the Subject entry stands in line 4, in the first message)\n"
            "    first message, line 3: \"Subj: one\"\n"
            "  messages: 2; shortest 4 lines (message 1 at line 2); longest 5 lines (message 2 at line 7)\n"
            "  lines outside messages: 2 in 2 ranges: 1, 6\n"
            "  names: 2\n"
            "  no warnings\n");

  const json j = check_json(scratch, "clean.cap");
  EXPECT_EQ(j["type"], "check");
  EXPECT_EQ(j["file"], "clean.cap");
  EXPECT_FALSE(j.contains("file_bytes"));
  EXPECT_EQ(j["section"]["line"], 1);
  EXPECT_EQ(j["section"]["last_line"], "--- ");
  EXPECT_EQ(j["subject_position"]["position"], 3);
  EXPECT_EQ(j["subject_position"]["found_at_line"], 4);
  EXPECT_EQ(j["subject_position"]["first_message_line"], "Subj: one");
  EXPECT_EQ(j["messages"]["count"], 2);
  EXPECT_EQ(j["messages"]["shortest"], json({{"message", 1}, {"line", 2}, {"lines", 4}}));
  EXPECT_EQ(j["messages"]["longest"], json({{"message", 2}, {"line", 7}, {"lines", 5}}));
  EXPECT_EQ(j["outside_messages"]["lines"], 2);
  EXPECT_EQ(j["outside_messages"]["first"], json({{1, 1}, {6, 6}}));
  EXPECT_EQ(j["warnings"], json::array());
  EXPECT_TRUE(j["run_error"].is_null());
  EXPECT_TRUE(j["run_error_kind"].is_null());
  // One order of the keys: the type, the file, then the report's parts.
  std::vector<std::string> keys;
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(check(scratch, {"--json", "clean.cap"}).screen);
  for (const auto& item : in_order.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "file", "data_file", "section", "subject_position", "messages",
                                            "outside_messages", "names", "warnings", "run_error", "run_error_kind"}));
}

// The walk-through of the README and the manual page: the bundled example
// is clean, and a Last Line entry in small letters is caught at once.
TEST(Check, TheBundledExamples) {
  Scratch scratch;
  for (const char* name : {"WORDSNIP.DAT", "bbs.cap", "mail.txt"}) {
    std::ifstream in(std::filesystem::path(WORDSNIP_SOURCE_DIR) / "examples" / name, std::ios::binary);
    scratch.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  const RunResult run = check(scratch, {"bbs.cap", "mail.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  expect_line(run, "  messages: 32; shortest 8 lines (message 6 at line 73); longest 260 lines (message 10 at line 118)");
  expect_line(run, "  messages: 5; shortest 7 lines (message 2 at line 12); longest 8 lines (message 1 at line 3)");

  std::string draft = scratch.read("WORDSNIP.DAT");
  draft.replace(draft.find("--- End"), 7, "--- end");
  scratch.write("draft.dat", draft);
  const RunResult wrong = check(scratch, {"-d", "draft.dat", "bbs.cap"});
  EXPECT_EQ(wrong.exit_status, 2);
  expect_line(wrong,
              "  warning: the first message (line 5) never ends: a run ends in the box \"Probable bad <Last Line> "
              "entry in .DAT file.\"");
}

struct WarningCase {
  const char* what;
  std::string capture;
  std::string text;  // the warning's line in the text report
  const char* kind;
  std::uint64_t count;
  std::vector<std::uint64_t> lines;  // for warnings about messages: their start lines
  int exit_status;
};

std::string many(const std::string& line, int n) {
  std::vector<std::string> lines(static_cast<std::size_t>(n), line);
  return crlf(lines);
}

TEST(Check, EachWarningWithItsLineNumbers) {
  const std::string first = crlf({"Msg #1", "From: A", "Subj: a", "--- e"});
  const std::vector<WarningCase> cases = {
      {"a message without the Subject entry at the position",
       crlf({"Msg #1", "From: A", "Subj: one", "--- e", "Msg #2", "From: B", "no subject", "--- e", "Msg #3",
             "Subj: early", "x", "--- e"}),
       "  warning: 2 messages whose line 3 does not hold the Subject entry: message 2 at line 5, message 3 at line 9",
       "subject_missing",
       2,
       {5, 9},
       1},
      {"a First Line entry inside a message",
       crlf({"Msg #1", "From: A", "Subj: a", "Msg #2", "Subj: b", "--- e"}),
       "  warning: 1 line inside a message holds the First Line entry (the end of a message probably missed): line 4",
       "first_line_inside_message",
       1,
       {4},
       1},
      {"a first message that never ends",
       crlf({"Msg #1", "From: A", "Subj: a"}) + many("body", 300),
       "  warning: the first message (line 1) never ends: a run ends in the box \"Probable bad <Last Line> entry in "
       ".DAT file.\"",
       "first_message_never_ends",
       1,
       {1},
       2},
      {"a line over the limit",
       first + crlf({"Msg #2", std::string(40000, 'z'), "--- e"}),
       "  warning: line 6 is longer than 32766 bytes: a run ends there with \"Illegal function call (line 6 of "
       "W.CAP)\"",
       "line_too_long",
       1,
       {6},
       2},
      {"LF line ends",
       "Msg #1\nFrom: A\nSubj: a\n--- e\n",
       "  warning: LF line ends and no CR: the whole file is read as one line (4 LFs)",
       "lf_line_ends",
       4,
       {1},
       1},
      {"NUL bytes",
       crlf({"Msg #1", std::string("Fr\0om", 5), "Subj: a", "--- e", "Msg #2", std::string("x\0\0y", 4), "Subj: b",
             "--- e"}),
       "  warning: 3 NUL bytes, dropped when read, in lines 2, 6",
       "nul_bytes",
       3,
       {2, 6},
       1},
      {"a Ctrl-Z before the end",
       first + "\x1a" + crlf({"Msg #2", "From: B", "Subj: b", "--- e"}),
       "  warning: a Ctrl-Z after line 4 (byte 33 from 0) ends the file: the 33 bytes after it are never read",
       "ctrl_z_before_end",
       1,
       {5},
       1},
      // A run ends at the first such message, and so does the check: the
      // second one is never reached.
      {"a message over the limit when joined",
       crlf({"Msg #1", "From: A", "Subj: a"}) + many(std::string(200, 'j'), 200) + crlf({"--- e"}) +
           crlf({"Msg #2", "From: B", "Subj: b"}) + many(std::string(200, 'k'), 200) + crlf({"--- e"}),
       "  warning: 1 message is over 32767 bytes when joined (a run in ALL mode ends there): message 1 at line 1",
       "joined_text_too_long",
       1,
       {1},
       2},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("w.cap", c.capture);
    // In ALL mode, the one mode in which a joined text can be too long.
    const RunResult run = check(scratch, {"-a", "w.cap"});
    EXPECT_EQ(run.exit_status, c.exit_status);
    expect_line(run, c.text);

    // The LF-only file is one line, so its one message also lacks its
    // subject line; every other capture gives one warning alone.
    const json j = check_json(scratch, "w.cap", "--all");
    ASSERT_EQ(j["warnings"].size(), std::string(c.kind) == "lf_line_ends" ? 2u : 1u) << j.dump(2);
    const json& w = j["warnings"].back();
    EXPECT_EQ(w["kind"], c.kind);
    EXPECT_EQ(w["count"], c.count);
    std::vector<std::uint64_t> lines;
    if (w.contains("lines")) {
      lines = w["lines"].get<std::vector<std::uint64_t>>();
    } else {
      for (const json& m : w["first"]) lines.push_back(m["line"]);
    }
    EXPECT_EQ(lines, c.lines);
    if (std::string(c.kind) == "joined_text_too_long") {
      expect_line(run, "  error: a run ends with \"Illegal function call (joining message 1)\"");
      EXPECT_EQ(j["run_error"], "Illegal function call (joining message 1)");
      EXPECT_EQ(j["messages"]["count"], 1) << j.dump(2);
    }
  }
}

TEST(Check, AJoinedTextOverTheLimitIsNoWarningInFirstMode) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("w.cap", crlf({"Msg #1", "From: A", "Subj: a"}) + many(std::string(200, 'j'), 200) + crlf({"--- e"}));
  const RunResult run = check(scratch, {"w.cap"});
  EXPECT_EQ(run.exit_status, 0) << run.screen;
  expect_line(run, "  no warnings");
  EXPECT_EQ(check_json(scratch, "w.cap")["warnings"], json::array());
}

TEST(Check, OverLongMessagesAndLinesLostInThem) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  // Message 2 runs on through message 3: the start line of message 3 is
  // line 250, past the 240 lines that the message keeps.
  scratch.write("long.cap", crlf({"Msg #1", "From: A", "Subj: a", "--- e", "Msg #2", "From: B", "Subj: b"}) +
                                many("body", 242) + crlf({"Msg #3", "From: C", "Subj: c", "--- e"}));
  const RunResult run = check(scratch, {"long.cap"});
  EXPECT_EQ(run.exit_status, 1);
  expect_line(run, "    over-long (over 240 lines, cut to 240): 1: message 2 at line 5");
  expect_line(run,
              "  warning: 1 line inside a message holds the First Line entry (the end of a message probably "
              "missed): line 250");
  const json j = check_json(scratch, "long.cap");
  EXPECT_EQ(j["messages"]["count"], 2);
  EXPECT_EQ(j["messages"]["longest"], json({{"message", 2}, {"line", 5}, {"lines", 249}}));
}

TEST(Check, AFirstLineEntryAcrossALineEndIsNotInsideTheMessage) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  // Lines 3 and 4 would show "Msg #" only if joined with a blank; line 5 holds it,
  // with a Subject line after it.
  scratch.write("j.cap", crlf({"Msg #1", "Subj: a", "see Msg", "#2 and", "Msg #3 here", "Subj: c", "--- e"}));
  const RunResult run = check(scratch, {"j.cap"});
  expect_line(run,
              "  warning: 1 line inside a message holds the First Line entry (the end of a message probably missed): "
              "line 5");
}

TEST(Check, TheNameList) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT",
                crlf({"CAP", "Msg #", "Subj:", "--- ", "~~", "Smith", "", "Lee", "SMITH", "M\x81ller", "Ren\x82", ""}));
  scratch.write("n.cap", crlf({"Msg #1", "Subj: a", "--- e"}));
  const RunResult run = check(scratch, {"n.cap"});
  EXPECT_EQ(run.exit_status, 0);  // the list is reported, not warned about
  expect_line(run, "  names: 6");
  expect_line(run, "    empty (never found): 1, line 7");
  expect_line(run, "    given twice: 1: \"SMITH\" (line 9, first at line 6)");
  expect_line(run,
              "    letters beyond a..z, A..Z (found in capitals only as listed): 2: "
              "\"Müller\" (line 10), \"René\" (line 11)");
  const json j = check_json(scratch, "n.cap");
  EXPECT_EQ(j["names"]["count"], 6);
  EXPECT_EQ(j["names"]["empty"]["lines"], json({7}));
  EXPECT_EQ(j["names"]["given_twice"]["first"][0], json({{"name", "SMITH"}, {"line", 9}, {"first_line", 6}}));
  EXPECT_EQ(j["names"]["beyond_ascii"]["first"][0]["name"], "Müller");

  // With -i accented letters are found in any case: nothing to tell.
  const RunResult folded = check(scratch, {"-i", "n.cap"});
  EXPECT_EQ(folded.screen.find("letters beyond a..z"), std::string::npos) << folded.screen;
}

TEST(Check, EntriesShowTheirBlanksAndControlBytes) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", " Msg\t", "", "\"--- \"", "~~", "Smith"}));
  scratch.write("e.cap", crlf({" Msg\t1", "x", "\"--- \""}));
  const RunResult run = check(scratch, {"e.cap"});
  expect_line(run, "    First Line \" Msg\\t\"  Subject \"\"  Last Line \"\\\"--- \\\"\"");
}

TEST(Check, ErrorsAndExitStatuses) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("other.dat", crlf({"ZIP", "Begin", "Subj:", "End", "~~", "Lee"}));
  scratch.write("clean.cap", crlf({"Msg #1", "Subj: a", "--- e"}));
  scratch.write("warn.cap", crlf({"Msg #1", "Subj: a", "--- e", "Msg #2", "x", "--- e"}));
  scratch.write("file.zip", crlf({"Begin", "Subj: a", "End"}));
  scratch.write("-odd.cap", crlf({"Msg #1", "Subj: a", "--- e"}));

  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"clean.cap", "warn.cap"}, 1, ""},
      {{"clean.cap", "nothere.cap"}, 2, "wordsnip: nothere.cap: File not found (opening nothere.cap)\n"},
      {{"file.zip"}, 2, "wordsnip: file.zip: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension ZIP; -z reads compressed files)\n"},
      {{"capture"}, 2, "wordsnip: capture: BAD FILENAME FORMAT...extension required\n"},
      {{"-d", "other.dat", "file.zip"}, 0, ""},
      {{"file.zip", "--data=other.dat"}, 0, ""},
      {{"-d", "none.dat", "clean.cap"}, 2, "wordsnip: none.dat: File not found (opening none.dat)\n"},
      {{"-d", "other.dat", "clean.cap"}, 2, "wordsnip: clean.cap: FILE NAME EXTENSION NOT FOUND IN other.dat (extension CAP)\n"},
      {{"--", "-odd.cap"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult run = check(scratch, c.args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.screen << run.errors;
    EXPECT_EQ(run.errors, c.errors);
  }

  // A file that cannot be checked is one JSON object with its error.
  const json j = check_json(scratch, "file.zip");
  EXPECT_EQ(j["type"], "check_error");
  EXPECT_EQ(j["error"], "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension ZIP; -z reads compressed files)");
  EXPECT_EQ(j["error_kind"], "no_section");

  // Usage errors, as every usage error of the command line is told; the
  // options of the search that do not change how a file is read are refused.
  const std::string usage = "Try 'wordsnip --help' for more information.\n";
  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "wordsnip: --check needs at least one FILE\n"},
           {{"-x", "clean.cap"}, "wordsnip: unknown option '-x'\n"},
           {{"--jsn", "clean.cap"}, "wordsnip: unknown option '--jsn'\n"},
           {{"clean.cap", "-d"}, "wordsnip: option '-d' needs an argument\n"},
           {{"--batch", "clean.cap"}, "wordsnip: --check and --batch do not go together\n"},
           {{"-sa", "clean.cap"}, "wordsnip: option '-s' is not used with --check\n"},
           {{"--no-case-check", "clean.cap"}, "wordsnip: option '--no-case-check' is not used with --check\n"},
           {{"-j", "2", "clean.cap"}, "wordsnip: option '-j' is not used with --check\n"},
           {{"clean.cap", "--tally"}, "wordsnip: option '--tally' is not used with --check\n"},
       }) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult run = check(scratch, args);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(run.errors, error + usage);
  }
}

TEST(Check, ErrorTextsAreThoseOfTheBatch) {
  // A file name in an error text stays as typed when it is UTF-8 (and is
  // decoded from code page 437 otherwise), and the blanks the error box
  // centres a text between are left out: in the text, the JSON and on
  // standard error alike, as in a batch run's summaries.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  struct Case {
    std::string file;
    std::string error;  // as UTF-8
  };
  const Case cases[] = {
      {"\u00e9\u00e9\u00e9.CAP", "File not found (opening \u00e9\u00e9\u00e9.CAP)"},
      {"\x82t\x82.cap", "File not found (opening \u00e9t\u00e9.cap)"},  // code page 437
      {"", "MISSING SEARCH INFO FILE"},
      {"a.zip", "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension ZIP; -z reads compressed files)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult batch = testing_support::run_wordsnip(scratch, {"--batch", "--json", c.file}, "");
    const json batch_json = json::parse(batch.screen.substr(0, batch.screen.find('\n')));
    EXPECT_EQ(batch_json["error"], c.error);
    const RunResult text = check(scratch, {c.file});
    EXPECT_EQ(text.exit_status, 2);
    EXPECT_EQ(text.errors, batch.errors);
    const RunResult as_json = check(scratch, {"--json", c.file});
    EXPECT_EQ(as_json.errors, batch.errors);
    EXPECT_EQ(json::parse(as_json.screen)["error"], c.error);
    EXPECT_EQ(json::parse(as_json.screen)["error_kind"], batch_json["error_kind"]);
    // A name that is not UTF-8 also comes byte for byte, in base64.
    EXPECT_EQ(json::parse(as_json.screen).contains("file_bytes"), c.file == "\x82t\x82.cap");
    EXPECT_EQ(batch_json.contains("file_bytes"), c.file == "\x82t\x82.cap");
  }
}

// Every entry of the folder with its bytes and its modification time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> snapshot(const Scratch& scratch) {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
  for (const std::string& name : scratch.entries()) {
    files[name] = {scratch.read(name), std::filesystem::last_write_time(scratch.dir / name)};
  }
  return files;
}

TEST(Check, LeavesEveryFileAsItWas) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("bbs.cap", crlf({"Msg #1", "Subj: a", "--- e", "Msg #2", "Msg #3", "--- e"}));
  scratch.write("mail.txt", crlf({"Message 1", "Subject: a", "===="}));
  // An old report of the run's name stays as it is.
  scratch.write("BBSSRT.CAP", "old report");
  const auto before = snapshot(scratch);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bbs.cap", "mail.txt"}, std::vector<std::string>{"--json", "bbs.cap", "mail.txt"}}) {
    const RunResult run = check(scratch, args);
    EXPECT_EQ(run.exit_status, 1);
  }
  EXPECT_EQ(snapshot(scratch), before);
}

TEST(Check, ASignalEndsTheCheckWithItsStatusAndNoHalfReport) {
  // The second file is a FIFO whose writer the test holds open after one
  // line: the check waits in its read until the signal comes.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("clean.cap", crlf({"Msg #1", "Subj: a", "--- e"}));
  ASSERT_EQ(::mkfifo((scratch.dir / "stuck.cap").c_str(), 0600), 0);
  const std::string first_report = check(scratch, {"clean.cap"}).screen;
  ASSERT_NE(first_report, "");
  for (const bool with_json : {false, true}) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(testing::PrintToString(with_json) + " signal " + std::to_string(number));
      std::vector<std::string> args = {"--check", "clean.cap", "stuck.cap"};
      if (with_json) args.insert(args.begin() + 1, "--json");
      const pid_t pid = testing_support::start_wordsnip(scratch, args, "");
      // The open for writing returns once the check has opened the FIFO.
      const int writer = ::open((scratch.dir / "stuck.cap").c_str(), O_WRONLY);
      ASSERT_GE(writer, 0);
      const std::string line = "Msg #1\r\n";
      ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
      ::kill(pid, number);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ::close(writer);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + number);
      EXPECT_EQ(scratch.read(".errors"), "");
      // The first file's report whole, nothing of the second.
      const std::string out = scratch.read(".screen");
      if (with_json) {
        ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(json::parse(out)["file"], "clean.cap");
      } else {
        EXPECT_EQ(out, first_report);
      }
    }
  }
}

}  // namespace

// A line that holds the First Line entry is warned about only where a message
// starts there: a quote of another message is not, a message whose end line
// is missing is, with its line number, also past the buffer of an over-long
// message.
TEST(Check, OnlyAMessageStartingInsideAnotherIsWarnedAbout) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg #", "Subj:", "--- ", "~~", "Smith"}));
  scratch.write("quotes.cap", crlf({"Msg #1", "From: Ann", "Subj: a", "In Msg #12, Doug wrote:", "> lunch?",
                                    "> yes", "Msg #12 was mine", "--- e", "Msg #2", "From: Bo", "Subj: b",
                                    "In Msg #1, Ann wrote:", "--- e"}));
  const RunResult quotes = check(scratch, {"quotes.cap"});
  EXPECT_EQ(quotes.exit_status, 0) << quotes.screen;
  EXPECT_EQ(quotes.screen.find("probably missed"), std::string::npos) << quotes.screen;
  EXPECT_EQ(check_json(scratch, "quotes.cap")["warnings"].size(), 0u);

  // The end lines of messages 2 and 3 are missing: messages 3 and 4 start at
  // lines 7 and 12, inside message 2 as it is cut; the quote at line 10 is none.
  scratch.write("missed.cap", crlf({"Msg #1", "From: Ann", "Subj: a", "--- e", "Msg #2", "From: Bo", "Msg #3",
                                    "From: Cy", "Subj: c", "In Msg #2, Bo wrote:", "text", "Msg #4", "Subj: d",
                                    "--- e"}));
  const RunResult missed = check(scratch, {"missed.cap"});
  EXPECT_EQ(missed.exit_status, 1);
  expect_line(missed,
              "  warning: 2 lines inside messages hold the First Line entry (the end of a message probably missed): "
              "lines 7, 12");

  // An over-long message: the lines past its buffer wait for their subject line.
  std::vector<std::string> lines = {"Msg #1", "From: Ann", "Subj: a"};
  for (int i = 0; i < 300; ++i) lines.push_back(i % 50 == 0 ? "In Msg #7, Cy wrote:" : "text");
  lines.insert(lines.end(), {"Msg #2", "From: Bo", "Subj: b", "text", "Msg #3", "quoted"});
  lines.emplace_back("--- e");
  scratch.write("long.cap", crlf(lines));
  const RunResult over_long = check(scratch, {"long.cap"});
  expect_line(over_long,
              "  warning: 1 line inside a message holds the First Line entry (the end of a message probably missed): "
              "line 304");
}
