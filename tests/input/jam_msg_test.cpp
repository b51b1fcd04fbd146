// The JAM and stored-message readers over bytes written from their layouts:
// each message in the one layout, deleted messages and kludge subfields,
// strings at their limits, a folder read in the order of its numbers, and
// damage that keeps the messages before it and names where reading stopped.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "input/base_files.hpp"
#include "input/bases.hpp"
#include "input/jam.hpp"
#include "input/stored_msg.hpp"
#include "support/bases.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::BaseMessage;
using testing_support::jam_base;
using testing_support::rendered_base;
using testing_support::stored_msg;

std::vector<BaseMessage> jam_messages() {
  BaseMessage a;
  a.number = "1";
  a.written = 725982300;
  a.date = "02 Jan 93  13:45:00";
  a.lines = {"Smith was here.", "", "--- tear", " * Origin: a board (1:2/3)"};
  BaseMessage gone;
  gone.number = "2";
  gone.killed = true;
  gone.lines = {"deleted"};
  BaseMessage b;
  b.number = "3";
  b.from = "ANNE LEE";
  b.to = "JOE BLOGGS";
  b.subject = "Re: Hello";
  b.written = 1009843199;
  b.date = "31 Dec 01  23:59:59";
  b.lines = {"nobody"};
  BaseMessage c;
  c.number = "4000000000";
  c.written = 0;
  c.date = "01 Jan 70  00:00:00";
  c.lines = {};
  return {a, gone, b, c};
}

// What reading a base gave, all at once.
std::string text_of(std::unique_ptr<input::ByteSource> source, std::string* damage = nullptr) {
  std::string got;
  char block[4096];
  try {
    for (std::size_t n; (n = source->read(block, sizeof block)) > 0;) got.append(block, n);
  } catch (const base::Failure& failure) {
    if (damage != nullptr) *damage = failure.description();
  }
  return got;
}

TEST(JamBase, MessagesRenderInTheLayoutAndDeletedOnesAreLeftOut) {
  const testing_support::JamFiles files = jam_base(jam_messages());
  const input::BaseText read = input::read_jam(files.header, files.text, "AREA1", false);
  EXPECT_EQ(read.damage, "");
  EXPECT_EQ(read.messages, 3u);
  EXPECT_EQ(read.text, rendered_base(jam_messages(), "AREA1"));
}

TEST(JamBase, KludgeSubfieldsComeAtTheBodysEndOnlyWhenKept) {
  std::vector<BaseMessage> m = jam_messages();
  m.resize(1);
  m[0].subfields = {{0, "1:2/3"},          {4, "1:2/3 12345678"}, {5, "1:2/4 87654321"}, {7, "EDITOR 1"},
                    {2000, "TZUTC: 0100"}, {2001, "2/3 4"},       {2002, "2/3"},         {9999, "unknown"}};
  const testing_support::JamFiles files = jam_base(m);
  EXPECT_EQ(input::read_jam(files.header, files.text, "A", false).text, rendered_base(m, "A"));
  std::vector<input::JamLinks> links;
  const std::string kept = input::read_jam(files.header, files.text, "A", true, &links).text;
  EXPECT_NE(kept.find(" * Origin: a board (1:2/3)\r\n\x01MSGID: 1:2/3 12345678\r\n\x01REPLY: 1:2/4 87654321\r\n"
                      "\x01PID: EDITOR 1\r\n\x01TZUTC: 0100\r\nSEEN-BY: 2/3 4\r\n\x01PATH: 2/3\r\n\x1f--- end"),
            std::string::npos)
      << kept;
  EXPECT_EQ(kept.find("unknown"), std::string::npos);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].msgid, "1:2/3 12345678");
  EXPECT_EQ(links[0].replyid, "1:2/4 87654321");
  EXPECT_EQ(links[0].from_address, "1:2/3");
  EXPECT_EQ(links[0].number, 1u);
}

TEST(JamBase, DamageKeepsTheMessagesBeforeIt) {
  const std::vector<BaseMessage> m = jam_messages();
  const testing_support::JamFiles files = jam_base(m);
  const std::size_t second = testing_support::jam_header_at(m, 1);
  const std::size_t third = testing_support::jam_header_at(m, 2);
  struct Case {
    std::string header, text;
    std::uint64_t messages;
    std::string damage;
  };
  std::string bad_signature = files.header;
  bad_signature[third] = 'X';
  std::string long_subfields = files.header;
  long_subfields[third + 11] = '\x7f';  // SubfieldLen past the file
  std::string long_subfield = files.header;
  long_subfield[third + 76 + 7] = '\x01';  // SENDERNAME's length past its header's subfields
  std::string deleted_text_gone = files.header;
  deleted_text_gone[second + 63] = '\x7f';  // a deleted message's TxtOffset far out: passed over
  const Case cases[] = {
      {files.header.substr(0, 1000), files.text, 0, "Damaged base at message 1: header info cut short"},
      {std::string(1024, '\0'), "", 0, "Damaged base at message 1: no JAM signature"},
      {files.header.substr(0, third + 40), files.text, 1, "Damaged base at message 3: message header cut short"},
      {bad_signature, files.text, 1, "Damaged base at message 3: no JAM signature"},
      {long_subfields, files.text, 1, "Damaged base at message 3: its subfields run past the header file"},
      {long_subfield, files.text, 1, "Damaged base at message 3: a subfield runs past its header"},
      {files.header, files.text.substr(0, files.text.size() - 3), 1,
       "Damaged base at message 3: its text lies outside the text file"},
      {deleted_text_gone, files.text, 3, ""},
      {files.header.substr(0, 1024), "", 0, ""},
  };
  for (const Case& c : cases) {
    const input::BaseText read = input::read_jam(c.header, c.text, "A", false);
    EXPECT_EQ(read.messages, c.messages) << c.damage;
    EXPECT_EQ(read.damage, c.damage);
  }
}

