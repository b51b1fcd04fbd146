// The base readers' rules over bytes written from the layouts: each message
// rendered in the one layout, the edge cases of each format, damage that
// keeps the messages before it and names the message where reading stopped,
// and a FidoNet message's addresses and ids.
#include "input/bases.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/fido_header.hpp"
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
  // The date ends at its NUL: bytes behind it in its 20 are not shown.
  BaseMessage dated = m;
  dated.date = "2 Jan 93 13:45";
  std::string junk_after_date = pkt_packet({dated});
  junk_after_date.replace(58 + 14 + dated.date.size() + 1, 4, "junk");
  EXPECT_EQ(input::read_pkt(junk_after_date, false).text, rendered_text({dated}, false));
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

TEST(Bases, EachLineRuleByteActsAtEveryPlaceOfALongLine) {
  // The body is looked at many bytes at a time: each byte that ends a line,
  // vanishes or stays acts alike wherever it falls, and a last line of
  // vanishing bytes only with no line end is no line.
  enum Rule { ends, vanishes, stays };
  struct Case {
    bool qwk;
    char byte;
    Rule rule;
  };
  const Case cases[] = {
      {true, '\xe3', ends},    {true, '\r', ends},     {true, '\n', vanishes}, {true, '\0', vanishes},
      {true, '\x1a', vanishes}, {true, '\x8d', stays},  {false, '\x8d', ends},  {false, '\r', ends},
      {false, '\n', vanishes}, {false, '\x1a', vanishes}, {false, '\xe3', stays},
  };
  const std::string plain = "Smith wrote a line that runs past forty-eight bytes";
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      BaseMessage m;
      m.lines = {plain.substr(0, at) + c.byte + plain.substr(at)};
      BaseMessage want = m;
      if (c.rule == ends) {
        want.lines = {plain.substr(0, at), plain.substr(at)};
      } else if (c.rule == vanishes) {
        want.lines = {plain};
      }
      const std::string bytes = c.qwk ? qwk_packet({m}) : pkt_packet({m});
      const std::string text = c.qwk ? input::read_qwk(bytes, false).text : input::read_pkt(bytes, false).text;
      EXPECT_EQ(text, rendered_text({want}, c.qwk)) << c.qwk << " byte " << int(c.byte) << " at " << at;
      if (c.qwk) continue;
      // A packet's last line without its CR (the byte before the text's NUL
      // and the end mark) counts when it holds a byte that stays.
      const auto unended = [](std::string packet) { return packet.erase(packet.size() - 4, 1); };
      EXPECT_EQ(input::read_pkt(unended(bytes), false).text, text) << "unended, byte " << int(c.byte) << " at " << at;
      if (c.rule == vanishes) {
        m.lines = {plain, std::string(at % 3 + 1, c.byte)};
        EXPECT_EQ(input::read_pkt(unended(pkt_packet({m})), false).text, rendered_text({want}, false))
            << "a last line of byte " << int(c.byte);
      }
    }
  }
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

