// Message bases through the built binary: a QWK packet and a FidoNet packet
// written here from their layouts give the hits and the report bytes of the
// same messages as a text capture of the rendered layout, need no section of
// the data file, keep the messages before damage (exit 2), are told apart by
// their bytes with auto, and are reported by the check.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/archives.hpp"
#include "support/bases.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::BaseMessage;
using testing_support::crlf;
using testing_support::pkt_packet;
using testing_support::qwk_packet;
using testing_support::rendered_text;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

// A data file with no section for QWK or PKT, and one for the rendered
// layout as a text capture (TXT).
const std::string data_file = crlf({"CAP", "Msg", "Subj:", "---", "TXT", "From: ", "Subject: ", "\x1f", "~~",
                                    "Smith", "Lee", "Bloggs"});

std::vector<BaseMessage> messages() {
  BaseMessage a;
  a.lines = {"Smith was here.", "--- tear", " * Origin: a board (1:2/3)"};
  BaseMessage b;
  b.from = "ANNE LEE";
  b.to = "SOMEONE";
  b.number = "2";
  b.conference = 258;
  b.lines = {"nothing to see"};
  BaseMessage c;
  c.from = "X";
  c.to = "Y";
  c.number = "3";
  c.subject = std::string(25, 'z');
  c.lines = {"no name here", "", "at all"};
  for (BaseMessage* m : {&a, &b, &c}) m->date = "01-02-93";
  return {a, b, c};
}

// A report without its first line, which names the file searched.
std::string body_of(const std::string& report) { return report.substr(report.find('\n') + 1); }

TEST(BasesE2e, AQwkOrPktPacketGivesTheReportsOfTheSameMessagesAsText) {
  struct Case {
    const char* format;
    std::string base;
    std::string as_text;
  };
  std::vector<BaseMessage> fido = messages();
  for (BaseMessage& m : fido) m.date = "02 Jan 93  13:45:00";
  const Case cases[] = {{"qwk", qwk_packet(messages(), '\0'), rendered_text(messages(), true)},
                        {"pkt", pkt_packet(fido, true), rendered_text(fido, false)},
                        {"auto", qwk_packet(messages()), rendered_text(messages(), true)},
                        {"auto", pkt_packet(fido), rendered_text(fido, false)}};
  for (const Case& c : cases) {
    Scratch s;
    s.write("WORDSNIP.DAT", data_file);
    s.write("x.base", c.base);
    s.write("t.txt", c.as_text);
    const RunResult base = run_wordsnip(s, {"--batch", "-a", "-s", "-l", "-t", std::string("--format=") + c.format, "x.base"}, "");
    const RunResult text = run_wordsnip(s, {"--batch", "-a", "-s", "-l", "-t", "t.txt"}, "");
    ASSERT_EQ(base.exit_status, 0) << c.format << base.errors;
    ASSERT_EQ(text.exit_status, 0) << text.errors;
    EXPECT_EQ(base.screen,
              "x.base: 3 messages, 2 with a hit, 3 names matched; wrote XSRT.BASE XSUB.BASE XLFT.BASE\n"
              "  SMITH: 1\n  LEE: 1\n  BLOGGS: 1\n") << c.format;
    EXPECT_EQ(text.screen,
              "t.txt: 3 messages, 2 with a hit, 3 names matched; wrote TSRT.TXT TSUB.TXT TLFT.TXT\n"
              "  SMITH: 1\n  LEE: 1\n  BLOGGS: 1\n");
    EXPECT_EQ(body_of(s.read("XSRT.BASE")), body_of(s.read("TSRT.TXT"))) << c.format;
    EXPECT_EQ(body_of(s.read("XSUB.BASE")), body_of(s.read("TSUB.TXT")));
    EXPECT_EQ(body_of(s.read("XLFT.BASE")), body_of(s.read("TLFT.TXT")));
  }
}

TEST(BasesE2e, ADamagedBaseKeepsTheMessagesBeforeTheDamageAndExitsTwo) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  std::string qwk = qwk_packet(messages());
  qwk.resize(qwk.size() - 1);  // the last message's text block is cut short
  s.write("x.qwk", qwk);
  const RunResult run = run_wordsnip(s, {"--batch", "-a", "--format=qwk", "x.qwk"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.errors.find("x.qwk: Damaged base at message 3: its blocks run past the end"), std::string::npos)
      << run.errors;
  const std::string results = s.read("XSRT.QWK");
  EXPECT_NE(results.find("Smith was here."), std::string::npos);
  EXPECT_NE(results.find("From: ANNE LEE"), std::string::npos);

  const RunResult check = run_wordsnip(s, {"--check", "--format=qwk", "x.qwk"}, "");
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_NE(check.screen.find("messages: 2;"), std::string::npos) << check.screen;
  EXPECT_NE(check.screen.find("Damaged base at message 3"), std::string::npos);
}

