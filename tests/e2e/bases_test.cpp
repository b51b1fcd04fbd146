// Message bases through the built binary: a QWK packet and a FidoNet packet
// written here from their layouts give the hits and the report bytes of the
// same messages as a text capture of the rendered layout, need no section of
// the data file, keep the messages before damage (exit 2), are told apart by
// their bytes with auto, and are reported by the check; their fields, read
// by the layout, serve the filters, -u (a FidoNet message's MSGID) and the
// records of --hits.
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

// Three messages with Smith in each, of two areas, three dates and two
// senders; `fido` gives FidoNet's dates and AREA tags, else QWK's.
std::vector<BaseMessage> dated_messages(bool fido) {
  std::vector<BaseMessage> m(3);
  const char* const qwk_dates[] = {"01-02-93", "06-30-95", "12-31-99"};
  const char* const fido_dates[] = {"02 Jan 93  13:45:00", "30 Jun 95  08:00:00", "31 Dec 99  23:59:59"};
  const std::uint16_t conferences[] = {3, 258, 3};
  const char* const tags[] = {"CHAT", "TECH", "CHAT"};
  for (std::size_t i = 0; i < m.size(); ++i) {
    m[i].number = std::to_string(i + 1);
    m[i].date = fido ? fido_dates[i] : qwk_dates[i];
    m[i].conference = conferences[i];
    m[i].area_tag = fido ? tags[i] : "";
    m[i].from = i == 1 ? "ANNE LEE" : "JOE BLOGGS";
    m[i].lines = {"Smith said " + std::to_string(i + 1)};
  }
  return m;
}

TEST(BasesE2e, FiltersReadABasesFieldsByItsLayoutWhateverTheEntriesSay) {
  // The messages passed over, on QWK and on FidoNet (the areas differ:
  // QWK's conference number, FidoNet's tag); every message that passes has
  // two names, Smith and its sender's.
  struct Case {
    std::vector<std::string> options;
    int qwk_passed_over;
    int pkt_passed_over;
  };
  const Case cases[] = {
      {{"--since=1995-01-01"}, 1, 1},
      {{"--since=1995-06-30", "--until=1995-06-30"}, 2, 2},
      {{"--from=lee"}, 2, 2},
      {{"--area=258"}, 2, 3},
      {{"--area=chat", "--to=all"}, 3, 1},
  };
  const auto summary = [](int passed_over) {
    const int hits = 3 - passed_over;
    return "3 messages, " + std::to_string(hits) + " with a hit, " + std::to_string(2 * hits) + " names matched, " +
           std::to_string(passed_over) + " passed over;";
  };
  for (const bool with_entries : {false, true}) {
    Scratch s;
    s.write("WORDSNIP.DAT", data_file);
    // Entries for the extensions that would read other lines: a base's
    // layout wins.
    if (with_entries) {
      s.write("wordsnip.toml", "[odd]\nextensions = [\"QWK\", \"PKT\"]\nfrom = \"Subject:\"\narea = \"Number:\"\n");
    }
    s.write("x.qwk", qwk_packet(dated_messages(false)));
    s.write("x.pkt", pkt_packet(dated_messages(true), true));
    for (const Case& c : cases) {
      for (const bool qwk : {true, false}) {
        std::vector<std::string> args{"--batch", "-a", qwk ? "--format=qwk" : "--format=auto"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(qwk ? "x.qwk" : "x.pkt");
        const RunResult run = run_wordsnip(s, args, "");
        EXPECT_TRUE(run.screen.starts_with((qwk ? "x.qwk: " : "x.pkt: ") +
                                           summary(qwk ? c.qwk_passed_over : c.pkt_passed_over)))
            << c.options[0] << " " << with_entries << "\n" << run.screen << run.errors;
        EXPECT_EQ(run.errors, "") << c.options[0];
      }
    }
  }
}

TEST(BasesE2e, UniqueTakesAFidoNetMessagesMsgidAndElseItsText) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  std::vector<BaseMessage> first(3);
  std::vector<BaseMessage> second(4);
  // Without a MSGID the identity is the text from the subject line on, the
  // header lines below it and all: the copies' dates are one.
  for (BaseMessage& m : first) m.date = "02 Jan 93  13:45:00";
  for (BaseMessage& m : second) m.date = "02 Jan 93  13:45:00";
  first[0].msgid = "2:250/5 0000000a";
  first[0].lines = {"Smith wrote this"};
  first[1].lines = {"Smith has no MSGID"};
  first[2].msgid = "2:250/5 0000000a";  // the same message twice in one packet
  first[2].lines = {"Smith wrote this, as a second board relayed it"};
  second[0].msgid = "2:250/5 0000000a";  // and again in the next packet
  second[0].lines = {"Smith wrote this, relayed once more"};
  second[1].lines = {"Smith has no MSGID"};  // the same text: one message, as today
  second[2].msgid = "2:250/6 0000000b";       // the same text but its own MSGID: a message of its own
  second[2].lines = {"Smith wrote this"};
  second[3].msgid = "2:250/6 0000000c";
  second[3].lines = {"Smith has no MSGID"};  // the text of one without: by its MSGID, no copy
  s.write("a.pkt", pkt_packet(first));
  s.write("b.pkt", pkt_packet(second));
  // The identities are hashed on the search threads: one thread, several
  // with small jobs, and a job each give the same.
  std::string one_thread;
  for (const char* threads : {"1", "3", "8"}) {
    testing_support::RunOptions options;
    options.env["WORDSNIP_THREADS"] = threads;
    options.env["WORDSNIP_JOB_BYTES"] = "200";
    const RunResult run = run_wordsnip(s, {"--batch", "-u", "--format=pkt", "a.pkt", "b.pkt"}, "", options);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen,
              "a.pkt: 2 messages, 2 with a hit, 2 names matched, 1 duplicate; wrote ASRT.PKT\n"
              "b.pkt: 2 messages, 2 with a hit, 2 names matched, 2 duplicates; wrote BSRT.PKT\n"
              "total: 2 files, 4 messages, 4 with a hit, 4 names matched, 3 duplicates\n")
        << threads;
    if (one_thread.empty()) one_thread = s.read("BSRT.PKT");
    EXPECT_EQ(s.read("BSRT.PKT"), one_thread) << threads;
  }
  const std::string results = s.read("BSRT.PKT");
  EXPECT_EQ(results.find("relayed once more"), std::string::npos);
  EXPECT_NE(results.find("Msgid: 2:250/6 0000000b\r\n"), std::string::npos);
  EXPECT_NE(results.find("Msgid: 2:250/6 0000000c\r\n"), std::string::npos);
  // Without -u every message is searched.
  const RunResult all = run_wordsnip(s, {"--batch", "--format=pkt", "a.pkt", "b.pkt"}, "");
  EXPECT_NE(all.screen.find("total: 2 files, 7 messages, 7 with a hit"), std::string::npos) << all.screen;
}