namespace fido_header {

using input::layout::address_text;
using input::layout::FidoAddress;
using input::layout::parse_address;

TEST(FidoAddresses, ReadAndShownAsZoneNetNodePoint) {
  struct Case {
    const char* text;
    std::optional<FidoAddress> address;
    const char* shown;  // address_text of it
  };
  const Case cases[] = {
      {"2:240/1.5", FidoAddress{2, 240, 1, 5}, "2:240/1.5"},
      {"1:234/56 1234abcd", FidoAddress{1, 234, 56, 0}, "1:234/56"},  // what follows is not looked at
      {"2:240/1@fidonet", FidoAddress{2, 240, 1, 0}, "2:240/1"},
      {"240/1", FidoAddress{0, 240, 1, 0}, "240/1"},                  // no zone known: none shown
      {"65535:65535/65535.65535", FidoAddress{65535, 65535, 65535, 65535}, "65535:65535/65535.65535"},
      {"65536:1/1", std::nullopt, ""},  // past a word
      {"2:240", std::nullopt, ""},
      {"2:/1", std::nullopt, ""},
      {"2:240/1.", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"bob", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_address(c.text), c.address) << c.text;
    if (c.address) {
      EXPECT_EQ(address_text(*c.address), c.shown) << c.text;
    }
  }
}

// The 58-byte packet header of the support's writer and a message's packed
// header (orig node, dest node, orig net, dest net at 2..9).
std::string packed_header(std::uint16_t orig_net, std::uint16_t orig_node, std::uint16_t dest_net,
                          std::uint16_t dest_node) {
  std::string h(14, '\0');
  const auto put = [&h](std::size_t at, std::uint16_t w) {
    h[at] = static_cast<char>(w & 0xff);
    h[at + 1] = static_cast<char>(w >> 8);
  };
  put(0, 2);
  put(2, orig_node);
  put(4, dest_node);
  put(6, orig_net);
  put(8, dest_net);
  return h;
}

TEST(FidoAddresses, AMessagesAddressesByItsHeaderThePacketsAndItsKludges) {
  testing_support::PacketSystems systems;
  systems.orig_point = 7;
  systems.dest_point = 9;
  const std::string type2 = pkt_packet({}, false, systems).substr(0, 58);
  const std::string type2plus = pkt_packet({}, true, systems).substr(0, 58);
  std::string forged = type2plus;
  forged[41] = 0;  // the capability word's copy no longer matches: type 2 alone
  struct Case {
    const std::string* packet;
    std::string header;
    std::string body;
    const char* orig;
    const char* dest;
    const char* msgid;
    const char* reply;
  };
  const Case cases[] = {
      {&type2, packed_header(250, 5, 250, 1), "Hi\r", "2:250/5", "2:250/1", "", ""},
      // Type 2+: the points of the packet's systems, when the message's net and node are theirs.
      {&type2plus, packed_header(250, 5, 250, 1), "Hi\r", "2:250/5.7", "2:250/1.9", "", ""},
      {&type2plus, packed_header(250, 6, 251, 1), "Hi\r", "2:250/6", "2:251/1", "", ""},
      {&forged, packed_header(250, 5, 250, 1), "Hi\r", "2:250/5", "2:250/1", "", ""},
      // INTL gives the zones, nets and nodes; FMPT and TOPT the points.
      {&type2plus, packed_header(250, 5, 250, 1),
       "\x01INTL 1:234/56 3:633/2\r\x01" "FMPT 4\r\x01TOPT 8\rHi\r", "3:633/2.4", "1:234/56.8", "", ""},
      // Kludges that cannot be read change nothing.
      {&type2, packed_header(250, 5, 250, 1), "\x01INTL 1:234/56\r\x01" "FMPT x\rHi\r", "2:250/5", "2:250/1", "", ""},
      // MSGID and REPLY at a line's start, wherever the line stands; the first of each counts.
      {&type2, packed_header(250, 5, 250, 1),
       "AREA:X\r\x01MSGID:  2:250/5 1a2b3c4d \rHi\x01REPLY: no\r\x01REPLY: 2:250/1 99\r\x8d\x01MSGID: 2:250/5 ff\r",
       "2:250/5", "2:250/1", "2:250/5 1a2b3c4d", "2:250/1 99"},
  };
  for (const Case& c : cases) {
    input::layout::Header h;
    input::layout::fido_header(c.header, c.body, input::layout::packet_addresses(*c.packet), h);
    EXPECT_EQ(h.orig, c.orig) << c.body;
    EXPECT_EQ(h.dest, c.dest) << c.body;
    EXPECT_EQ(h.msgid, c.msgid) << c.body;
    EXPECT_EQ(h.reply, c.reply) << c.body;
  }
}

TEST(Bases, MsgidReplyAndAddressesRenderAsLinesOfTheirOwnAndKludgesStayLeftOut) {
  std::vector<BaseMessage> m = two_messages();
  for (BaseMessage& x : m) x.date = "02 Jan 93  13:45:00";
  m[0].msgid = "2:250/5.3 12345678";
  m[0].area_tag = "CHAT";
  m[1].reply = "2:250/5.3 12345678";
  m[1].orig_node = 6;
  testing_support::PacketSystems systems;
  systems.orig_point = 3;
  for (const bool two_plus : {false, true}) {
    testing_support::PacketSystems expected = systems;
    if (!two_plus) expected.orig_point = 0;
    const input::BaseText read = input::read_pkt(pkt_packet(m, two_plus, systems), false);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.text, rendered_text(m, false, expected)) << two_plus;
  }
  std::vector<BaseMessage> q = two_messages();
  q[1].reply = "1";
  const std::string text = input::read_qwk(qwk_packet(q), false).text;
  EXPECT_EQ(text, rendered_text(q, true));
  EXPECT_NE(text.find("Number: 1234567\r\nReply: 1\r\n\r\n"), std::string::npos);
}

}  // namespace fido_header

}  // namespace
