// What a FidoNet message tells of its header beyond its packed fields: the
// addresses it goes from and to, its MSGID and the MSGID it replies to.
//
// An address is zone:net/node.point, the zone left out when it is not known
// (0) and the point when it is 0. A message's net and node are its packed
// header's; an INTL kludge ("INTL dest orig", each zone:net/node) gives both
// zones and nets and nodes, an FMPT and a TOPT kludge the points. Without
// INTL a zone is the packet header's (type 2+: its capability fields'), and
// without FMPT or TOPT a point is the packet header's when the message's net
// and node are the packet's. The kludges are read from the body's lines that
// begin with byte 1, whether or not the text keeps them; a kludge that
// cannot be read changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/base_layout.hpp"

namespace input::layout {

struct FidoAddress {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const FidoAddress&) const = default;
};

// "zone:net/node.point", less a zone or a point of 0.
std::string address_text(const FidoAddress& address);

// The address at the start of `text`: [zone:]net/node[.point], anything
// after it (an @domain, a blank) not looked at; none when it is no address.
std::optional<FidoAddress> parse_address(std::string_view text);

// The systems a packet goes between, by its 58-byte header: type 2's zones
// at 34 and 36, type 2+'s (a capability word at 44 whose copy at 40 has its
// bytes swapped, bit 0 set) at 46 and 48 with the points at 50 and 52, and a
// point's net of 0xffff standing for the auxiliary net at 38.
struct PacketAddresses {
  FidoAddress orig, dest;
};
PacketAddresses packet_addresses(std::string_view packet_header);

// Fills `h`'s orig, dest, msgid and reply from the packed message header
// (at least 14 bytes), its body and the packet's addresses.
void fido_header(std::string_view message_header, std::string_view body, const PacketAddresses& packet, Header& h);

}  // namespace input::layout