TEST(BasesE2e, HitRecordsAndTheCheckCarryABasesFields) {
  Scratch s;
  s.write("WORDSNIP.DAT", data_file);
  std::vector<BaseMessage> fido = dated_messages(true);
  fido[0].msgid = "2:250/5 1";
  fido[1].reply = "2:250/5 1";
  s.write("x.pkt", pkt_packet(fido));
  std::vector<BaseMessage> qwk = dated_messages(false);
  qwk[1].reply = "1";
  s.write("x.qwk", qwk_packet(qwk));
  const RunResult run = run_wordsnip(s, {"--batch", "--hits", "--format=auto", "x.pkt", "x.qwk"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<nlohmann::json> records;
  std::size_t at = 0;
  for (std::size_t end = run.screen.find('\n'); end != std::string::npos; at = end + 1, end = run.screen.find('\n', at)) {
    const std::string line = run.screen.substr(at, end - at);
    if (line.starts_with("{")) records.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(records.size(), 6u) << run.screen;
  const nlohmann::json& p0 = records[0]["fields"];
  EXPECT_EQ(p0["from"], "JOE BLOGGS");
  EXPECT_EQ(p0["date"], "02 Jan 93");
  EXPECT_EQ(p0["area"], "CHAT");
  EXPECT_EQ(p0["number"], "1");
  EXPECT_EQ(p0["msgid"], "2:250/5 1");
  EXPECT_TRUE(p0["reply_to"].is_null());
  EXPECT_EQ(records[1]["fields"]["reply_to"], "2:250/5 1");
  EXPECT_TRUE(records[1]["fields"]["msgid"].is_null());
  const nlohmann::json& q1 = records[4]["fields"];
  EXPECT_EQ(q1["area"], "258");
  EXPECT_EQ(q1["date"], "06-30-95 13:45");
  EXPECT_EQ(q1["reply_to"], "1");
  EXPECT_FALSE(q1.contains("msgid"));

  const RunResult check = run_wordsnip(s, {"--check", "--format=pkt", "x.pkt"}, "");
  EXPECT_EQ(check.exit_status, 0) << check.errors;
  EXPECT_NE(check.screen.find("  fields (built in, by the layout of PKT):\n"
                              "    message 1 (line 1): from \"JOE BLOGGS\" to \"ALL\" date \"02 Jan 93\" area \"CHAT\" "
                              "number \"1\" reply_to (missing) msgid \"2:250/5 1\"\n"),
            std::string::npos)
      << check.screen;
  EXPECT_NE(check.screen.find("no warnings"), std::string::npos) << check.screen;
  const RunResult json = run_wordsnip(s, {"--check", "--json", "--format=qwk", "x.qwk"}, "");
  const nlohmann::json j = nlohmann::json::parse(json.screen);
  EXPECT_TRUE(j["fields"]["file"].is_null()) << json.screen;
  EXPECT_EQ(j["fields"]["table"], "QWK");
  EXPECT_EQ(j["fields"]["first"][1]["values"]["reply_to"], "1");
}

}  // namespace
