// A stored message (*.MSG, FTS-0001): a 190-byte header (From 36 bytes, To
// 36, Subject 72, Date 20, each NUL-padded; then the little-endian words
// times read, dest node, orig node, cost, orig net, dest net, 8 bytes that
// some writers fill with the zones and points, reply to, attribute, next
// reply) and the text, which ends at a NUL or at the file's end. A string
// that fills its field has no NUL and is cut at the field's end. The
// rendered header: From, To, Subject, Date as written, Area empty, Number
// the file's number. CR and soft CR end text lines; kludges are as in a
// packet's text.
//
// A folder of them is one base: its files named <number>.MSG in the order
// of their numbers. A file shorter than its header is damage naming it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/base_layout.hpp"

namespace input {

inline constexpr std::size_t msg_header = 190;

// What a stored message links it by, kept for the records' fields: its
// ^AMSGID and ^AREPLY kludges and the addresses of its header's words
// (zones and points as the 8 bytes hold them, 0 when a writer left them so).
struct MsgLinks {
  std::uint64_t number = 0;
  std::string msgid, reply;
  std::uint16_t orig_zone = 0, orig_net = 0, orig_node = 0, orig_point = 0;
  std::uint16_t dest_zone = 0, dest_net = 0, dest_node = 0, dest_point = 0;
  std::uint16_t reply_to = 0;
};

// The stored message `bytes`, numbered `number`, rendered onto `out` (its
// messages counted; its damage set when the header is cut short, naming
// `name`). With `links` the message adds its links.
void read_stored_msg(std::string_view bytes, std::uint64_t number, std::string_view name, bool kludges, BaseText& out,
                     std::vector<MsgLinks>* links = nullptr);

// True when `bytes` look like a stored message: a whole header whose
// three strings end within their fields or fill them with text, and a
// date in either of FidoNet's two forms.
bool looks_like_stored_msg(std::string_view bytes);

}  // namespace input
