// JAM bases and folders of stored messages through the built binary: written
// here from their layouts, they give the hits and the report bytes of the
// same messages as a text capture of the rendered layout; a JAM base is named
// by any of its files or its stem and its .JDT is never a report; a folder
// given with -r is one base reporting beside itself; damage keeps the
// messages before it (exit 2), and the check reports both.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bases.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::BaseMessage;
using testing_support::crlf;
using testing_support::jam_base;
using testing_support::rendered_base;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
using testing_support::stored_msg;

// A data file with a section for the rendered layout as a text capture.
const std::string data_file = crlf({"CAP", "Msg", "Subj:", "---", "TXT", "From: ", "Subject: ", "\x1f", "~~",
                                    "Smith", "Lee", "Bloggs"});

std::vector<BaseMessage> messages() {
  BaseMessage a;
  a.number = "1";
  a.written = 725982300;
  a.date = "02 Jan 93  13:45:00";
  a.lines = {"Smith was here.", "--- tear", " * Origin: a board (1:2/3)"};
  a.subfields = {{4, "1:2/3 1"}, {2001, "2/3 4"}};
  BaseMessage gone = a;
  gone.number = "2";
  gone.killed = true;
  gone.lines = {"Smith deleted"};
  BaseMessage b;
  b.from = "ANNE LEE";
  b.to = "SOMEONE";
  b.number = "3";
  b.written = 725982300;
  b.date = a.date;
  b.lines = {"nothing to see"};
  BaseMessage c;
  c.from = "X";
  c.to = "Y";
  c.number = "10";
  c.written = 725982300;
  c.date = a.date;
  c.subject = std::string(71, 'z');
  c.lines = {"no name here", "", "at all"};
  return {a, gone, b, c};
}

std::string body_of(const std::string& report) { return report.substr(report.find('\n') + 1); }

const char* const summary_of_three = " 3 messages, 2 with a hit, 3 names matched; wrote ";

TEST(JamMsgE2e, AJamBaseNamedByAnyOfItsFilesGivesTheReportsOfTheSameMessagesAsText) {
  for (const char* operand : {"area1", "AREA1.JHR", "area1.jdt", "Area1.JDX"}) {
    for (const char* format : {"--format=jam", "--format=auto"}) {
      if (std::string(format) == "--format=auto" && std::string(operand) != "AREA1.JHR") continue;
      Scratch s;
      s.write("WORDSNIP.DAT", data_file);
      const testing_support::JamFiles files = jam_base(messages());
      s.write("AREA1.JHR", files.header);
      s.write("area1.jdt", files.text);
      s.write("t.txt", rendered_base(messages(), "AREA1"));
      const RunResult base = run_wordsnip(s, {"--batch", "-a", "-s", "-l", "-t", format, operand}, "");
      const RunResult text = run_wordsnip(s, {"--batch", "-a", "-s", "-l", "-t", "t.txt"}, "");
      ASSERT_EQ(base.exit_status, 0) << operand << base.errors;
      EXPECT_EQ(base.screen, std::string("AREA1.JHR:") + summary_of_three +
                                 "AREA1SRT.JHR AREA1SUB.JHR AREA1LFT.JHR\n  SMITH: 1\n  LEE: 1\n  BLOGGS: 1\n")
          << operand;
      EXPECT_EQ(text.screen, std::string("t.txt:") + summary_of_three +
                                 "TSRT.TXT TSUB.TXT TLFT.TXT\n  SMITH: 1\n  LEE: 1\n  BLOGGS: 1\n");
      EXPECT_EQ(body_of(s.read("AREA1SRT.JHR")), body_of(s.read("TSRT.TXT"))) << operand;
      EXPECT_EQ(body_of(s.read("AREA1SUB.JHR")), body_of(s.read("TSUB.TXT")));
      EXPECT_EQ(body_of(s.read("AREA1LFT.JHR")), body_of(s.read("TLFT.TXT")));
    }
  }
}

TEST(JamMsgE2e, AJamBasesKludgeSubfieldsAreKeptOnlyWhenAsked) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  const testing_support::JamFiles files = jam_base(messages());
  s.write("AREA1.JHR", files.header);
  s.write("AREA1.JDT", files.text);
  ASSERT_EQ(run_wordsnip(s, {"--batch", "--format=jam", "AREA1"}, "").exit_status, 0);
  EXPECT_EQ(s.read("AREA1SRT.JHR").find("MSGID"), std::string::npos);
  ASSERT_EQ(run_wordsnip(s, {"--batch", "--format=jam", "--kludges", "AREA1"}, "").exit_status, 0);
  EXPECT_NE(s.read("AREA1SRT.JHR").find("(1:2/3)\r\n\x01MSGID: 1:2/3 1\r\nSEEN-BY: 2/3 4\r\n\x1f"), std::string::npos);
}

