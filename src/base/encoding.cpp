#include "base/encoding.hpp"

#include <cstdio>

#include "base/bytes.hpp"
#include "base/cp437.hpp"

namespace base {
namespace {

// Code page 437's bytes from 128 up by their code points, for the way back.
const std::array<std::pair<char32_t, unsigned char>, 128>& cp437_high() {
  // Entries stand in byte order, not sorted by code point, so a lookup has to scan them.
  static const auto table = [] {
    std::array<std::pair<char32_t, unsigned char>, 128> t{};
    for (int b = 128; b < 256; ++b) t[static_cast<std::size_t>(b - 128)] = {cp437_glyph(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    return t;
  }();
  return table;
}

std::optional<unsigned char> byte_of(char32_t cp, Encoding target) {
  if (target == Encoding::latin1) {
    if (cp < 256) return static_cast<unsigned char>(cp);
    return std::nullopt;
  }
  return cp437_byte(cp);
}

Utf8Table make_table(Encoding encoding) {
  Utf8Table table;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::string utf8;
    // Latin-1 keeps its control bytes as they are: it has no glyphs for them.
    const bool kept = b == 0 || b == '\t' || b == '\n' || b == '\f' || b == '\r';
    // In code page 437 the other control bytes and 127 fall through to their glyphs, so a report
    // shows them as visible signs.
    if (kept || (b < 128 && b >= 32 && b != 127) || encoding == Encoding::latin1) {
      if (b < 128) {
        utf8 += static_cast<char>(byte);
      } else {
        append_utf8(utf8, byte);
      }
    } else {
      append_utf8(utf8, cp437_glyph(byte));
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) table.bytes[byte][i] = utf8[i];
    table.length[byte] = static_cast<std::uint8_t>(utf8.size());
  }
  return table;
}

}  // namespace

std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // The character needs extra + 1 bytes: E2 82 at the end of the text has extra 2 and 2 bytes
  // left, so it is refused before the loop could read past the end.
  if (text.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (b & 0x3F);
  }
  // The loop checks only the form of the following bytes, so overlong forms are caught here: E0 80
  // 80 decodes to 0, below the least value 0x800. The position moves only after this test, which
  // callers rely on when they report or skip a bad byte.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::optional<unsigned char> cp437_byte(char32_t cp) {
  if (cp < 128) return static_cast<unsigned char>(cp);
  // The table starts at byte 128, so a glyph that only a control byte shows is not found.
  for (const auto& [glyph, byte] : cp437_high()) {
    if (glyph == cp) return byte;
  }
  return std::nullopt;
}

std::string to_utf8(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8:
      // The choice is made for the whole text: one malformed byte has all of it decoded as code
      // page 437.
      return is_utf8(bytes) ? std::string(bytes) : cp437_to_utf8(bytes);
    case Encoding::latin1: {
      std::string out;
      out.reserve(bytes.size());
      for (const unsigned char b : bytes) append_utf8(out, b);
      return out;
    }
    case Encoding::cp437: break;
  }
  return cp437_to_utf8(bytes);
}

std::string to_screen_cells(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::cp437) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  if (encoding == Encoding::latin1) {
    for (const unsigned char b : bytes) out += static_cast<char>(cp437_byte(b).value_or('?'));
    return out;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> cp = next_utf8(bytes, at);
    if (!cp) {
      out += '?';  // a byte that is no UTF-8
      // A failed next_utf8 leaves the position alone, so without this step the loop would never
      // end. A cut-off E2 82 becomes two question marks.
      ++at;
      continue;
    }
    out += static_cast<char>(cp437_byte(*cp).value_or('?'));
  }
  return out;
}

std::u32string screen_glyphs(std::string_view bytes, Encoding encoding) {
  std::u32string out;
  if (encoding == Encoding::cp437) return out.assign(bytes.size(), 0);
  out.reserve(bytes.size());
  if (encoding == Encoding::latin1) {
    for (const unsigned char b : bytes) out += cp437_byte(b) ? char32_t{0} : char32_t{b};
    return out;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> cp = next_utf8(bytes, at);
    if (!cp) {
      out += char32_t{0};  // a byte that is no UTF-8 stays '?'
      ++at;
      continue;
    }
    out += cp437_byte(*cp) ? char32_t{0} : *cp;
  }
  return out;
}

// Stops at the first fault. "AØ" for code page 437 gives not_held with the code point U+00D8 and
// at 1, and the text then holds just the "A" before it.
FromUtf8 from_utf8(std::string_view utf8, Encoding target) {
  FromUtf8 result;
  result.text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t begin = at;
    const std::optional<char32_t> cp = next_utf8(utf8, at);
    if (!cp) {
      result.fault = FromUtf8::Fault::not_utf8;
      result.at = begin;
      return result;
    }
    // For a UTF-8 target the loop only validates; the text is copied whole after it.
    if (target == Encoding::utf8) continue;
    const std::optional<unsigned char> byte = byte_of(*cp, target);
    if (!byte) {
      result.fault = FromUtf8::Fault::not_held;
      result.code_point = *cp;
      result.at = begin;
      return result;
    }
    result.text += static_cast<char>(*byte);
  }
  if (target == Encoding::utf8) result.text = std::string(utf8);
  return result;
}

void Utf8Table::convert(const char* data, std::size_t size, std::string& out) const {
  const std::size_t start = out.size();
  // Makes room for the longest case, so the loop needs no bounds check. `data` must not point into
  // `out`, since growing it can move its buffer.
  out.resize(start + 3 * size);
  char* to = out.data() + start;
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    // Each form is copied as four bytes and the pointer moves by its length;
    // the room behind is cut back below. The longest form takes 3 bytes.
    const std::array<char, 4>& form = bytes[b];
    // Three stores for every byte avoid a branch on the length. Surplus ones are overwritten by
    // the next form or cut off by the final resize.
    to[0] = form[0];
    to[1] = form[1];
    to[2] = form[2];
    to += length[b];
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

const Utf8Table* report_table(Encoding encoding) {
  // Both tables are built at the first call, whichever encoding is asked for. They last as long as
  // the program, so callers keep the pointer without owning it.
  static const Utf8Table cp437 = make_table(Encoding::cp437);
  static const Utf8Table latin1 = make_table(Encoding::latin1);
  switch (encoding) {
    case Encoding::cp437: return &cp437;
    case Encoding::latin1: return &latin1;
    case Encoding::utf8: break;
  }
  return nullptr;
}

std::string code_point_name(char32_t code_point) {
  char text[16];
  // Pads to four digits and grows beyond that, as in U+1F600; even eight digits fit the buffer.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

}  // namespace base
