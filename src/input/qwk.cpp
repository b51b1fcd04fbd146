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
  if (bytes.size() < qwk_block) {
    out.damage = damage_at(1, "no packet header block");
    return out;
  }
  std::size_t at = qwk_block;  // block 0 is the packet's own header
  std::uint64_t place = 0;
  while (at < bytes.size()) {
    ++place;
    const std::size_t left = bytes.size() - at;
    if (left < qwk_block) {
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
      out.damage = damage_at(place, "its blocks run past the end");
      break;
    }
    const std::size_t length = static_cast<std::size_t>(*blocks) * qwk_block;
    if (static_cast<unsigned char>(header[122]) != qwk_killed) {
      const Header h = qwk_header(header);
      // The last block is padded with blanks or NULs behind the text.
      std::string_view body = bytes.substr(at + qwk_block, length - qwk_block);
      while (!body.empty() && (body.back() == ' ' || body.back() == '\0')) body.remove_suffix(1);
      render(h, body, qwk_line_end, kludges, false, out.text);
      ++out.messages;
    }
    at += length;
  }
  return out;
}

}  // namespace input