TEST(BasesE2e, TheCheckReportsTheBuiltInSectionAndTheMessages) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  s.write("x.pkt", pkt_packet(messages()));
  const RunResult check = run_wordsnip(s, {"--check", "--format=auto", "x.pkt"}, "");
  EXPECT_EQ(check.exit_status, 0) << check.errors;
  EXPECT_NE(check.screen.find("section: built in, for a message base (PKT)"), std::string::npos) << check.screen;
  EXPECT_NE(check.screen.find("messages: 3;"), std::string::npos);
  EXPECT_NE(check.screen.find("subject position: line 3 of each message"), std::string::npos);
  const RunResult json = run_wordsnip(s, {"--check", "--json", "--format=pkt", "x.pkt"}, "");
  const nlohmann::json j = nlohmann::json::parse(json.screen);
  EXPECT_EQ(j["messages"]["count"], 3) << json.screen;
}

TEST(BasesE2e, AutoReadsAFileThatIsNoBaseAsText) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  s.write("a.cap", crlf({"Msg 1", "Subj: hi", "Smith", "---"}));
  const RunResult run = run_wordsnip(s, {"--batch", "--format=auto", "a.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.screen, "a.cap: 1 message, 1 with a hit, 1 name matched; wrote ASRT.CAP\n");
}

TEST(BasesE2e, KludgesAreKeptOnlyWhenAsked) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  BaseMessage m;
  m.date = "02 Jan 93  13:45:00";
  m.lines = {"AREA:CHAT", "\x01MSGID: 1:2/3 1", "Hello Smith", "SEEN-BY: 2/3"};
  s.write("x.pkt", pkt_packet({m}));
  ASSERT_EQ(run_wordsnip(s, {"--batch", "--format=pkt", "x.pkt"}, "").exit_status, 0);
  const std::string left = s.read("XSRT.PKT");
  EXPECT_EQ(left.find("MSGID"), std::string::npos);
  EXPECT_EQ(left.find("SEEN-BY"), std::string::npos);
  EXPECT_NE(left.find("Area: CHAT\r\n"), std::string::npos);
  ASSERT_EQ(run_wordsnip(s, {"--batch", "--format=pkt", "--kludges", "x.pkt"}, "").exit_status, 0);
  const std::string kept = s.read("XSRT.PKT");
  EXPECT_NE(kept.find("\x01MSGID: 1:2/3 1\r\n"), std::string::npos);
  EXPECT_NE(kept.find("SEEN-BY: 2/3\r\n"), std::string::npos);
  EXPECT_NE(kept.find("AREA:CHAT\r\n"), std::string::npos);
}

TEST(BasesE2e, CompressedBasesAndTheBasesOfAnArchiveAreReadAndUnknownFormatsRefused) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  const std::string qwk = qwk_packet(messages());
  s.write("x.qwk.gz", testing_support::pack("raw", "gzip", {{"x.qwk", qwk}}));
  // A QWK packet as users keep it: a zip of MESSAGES.DAT and more; and a
  // bundle of FidoNet packets.
  s.write("p.qwk", testing_support::pack("zip", "none",
                                         {{"CONTROL.DAT", "BBS\r\n"}, {"MESSAGES.DAT", qwk}, {"b/MESSAGES.DAT", qwk}}));
  s.write("mail.zip", testing_support::pack("zip", "none", {{"0001abcd.pkt", pkt_packet(messages())}, {"readme.txt", "x"}}));
  // One file at a time: the order of the summaries and the clash are the
  // command line's either way, and two archives are not opened at once.
  const RunResult run =
      run_wordsnip(s, {"--batch", "-j", "1", "-z", "--format=auto", "x.qwk.gz", "p.qwk", "mail.zip"}, "");
  EXPECT_EQ(run.exit_status, 2);  // the second MESSAGES.DAT would write the packet's reports again
  EXPECT_EQ(run.screen,
            "x.qwk.gz: 3 messages, 2 with a hit, 2 names matched; wrote XSRT.QWK\n"
            "p.qwk:MESSAGES.DAT: 3 messages, 2 with a hit, 2 names matched; wrote PSRT.QWK\n"
            "mail.zip:0001abcd.pkt: 3 messages, 2 with a hit, 2 names matched; wrote 0001ASRT.PKT\n"
            "total: 4 files, 9 messages, 6 with a hit, 6 names matched; 1 failed\n");
  EXPECT_NE(run.errors.find("p.qwk:b/MESSAGES.DAT: report file PSRT.QWK would also be written for p.qwk:MESSAGES.DAT; "
                            "not searched"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("p.qwk: 1 entry skipped (no message base)"), std::string::npos);
  EXPECT_NE(run.errors.find("mail.zip: 1 entry skipped (no message base)"), std::string::npos);
  EXPECT_EQ(body_of(s.read("PSRT.QWK")), body_of(s.read("XSRT.QWK")));
  for (const char* bad : {"--format=arc", "--format=QWKX", "--format="}) {
    const RunResult refused = run_wordsnip(s, {"--batch", bad, "x.qwk.gz"}, "");
    EXPECT_EQ(refused.exit_status, 2) << bad;
    EXPECT_NE(refused.errors.find("unknown format"), std::string::npos) << refused.errors;
  }
}

}  // namespace
