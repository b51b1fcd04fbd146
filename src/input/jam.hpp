// A JAM base (the JAM-001 layout): the .JHR holds a 1,024-byte header info
// block ("JAM\0" first), then each message's 76-byte header ("JAM\0" first,
// little-endian words) and its subfields (a 2-byte id, 2 more, a 4-byte
// length, the data); the .JDT holds the texts, each at its header's
// TxtOffset for TxtLen bytes. A message whose attribute has MSG_DELETED is
// left out. The base's rendered header: From the SENDERNAME subfield, To
// RECEIVERNAME, Subject SUBJECT, Date DateWritten (Unix seconds, UTC) as
// "DD Mon YY  HH:MM:SS", Area the base's name, Number its MessageNumber. CR
// (and soft CR) ends text lines. The MSGID, REPLYID, PID and FTSKLUDGE
// subfields are kludge lines (byte 1, then "MSGID: ", "REPLY: ", "PID: " or
// the kludge as stored), SEEN-BY2D "SEEN-BY: " lines and PATH2D byte-1
// "PATH: " lines, rendered after the text only when kludges are kept.
//
// Every length and offset is checked against the two files: reading stops
// at the first header, subfield or text that does not fit, naming the
// message by its place in the .JHR (from 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/base_layout.hpp"

namespace input {

inline constexpr std::size_t jam_header_info = 1024;
inline constexpr std::size_t jam_message_header = 76;
inline constexpr std::uint32_t jam_deleted = 0x80000000u;

// What a message's header links it by, kept for the records' fields: the
// MSGID and REPLYID subfields and the OADDRESS and DADDRESS ones, as stored.
struct JamLinks {
  std::uint32_t number = 0;  // MessageNumber
  std::string msgid, replyid, from_address, to_address;
  std::uint32_t reply_to = 0;  // ReplyTo: the number of the message it answers
};

// The base of the .JHR `header` bytes and the .JDT `text` bytes, named
// `area`, rendered; with `links` each message rendered adds its links.
BaseText read_jam(std::string_view header, std::string_view text, std::string_view area, bool kludges,
                  std::vector<JamLinks>* links = nullptr);

// The date of Unix seconds `seconds` as FidoNet writes one, in UTC:
// "DD Mon YY  HH:MM:SS".
std::string fido_date(std::uint32_t seconds);

}  // namespace input
