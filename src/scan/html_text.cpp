#include "scan/html_text.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/cp437.hpp"
#include "base/encoding.hpp"

namespace scan {
namespace {

constexpr char32_t replacement = 0xFFFD;

// A character as text: the five that markup reads as entities, a control
// as its picture (DEL as U+2421), a C1 control as U+FFFD.
void append_character(std::string& out, char32_t c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    case '\t': out += '\t'; return;
    default: break;
  }
  if (c < 0x20) {
    base::append_utf8(out, 0x2400 + c);
  } else if (c == 0x7F) {
    base::append_utf8(out, 0x2421);
  } else if (c >= 0x80 && c < 0xA0) {
    base::append_utf8(out, replacement);
  } else {
    base::append_utf8(out, c);
  }
}

// Code page 437's glyph of a control byte 0..31: the screen's symbols, but
// for the bytes that the reports keep as they are (NUL, tab, LF, FF, CR),
// which are shown by their pictures.
char32_t cp437_low(unsigned char b) {
  const bool kept = b == 0 || b == '\t' || b == '\n' || b == '\f' || b == '\r';
  return kept ? 0x2400 + static_cast<char32_t>(b) : base::cp437_glyph(b);
}

// The bytes that stand for themselves in every encoding: the printable
// ASCII characters that markup does not read.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = true;
  for (const unsigned char b : {'&', '<', '>', '"', '\''}) plain[b] = false;
  return plain;
}();

// Whether any of the eight bytes of `w` is not plain: below 0x20, 0x7F and
// up, or one of markup's five. A byte b is 0 in (w ^ k) where b equals k's
// byte; '&' (0x26) and '\'' (0x27) differ in the lowest bit only, '<' (0x3C)
// and '>' (0x3E) in the second, so one test each finds both.
constexpr bool any_not_plain(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const auto has_zero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
  const bool below_space = (((w - 0x20 * ones) & ~w & highs) != 0);
  return below_space || (w & highs) != 0 || has_zero(w ^ (0x7F * ones)) || has_zero(w ^ (0x22 * ones)) ||
         has_zero((w | ones) ^ (0x27 * ones)) || has_zero((w | (2 * ones)) ^ (0x3E * ones));
}

// The length of the run of plain bytes at `at`: eight bytes at a time while
// all eight are plain, then byte by byte.
std::size_t plain_run(std::string_view bytes, std::size_t at) {
  std::size_t end = at;
  while (bytes.size() - end >= 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + end, 8);
    if (any_not_plain(w)) break;
    end += 8;
  }
  while (end < bytes.size() && plain_bytes[static_cast<unsigned char>(bytes[end])]) ++end;
  return end - at;
}

}  // namespace

void append_html_text(std::string& out, std::string_view bytes, base::Encoding encoding) {
  // Runs of plain bytes are copied as they are; each other byte by its encoding's rule.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t run = plain_run(bytes, at);
    out.append(bytes.data() + at, run);
    at += run;
    if (at == bytes.size()) return;
    std::size_t end = at + 1;
    if (encoding == base::Encoding::utf8) {
      // A character of several bytes is read whole.
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    }
    append_encoded(out, bytes.substr(at, end - at), encoding);
    at = end;
  }
}

void append_encoded(std::string& out, std::string_view bytes, base::Encoding encoding) {
  switch (encoding) {
    case base::Encoding::cp437:
      for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80) {
          base::append_utf8(out, base::cp437_glyph(b));
        } else if (b < 0x20 && b != '\t') {
          base::append_utf8(out, cp437_low(b));
        } else {
          append_character(out, b);
        }
      }
      return;
    case base::Encoding::latin1:
      for (const char ch : bytes) append_character(out, static_cast<unsigned char>(ch));
      return;
    case base::Encoding::utf8:
      for (std::size_t at = 0; at < bytes.size();) {
        if (const auto c = base::next_utf8(bytes, at)) {
          append_character(out, *c);
        } else {
          base::append_utf8(out, replacement);
          ++at;
        }
      }
      return;
  }
}

std::string link_path(std::string_view name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' ||
                       b == '-' || b == '_';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

}  // namespace scan
