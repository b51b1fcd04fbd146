// A FidoNet packet of type 2 (2+ alike): a 58-byte packet header, then
// packed messages (a 14-byte header, a 20-byte date, NUL-ended To, From and
// Subject, a NUL-ended text), ended by a zero word.
#include "input/bases.hpp"

#include <optional>
#include <string>

#include "input/base_layout.hpp"
#include "input/fido_header.hpp"

namespace input {

using namespace layout;

BaseText read_pkt(std::string_view bytes, bool kludges) {
  BaseText out;
  out.text.reserve(bytes.size() + bytes.size() / 8);
  BaseCursor cursor;
  (void)read_pkt(bytes, true, kludges, cursor, out);
  return out;
}

std::size_t read_pkt(std::string_view bytes, bool last, bool kludges, BaseCursor& cursor, BaseText& out) {
  if (cursor.ended) return bytes.size();
  std::size_t at = 0;
  if (!cursor.begun) {
    if (bytes.size() < pkt_header && !last) return 0;
    cursor.ended = true;
    if (bytes.size() < pkt_header) {
      out.damage = damage_at(1, "packet header cut short");
      return bytes.size();
    }
    if (word_at(bytes, 18) != 2) {
      out.damage = damage_at(1, "not a type 2 packet");
      return bytes.size();
    }
    cursor.ended = false;
    cursor.begun = true;
    cursor.packet = packet_addresses(bytes.substr(0, pkt_header));
    at = pkt_header;
  }
  std::uint64_t& place = cursor.place;
  // A message that the window holds only the start of is read in the next:
  // `bytes` stops short of what it reads (`to` the byte past it).
  const auto cut_short = [&](std::size_t to) { return !last && to > bytes.size(); };
  const auto read_on = [&] {
    --place;
    return at;
  };
  for (;;) {
    ++place;
    if (bytes.size() - at < 2) {
      if (cut_short(at + 2)) return read_on();
      out.damage = damage_at(place, "the packet has no end mark");
      break;
    }
    const std::uint16_t type = word_at(bytes, at);
    if (type == 0) {  // the packet's end
      cursor.ended = true;
      break;
    }
    if (type != 2) {
      out.damage = damage_at(place, "not a type 2 message");
      break;
    }
    if (bytes.size() - at < pkt_message_header) {
      if (cut_short(at + pkt_message_header)) return read_on();
      out.damage = damage_at(place, "header cut short");
      break;
    }
    std::size_t p = at + pkt_message_header;
    const auto to = nul_ended(bytes, p, 36);
    const auto from = to ? nul_ended(bytes, p, 36) : std::nullopt;
    const auto subject = from ? nul_ended(bytes, p, 72) : std::nullopt;
    if (!subject) {
      if (cut_short(p + (!to ? 36 : !from ? 36 : 72))) return read_on();
      out.damage = damage_at(place, !to ? "its To name has no end" : !from ? "its From name has no end"
                                                                          : "its subject has no end");
      break;
    }
    const std::size_t nul = bytes.find('\0', p);
    if (nul == std::string_view::npos) {
      if (!last) return read_on();
      out.damage = damage_at(place, "its text has no end");
      break;
    }
    const std::string_view body = bytes.substr(p, nul - p);
    if (out.rendered) {
      Header h;
      // The date's 20 bytes end at its NUL; what follows it is no date.
      const std::string_view date = bytes.substr(at + 14, 20);
      h.date = field_text(date.substr(0, date.find('\0')));
      h.to = field_text(*to);
      h.from = field_text(*from);
      h.subject = field_text(*subject);
      h.number = std::to_string(place);
      if (body.starts_with("AREA:")) {
        const std::size_t end = body.find_first_of(std::string_view("\r\n\x8d", 3));
        h.area = field_text(body.substr(5, end == std::string_view::npos ? std::string_view::npos : end - 5));
      }
      fido_header(bytes.substr(at, pkt_message_header), body, cursor.packet, h);
      render(h, body, soft_cr, kludges, true, out.text);
    }
    ++out.messages;
    at = nul + 1;
  }
  if (last || !out.damage.empty()) cursor.ended = true;
  return cursor.ended ? bytes.size() : at;
}

}  // namespace input
