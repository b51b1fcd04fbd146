// Small message bases written from their published layouts, for the tests
// and the fuzz seeds: a QWK packet's MESSAGES.DAT (128-byte blocks, the
// header's fields in ASCII, lines parted by byte 227), a FidoNet packet
// (the 58-byte type 2 header, packed messages with NUL-ended strings, CR line
// ends, a 2-byte 0 at the end), a JAM base (the .JHR's header info and
// message headers with their subfields, the .JDT's texts) and a stored
// message (*.MSG: the 190-byte header and a NUL-ended text).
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
  bool killed = false;              // QWK: the active flag says killed; JAM: MSG_DELETED
  std::string area_tag;             // FidoNet: an AREA line first in the body
  std::string msgid;                // FidoNet: a MSGID kludge line in the body
  std::string reply;                // QWK: the reference number; FidoNet: a REPLY kludge line
  std::uint16_t orig_net = 250, orig_node = 5, dest_net = 250, dest_node = 1;  // FidoNet
  std::uint32_t written = 0;        // JAM: DateWritten (Unix seconds); `date` then holds it as rendered
  // JAM: subfields after the names and the subject, as (id, data).
  std::vector<std::pair<std::uint16_t, std::string>> subfields;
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

// JAM: the .JHR and the .JDT of the messages (their number the header's
// MessageNumber), each text its lines joined by CR.
struct JamFiles {
  std::string header, text;
};
JamFiles jam_base(const std::vector<BaseMessage>& messages);
// The .JHR's offset of the message header of the `n`th message (from 0).
std::size_t jam_header_at(const std::vector<BaseMessage>& messages, std::size_t n);

// A stored message: its strings NUL-padded in their fields (one that fills
// its field has no NUL), the date's 20 bytes, the header's words, the lines
// joined by CR and, unless `no_nul`, the NUL that ends the text.
std::string stored_msg(const BaseMessage& m, bool no_nul = false);

// The messages of a JAM base named `area` or of stored messages (area
// empty) in the layout: the date as `date` holds it, the number as
// `number`, the addresses, MSGID and REPLY as the subfields (JAM) or the
// header and the kludge lines (stored messages) give them, unless the
// message's `msgid` and `reply` say; killed ones left out.
std::string rendered_base(const std::vector<BaseMessage>& messages, const std::string& area);

// The same messages as text in the layout a base is rendered in (CR LF line
// ends), for comparing hits with a text capture; a FidoNet message's
// addresses are those that `systems` and its own net and node give.
std::string rendered_text(const std::vector<BaseMessage>& messages, bool qwk, const PacketSystems& systems = {});

}  // namespace testing_support