TEST(JamMsgE2e, AFolderOfStoredMessagesIsOneBaseThatReportsBesideItself) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  std::vector<BaseMessage> m = messages();
  m.erase(m.begin() + 1);  // numbered 1, 3, 10
  std::filesystem::create_directory(s.dir / "mail");
  std::filesystem::create_directory(s.dir / "out");
  for (const BaseMessage& x : m) s.write("mail/" + x.number + (x.number == "3" ? ".msg" : ".MSG"), stored_msg(x));
  s.write("mail/notes.txt", "Smith");
  s.write("t.txt", rendered_base(m, ""));
  for (const std::vector<std::string>& where : {std::vector<std::string>{}, {"-o", "out"}}) {
    std::vector<std::string> args = {"--batch", "-a", "-s", "-l", "-t", "-r", "--format=msg"};
    args.insert(args.end(), where.begin(), where.end());
    args.push_back("mail");
    const std::string folder = where.empty() ? "" : "out/";
    const RunResult base = run_wordsnip(s, args, "");
    ASSERT_EQ(base.exit_status, 0) << base.errors;
    EXPECT_EQ(base.screen, std::string("mail:") + summary_of_three + folder + "MAILSRT.MSG " + folder + "MAILSUB.MSG " +
                               folder + "MAILLFT.MSG\n  SMITH: 1\n  LEE: 1\n  BLOGGS: 1\n");
    ASSERT_EQ(run_wordsnip(s, {"--batch", "-a", "-s", "-l", "t.txt"}, "").exit_status, 0);
    EXPECT_EQ(body_of(s.read(folder + "MAILSRT.MSG")), body_of(s.read("TSRT.TXT")));
    EXPECT_EQ(body_of(s.read(folder + "MAILSUB.MSG")), body_of(s.read("TSUB.TXT")));
    EXPECT_EQ(body_of(s.read(folder + "MAILLFT.MSG")), body_of(s.read("TLFT.TXT")));
  }
  // -z reads the folder as it is.
  const RunResult decompressing = run_wordsnip(s, {"--batch", "-z", "-r", "--format=msg", "mail"}, "");
  EXPECT_EQ(decompressing.exit_status, 0) << decompressing.errors;
  EXPECT_EQ(decompressing.screen, "mail: 3 messages, 2 with a hit, 2 names matched; wrote MAILSRT.MSG\n");
  // Nothing was written in the folder.
  std::vector<std::string> inside;
  for (const auto& entry : std::filesystem::directory_iterator(s.dir / "mail")) inside.push_back(entry.path().filename());
  std::sort(inside.begin(), inside.end());
  EXPECT_EQ(inside, (std::vector<std::string>{"1.MSG", "10.MSG", "3.msg", "notes.txt"}));
  // One stored message alone, told by its bytes.
  const RunResult one = run_wordsnip(s, {"--batch", "--format=auto", "mail/3.msg"}, "");
  EXPECT_EQ(one.exit_status, 0) << one.errors;
  EXPECT_EQ(one.screen, "mail/3.msg: 1 message, 1 with a hit, 1 name matched; wrote mail/3SRT.MSG\n");
  EXPECT_NE(s.read("mail/3SRT.MSG").find("Number: 3\r\n"), std::string::npos);
}