TEST(StoredMsg, StringsAtTheirLimitsAndATextWithoutItsNul) {
  BaseMessage m;
  m.number = "7";
  m.from = std::string(35, 'F');
  m.to = std::string(36, 'T');  // fills its field: no NUL, cut at the field's end
  m.subject = std::string(71, 'S');
  m.date = "02 Jan 93  13:45:00";
  m.lines = {"\x01MSGID: 1:2/3 abc", "\x01REPLY: 1:2/4 def", "Hello Smith", "SEEN-BY: 2/3"};
  BaseMessage shown = m;  // the kludges left out
  shown.lines = {"Hello Smith"};
  shown.msgid = "1:2/3 abc";  // read from the kludges all the same
  shown.reply = "1:2/4 def";
  for (const bool no_nul : {false, true}) {
    input::BaseText read;
    std::vector<input::MsgLinks> links;
    input::read_stored_msg(stored_msg(m, no_nul), 7, "7.MSG", false, read, &links);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.text, rendered_base({shown}, "")) << no_nul;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].msgid, "1:2/3 abc");
    EXPECT_EQ(links[0].reply, "1:2/4 def");
    EXPECT_EQ(links[0].orig_net, 250);
    EXPECT_EQ(links[0].orig_node, 2);
    EXPECT_EQ(links[0].dest_zone, 1);
  }
  // Bytes after the NUL are no part of the text.
  input::BaseText after;
  input::read_stored_msg(stored_msg(m) + "junk\r", 7, "7.MSG", false, after);
  EXPECT_EQ(after.text.find("junk"), std::string::npos);
  input::BaseText cut;
  input::read_stored_msg(stored_msg(m).substr(0, 189), 7, "7.MSG", false, cut);
  EXPECT_EQ(cut.messages, 0u);
  EXPECT_EQ(cut.damage, "Damaged base at message 7: 7.MSG: header cut short");
}

TEST(StoredMsg, AFolderIsReadInTheOrderOfItsNumbersAndStopsAtDamage) {
  testing_support::Scratch s;
  std::vector<BaseMessage> m(3);
  const char* numbers[] = {"1", "2", "10"};
  for (std::size_t i = 0; i < 3; ++i) {
    m[i].number = numbers[i];
    m[i].date = "02 Jan 93  13:45:00";
    m[i].lines = {"message " + m[i].number};
  }
  s.write("10.msg", stored_msg(m[2]));
  s.write("2.MSG", stored_msg(m[1]));
  s.write("1.Msg", stored_msg(m[0]));
  s.write("notes.txt", "not a message");
  s.write("x.MSG", "not a number");
  base::TextRules rules;
  rules.base_format = base::BaseFormat::msg;
  ASSERT_TRUE(input::is_msg_folder(rules, s.dir.string()));
  base::BaseFormat resolved = base::BaseFormat::text;
  EXPECT_EQ(text_of(input::open_base(nullptr, rules, "mail", resolved, s.dir.string())), rendered_base(m, ""));
  EXPECT_EQ(resolved, base::BaseFormat::msg);
  // A file cut short stops the reading there, the messages before kept.
  s.write("2.MSG", "short");
  std::string damage;
  EXPECT_EQ(text_of(input::open_base(nullptr, rules, "mail", resolved, s.dir.string()), &damage),
            rendered_base({m[0]}, ""));
  EXPECT_EQ(damage, "Damaged base at message 2: 2.MSG: header cut short");
}

TEST(BaseFiles, NamesOfJamFilesAndStoredMessages) {
  const std::pair<const char*, const char*> stems[] = {
      {"mail/AREA1.JHR", "mail/AREA1"}, {"area1.jdt", "area1"}, {"x.Jdx", "x"},   {"x.JLR", "x"},
      {"AREA1", "AREA1"},               {"a.b/AREA1", "a.b/AREA1"}, {"x.txt", "x.txt"}};
  for (const auto& [path, stem] : stems) EXPECT_EQ(input::jam_stem(path), stem) << path;
  EXPECT_EQ(input::jam_area_name("mail/area1.jhr"), "AREA1");
  const std::pair<const char*, std::optional<std::uint64_t>> numbers[] = {
      {"2.MSG", 2},           {"10.msg", 10},        {"0002.Msg", 2},          {"a.MSG", std::nullopt},
      {"2.MSGX", std::nullopt}, {".MSG", std::nullopt}, {"12345678901.MSG", std::nullopt},
      {"2.txt", std::nullopt},  {"4294967295.MSG", 4294967295u}};
  for (const auto& [leaf, number] : numbers) EXPECT_EQ(input::msg_number(leaf), number) << leaf;
}

TEST(BaseFiles, AutoTellsJamAndStoredMessagesByTheirBytes) {
  EXPECT_EQ(input::detect_base(jam_base(jam_messages()).header), base::BaseFormat::jam);
  BaseMessage m;
  m.date = "02 Jan 93  13:45:00";
  EXPECT_EQ(input::detect_base(stored_msg(m)), base::BaseFormat::msg);
  m.date = "Sat  2 Jan 93 13:45";  // the other form FidoNet writes
  EXPECT_EQ(input::detect_base(stored_msg(m)), base::BaseFormat::msg);
  m.date = "1993-01-02";
  EXPECT_EQ(input::detect_base(stored_msg(m)), base::BaseFormat::text);
  EXPECT_EQ(input::detect_base(std::string(200, 'x')), base::BaseFormat::text);
  EXPECT_EQ(input::detect_base(std::string("JAM\0", 4) + std::string(100, '\0')), base::BaseFormat::text);
}

}  // namespace
