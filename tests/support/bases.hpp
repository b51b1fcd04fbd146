// Small message bases written from their published layouts, for the tests
// and the fuzz seeds: a QWK packet's MESSAGES.DAT (128-byte blocks, the
// header's fields in ASCII, lines parted by byte 227) and a FidoNet packet
// (the 58-byte type 2 header, packed messages with NUL-ended strings, CR line
// ends, a 2-byte 0 at the end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct BaseMessage {
  std::string from = "JOE BLOGGS";
  std::string to = "ALL";
  std::string subject = "Hello";
  std::string number = "1";         // QWK: the header's message number
  std::uint16_t conference = 0;     // QWK
  std::string date = "01-02-93";    // QWK: MM-DD-YY; FidoNet: the 20-byte string
  std::string time = "13:45";       // QWK
  std::vector<std::string> lines;   // the body
  bool killed = false;              // QWK: the active flag says killed
  std::string area_tag;             // FidoNet: an AREA line first in the body
  std::string msgid;                // FidoNet: a MSGID kludge line in the body
  std::string reply;                // QWK: the reference number; FidoNet: a REPLY kludge line
  std::uint16_t orig_net = 250, orig_node = 5, dest_net = 250, dest_node = 1;  // FidoNet
};

// The systems a FidoNet packet goes between, as its header tells them
// (the points in type 2+ only).
struct PacketSystems {
  std::uint16_t orig_zone = 2, orig_net = 250, orig_node = 5, orig_point = 0;
  std::uint16_t dest_zone = 2, dest_net = 250, dest_node = 1, dest_point = 0;
};

// QWK: the lines joined by byte 227, the last block padded with `pad`
// (blank or NUL).
std::string qwk_packet(const std::vector<BaseMessage>& messages, char pad = ' ');
// FidoNet: a type 2 packet, or with `two_plus` a type 2+ one (its capability
// word and zone and point fields set); the lines joined by CR, after the
// AREA line and the kludge lines that the message asks for.
std::string pkt_packet(const std::vector<BaseMessage>& messages, bool two_plus = false,
                       const PacketSystems& systems = {});

// The same messages as text in the layout a base is rendered in (CR LF line
// ends), for comparing hits with a text capture; a FidoNet message's
// addresses are those that `systems` and its own net and node give.
std::string rendered_text(const std::vector<BaseMessage>& messages, bool qwk, const PacketSystems& systems = {});

}  // namespace testing_support