TEST(JamMsgE2e, DamageKeepsTheMessagesBeforeItAndTheCheckReportsIt) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  const testing_support::JamFiles files = jam_base(messages());
  s.write("AREA1.JHR", files.header);
  s.write("AREA1.JDT", files.text.substr(0, files.text.size() - 2));  // the last text cut short
  const RunResult run = run_wordsnip(s, {"--batch", "-a", "--format=jam", "AREA1"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.errors.find("AREA1.JHR: Damaged base at message 4: its text lies outside the text file"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(s.read("AREA1SRT.JHR").find("From: ANNE LEE"), std::string::npos);
  const RunResult check = run_wordsnip(s, {"--check", "--format=jam", "AREA1.JDT"}, "");
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_NE(check.screen.find("section: built in, for a message base (JAM)"), std::string::npos) << check.screen;
  EXPECT_NE(check.screen.find("messages: 2;"), std::string::npos) << check.screen;
  EXPECT_NE(check.screen.find("Damaged base at message 4"), std::string::npos);
  const RunResult missing = run_wordsnip(s, {"--batch", "--format=jam", "NOBASE"}, "");
  EXPECT_EQ(missing.exit_status, 2);

  std::filesystem::create_directory(s.dir / "mail");
  std::vector<BaseMessage> m = messages();
  s.write("mail/1.MSG", stored_msg(m[0]));
  s.write("mail/2.MSG", stored_msg(m[2]).substr(0, 100));
  s.write("mail/10.MSG", stored_msg(m[3]));
  const RunResult folder = run_wordsnip(s, {"--batch", "-r", "--format=msg", "mail"}, "");
  EXPECT_EQ(folder.exit_status, 2);
  EXPECT_NE(folder.errors.find("mail: Damaged base at message 2: 2.MSG: header cut short"), std::string::npos)
      << folder.errors;
  const RunResult folder_check = run_wordsnip(s, {"--check", "--json", "-r", "--format=msg", "mail"}, "");
  EXPECT_EQ(folder_check.exit_status, 2);
  const nlohmann::json j = nlohmann::json::parse(folder_check.screen);
  EXPECT_EQ(j["messages"]["count"], 1) << folder_check.screen;
  EXPECT_NE(folder_check.screen.find("2.MSG: header cut short"), std::string::npos);
}

TEST(JamMsgE2e, NoReportOverwritesTheJdtThroughALink) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  const testing_support::JamFiles files = jam_base(messages());
  s.write("AREA1.JHR", files.header);
  s.write("AREA1.JDT", files.text);
  std::filesystem::create_symlink("AREA1.JDT", s.dir / "AREA1SRT.JHR");
  const RunResult run = run_wordsnip(s, {"--batch", "--format=jam", "AREA1"}, "");
  EXPECT_EQ(run.exit_status, 2) << run.screen;
  EXPECT_EQ(s.read("AREA1.JDT"), files.text);
}

// A JAM base's and a folder's messages have their fields read by the layout:
// the filters pass over by date and sender, and -u takes a message's MSGID
// (a JAM MSGID subfield, a stored message's MSGID kludge) for its identity,
// so that a copy with another text but the same MSGID is written once.
TEST(JamMsgE2e, TheFiltersAndUniqueReadTheFieldsOfAJamBaseAndOfAFolder) {
  std::vector<BaseMessage> m(3);
  for (std::size_t i = 0; i < m.size(); ++i) {
    m[i].number = std::to_string(i + 1);
    m[i].from = i == 1 ? "ANNE LEE" : "JOE BLOGGS";
    m[i].to = "ALL";
    m[i].subject = "Hello";
    m[i].written = i == 2 ? 788918400 : 725982300;  // 1995-01-01 00:00; 1993-01-02
    m[i].date = i == 2 ? "01 Jan 95  00:00:00" : "02 Jan 93  13:45:00";
  }
  m[0].lines = {"Smith was here."};
  m[1].lines = {"Smith again, a new text."};
  m[2].lines = {"Smith, later."};
  std::vector<BaseMessage> jam = m;
  jam[0].subfields = {{4, "1:2/3 aaaa"}};
  jam[1].subfields = {{4, "1:2/3 aaaa"}};  // a copy by its MSGID
  jam[2].subfields = {{4, "1:2/3 bbbb"}};
  std::vector<BaseMessage> msg = m;
  msg[0].lines.insert(msg[0].lines.begin(), "\x01MSGID: 1:2/3 aaaa");
  msg[1].lines.insert(msg[1].lines.begin(), "\x01MSGID: 1:2/3 aaaa");
  msg[2].lines.insert(msg[2].lines.begin(), "\x01MSGID: 1:2/3 bbbb");
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  const testing_support::JamFiles files = jam_base(jam);
  s.write("AREA1.JHR", files.header);
  s.write("AREA1.JDT", files.text);
  std::filesystem::create_directory(s.dir / "mail");
  for (const BaseMessage& x : msg) s.write("mail/" + x.number + ".MSG", stored_msg(x));
  struct Case {
    std::vector<std::string> options;
    std::string summary;  // after the operand's name
  };
  const Case cases[] = {
      // Each message holds Smith and its sender's name.
      {{"--since=1994-01-01"}, " 3 messages, 1 with a hit, 2 names matched, 2 passed over;"},
      {{"--until=1993-01-02", "--from=lee"}, " 3 messages, 1 with a hit, 2 names matched, 2 passed over;"},
      {{"-u"}, " 2 messages, 2 with a hit, 4 names matched, 1 duplicate;"},
  };
  for (const Case& c : cases) {
    for (const bool folder : {false, true}) {
      std::vector<std::string> args{"--batch", "-a"};
      if (folder) args.insert(args.end(), {"-r", "--format=msg"});
      if (!folder) args.push_back("--format=jam");
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(folder ? "mail" : "AREA1.JHR");
      const RunResult run = run_wordsnip(s, args, "");
      EXPECT_EQ(run.exit_status, 0) << c.options[0] << run.errors;
      EXPECT_TRUE(run.screen.starts_with((folder ? "mail:" : "AREA1.JHR:") + c.summary))
          << c.options[0] << " " << folder << "\n" << run.screen << run.errors;
    }
  }
}

}  // namespace
