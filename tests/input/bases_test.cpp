// The base readers' rules over bytes written from the layouts: each message
// rendered in the one layout, the edge cases of each format, and damage that
// keeps the messages before it and names the message where reading stopped.
#include "input/bases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bases.hpp"

namespace {

using testing_support::BaseMessage;
using testing_support::pkt_packet;
using testing_support::qwk_packet;
using testing_support::rendered_text;

std::vector<BaseMessage> two_messages() {
  BaseMessage a;
  a.lines = {"Smith was here.", "", "--- tear", " * Origin: a board (1:2/3)"};
  BaseMessage b;
  b.from = "ANNE LEE";
  b.to = "JOE BLOGGS";
  b.subject = "Re: Hello";
  b.number = "1234567";
  b.conference = 513;  // both bytes of the conference number count
  b.lines = {"nobody"};
  return {a, b};
}

TEST(Bases, QwkMessagesRenderInTheLayoutWhateverThePadding) {
  for (const char pad : {' ', '\0'}) {
    const input::BaseText read = input::read_qwk(qwk_packet(two_messages(), pad), false);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.messages, 2u);
    EXPECT_EQ(read.text, rendered_text(two_messages(), true)) << "pad " << int(pad);
  }
}

TEST(Bases, QwkFieldsOfTwentyFiveBytesAndKilledMessages) {
  std::vector<BaseMessage> m = two_messages();
  m[0].subject = std::string(25, 'S');
  m[0].from = std::string(25, 'F');
  m[1].killed = true;
  const input::BaseText read = input::read_qwk(qwk_packet(m), false);
  EXPECT_EQ(read.messages, 1u);
  EXPECT_EQ(read.text, rendered_text(m, true));
}

TEST(Bases, PktMessagesRenderInTheLayoutOfEitherType) {
  std::vector<BaseMessage> m = two_messages();
  for (BaseMessage& x : m) x.date = "02 Jan 93  13:45:00";
  for (const bool two_plus : {false, true}) {
    const input::BaseText read = input::read_pkt(pkt_packet(m, two_plus), false);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.text, rendered_text(m, false)) << two_plus;
  }
}

TEST(Bases, PktStringsAtTheirLimits) {
  BaseMessage m;
  m.to = std::string(35, 'T');
  m.from = std::string(35, 'F');
  m.subject = std::string(71, 'S');
  m.lines = {"text"};
  EXPECT_EQ(input::read_pkt(pkt_packet({m}), false).text, rendered_text({m}, false));
  // One byte more and the NUL falls past the field: reading stops there.
  m.to = std::string(36, 'T');
  const input::BaseText read = input::read_pkt(pkt_packet({m}), false);
  EXPECT_EQ(read.messages, 0u);
  EXPECT_EQ(read.damage, "Damaged base at message 1: its To name has no end");
}

TEST(Bases, KludgesSeenByAndAreaLinesAreLeftOutUnlessKept) {
  BaseMessage m;
  m.lines = {"AREA:FIDO_CHAT", "\x01MSGID: 1:2/3 12345678", "Hello Smith", "--- tear", " * Origin: x (1:2/3)",
             "SEEN-BY: 2/3 4", "\x01PATH: 2/3"};
  const std::string bytes = pkt_packet({m});
  const std::string left = input::read_pkt(bytes, false).text;
  EXPECT_NE(left.find("Area: FIDO_CHAT\r\n"), std::string::npos);
  EXPECT_EQ(left.find("MSGID"), std::string::npos);
  EXPECT_EQ(left.find("SEEN-BY"), std::string::npos);
  EXPECT_EQ(left.find("PATH"), std::string::npos);
  EXPECT_EQ(left.find("AREA:"), std::string::npos);
  EXPECT_NE(left.find("\r\n--- tear\r\n * Origin: x (1:2/3)\r\n"), std::string::npos);
  const std::string kept = input::read_pkt(bytes, true).text;
  for (const char* line : {"AREA:FIDO_CHAT\r\n", "\x01MSGID: 1:2/3 12345678\r\n", "SEEN-BY: 2/3 4\r\n", "\x01PATH: 2/3\r\n"}) {
    EXPECT_NE(kept.find(line), std::string::npos) << line;
  }
}

TEST(Bases, BodyBytesNeverBreakTheFraming) {
  // Soft CRs end lines; LF, NUL and Ctrl-Z vanish; a body line that begins
  // with the end line's byte has it shown as a blank; header fields lose
  // their line ends.
  BaseMessage m;
  m.subject = "a\rb";
  m.lines = {"one\x8dtwo", "\x1f--- end of message", "x\ny\x1az"};
  const std::string text = input::read_pkt(pkt_packet({m}), false).text;
  EXPECT_NE(text.find("Subject: a b\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\none\r\ntwo\r\n --- end of message\r\nxyz\r\n\x1f--- end of message\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("\r\n\x1f"), text.rfind("\r\n\x1f"));
}

TEST(Bases, DamageKeepsTheMessagesBeforeIt) {
  const std::string qwk = qwk_packet(two_messages());
  struct Case {
    std::string bytes;
    bool qwk;
    std::uint64_t messages;
    std::string damage;
  };
  std::string bad_count = qwk;
  bad_count[128 * 3 + 116] = 'x';  // the second header: 1 header and 1 text block before it
  std::string pkt = pkt_packet(two_messages());
  const Case cases[] = {
      {qwk.substr(0, qwk.size() - 128), true, 1, "Damaged base at message 2: its blocks run past the end"},
      {qwk.substr(0, qwk.size() - 10), true, 1, "Damaged base at message 2: its blocks run past the end"},
      {bad_count, true, 1, "Damaged base at message 2: no block count in its header"},
      {qwk.substr(0, 100), true, 0, "Damaged base at message 1: no packet header block"},
      {qwk + std::string(100, ' '), true, 2, ""},
      {qwk + "junk", true, 2, "Damaged base at message 3: header block cut short"},
      {pkt.substr(0, pkt.size() - 2), false, 2, "Damaged base at message 3: the packet has no end mark"},
      {pkt.substr(0, pkt.size() - 3), false, 1, "Damaged base at message 2: its text has no end"},
      {pkt.substr(0, 40), false, 0, "Damaged base at message 1: packet header cut short"},
      {std::string(58, '\0'), false, 0, "Damaged base at message 1: not a type 2 packet"},
  };
  for (const Case& c : cases) {
    const input::BaseText read = c.qwk ? input::read_qwk(c.bytes, false) : input::read_pkt(c.bytes, false);
    EXPECT_EQ(read.messages, c.messages) << c.damage;
    EXPECT_EQ(read.damage, c.damage);
  }
}

TEST(Bases, AutoTellsTheFormatByTheBytes) {
  EXPECT_EQ(input::detect_base(qwk_packet(two_messages())), base::BaseFormat::qwk);
  EXPECT_EQ(input::detect_base(pkt_packet(two_messages())), base::BaseFormat::pkt);
  EXPECT_EQ(input::detect_base(pkt_packet({}, true)), base::BaseFormat::pkt);
  EXPECT_EQ(input::detect_base("Msg 1\r\nSubj: x\r\n---\r\n"), base::BaseFormat::text);
  EXPECT_EQ(input::detect_base(std::string(512, ' ')), base::BaseFormat::text);
}

}  // namespace
