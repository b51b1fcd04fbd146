// A QWK packet's MESSAGES.DAT: 128-byte blocks, block 0 the packet's own;
// each message a header block (its fields in ASCII at fixed offsets, its
// block count at 116) and its text blocks, lines ended by byte 227.
#include "input/bases.hpp"

#include <optional>
#include <string>

#include "input/base_layout.hpp"

namespace input {

using namespace layout;

namespace {

// A header block's fields: the number at 1, the date and time at 8 and 16,
// To, From and Subject at 21, 46 and 71 (25 bytes each), the reference
// number (the message replied to) at 108, the conference at 123.
Header qwk_header(std::string_view header) {
  Header h;
  h.number = field_text(header.substr(1, 7));
  h.number.erase(0, h.number.find_first_not_of(' '));
  h.date = field_text(header.substr(8, 8)) + " " + field_text(header.substr(16, 5));
  h.to = field_text(header.substr(21, 25));
  h.from = field_text(header.substr(46, 25));
  h.subject = field_text(header.substr(71, 25));
  h.area = std::to_string(word_at(header, 123));
  if (const auto reference = ascii_number(header.substr(108, 8)); reference && *reference != 0) {
    h.reply = std::to_string(*reference);
  }
  return h;
}

}  // namespace

BaseText read_qwk(std::string_view bytes, bool kludges) {
  BaseText out;
  out.text.reserve(bytes.size() + bytes.size() / 8);
  BaseCursor cursor;
  (void)read_qwk(bytes, true, kludges, cursor, out);
  return out;
}

std::size_t read_qwk(std::string_view bytes, bool last, bool kludges, BaseCursor& cursor, BaseText& out) {
  if (cursor.ended) return bytes.size();
  std::size_t at = 0;
  if (!cursor.begun) {
    if (bytes.size() < qwk_block) {
      if (!last) return 0;
      out.damage = damage_at(1, "no packet header block");
      cursor.ended = true;
      return bytes.size();
    }
    at = qwk_block;  // block 0 is the packet's own header
    cursor.begun = true;
  }
  std::uint64_t& place = cursor.place;
  // A message that the window holds only the start of is read in the next.
  const auto read_on = [&] {
    --place;
    return at;
  };
  while (at < bytes.size()) {
    ++place;
    const std::size_t left = bytes.size() - at;
    if (left < qwk_block) {
      if (!last) return read_on();
      if (!is_padding(bytes.substr(at))) out.damage = damage_at(place, "header block cut short");
      break;
    }
    const std::string_view header = bytes.substr(at, qwk_block);
    if (is_padding(header)) {  // blocks of blanks or NULs at the end
      --place;
      at += qwk_block;
      continue;
    }
    const std::optional<std::uint64_t> blocks = ascii_number(header.substr(116, 6));
    if (!blocks || *blocks == 0) {
      out.damage = damage_at(place, "no block count in its header");
      break;
    }
    if (*blocks > left / qwk_block) {
      if (!last) return read_on();
      out.damage = damage_at(place, "its blocks run past the end");
      break;
    }
    const std::size_t length = static_cast<std::size_t>(*blocks) * qwk_block;
    if (static_cast<unsigned char>(header[122]) != qwk_killed) {
      if (out.rendered) {
        // The last block is padded with blanks or NULs behind the text.
        std::string_view body = bytes.substr(at + qwk_block, length - qwk_block);
        while (!body.empty() && (body.back() == ' ' || body.back() == '\0')) body.remove_suffix(1);
        render(qwk_header(header), body, qwk_line_end, kludges, false, out.text);
      }
      ++out.messages;
    }
    at += length;
  }
  if (last || !out.damage.empty()) cursor.ended = true;
  return last || !out.damage.empty() ? bytes.size() : at;
}

}  // namespace input
