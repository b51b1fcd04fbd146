#include "base/bytes.hpp"

#include <algorithm>
#include <cstring>

namespace base {

void upper_case(std::string& text) {
  for (char& c : text) {
    c = static_cast<char>(capital_of[static_cast<unsigned char>(c)]);
  }
}

void upper_case_into(std::string_view from, std::string& to) {
  to.resize(from.size());
  const auto* src = reinterpret_cast<const unsigned char*>(from.data());
  char* dst = to.data();
  for (std::size_t i = 0; i < from.size(); ++i) {
    dst[i] = static_cast<char>(capital_of[src[i]]);
  }
}

std::string upper_cased(std::string_view text) {
  std::string out;
  upper_case_into(text, out);
  return out;
}

bool contains(std::string_view line, std::string_view entry) {
  if (line.empty()) return false;
  if (entry.empty()) return true;
  if (entry.size() > line.size()) return false;
  // Lines are short and asked once each: the entry's first byte is sought
  // with memchr and the rest compared, which costs less than memmem's
  // set-up on every line.
  const char* at = line.data();
  const char* const last = line.data() + (line.size() - entry.size());
  const char first = entry[0];
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at + 1, entry.data() + 1, entry.size() - 1) == 0) return true;
    ++at;
  }
  return false;
}

// The first byte fixes the length and the second byte's range. E0 80 80 is refused because it
// would spell U+0000 in three bytes, ED A0 80 because it is the surrogate U+D800.
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b < 0x80) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

std::string decimal(long long n) { return std::to_string(n); }

namespace {

constexpr bool is_control(unsigned char b) { return b < 32 || b == 127; }

void append_escaped(unsigned char b, std::string& out) {
  out += '\\';
  switch (b) {
    case '\t': out += 't'; return;
    case '\n': out += 'n'; return;
    case '\r': out += 'r'; return;
    default:
      out += static_cast<char>('0' + (b >> 6));
      out += static_cast<char>('0' + ((b >> 3) & 7));
      out += static_cast<char>('0' + (b & 7));
  }
}

}  // namespace

std::string shown_name(std::string_view name) {
  const auto control = [](char c) { return is_control(static_cast<unsigned char>(c)); };
  if (std::none_of(name.begin(), name.end(), control)) return std::string(name);
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    if (control(name[i])) {
      out += "$'";
      for (; i < name.size() && control(name[i]); ++i) append_escaped(static_cast<unsigned char>(name[i]), out);
      out += '\'';
    } else {
      out += '\'';
      for (; i < name.size() && !control(name[i]); ++i) {
        if (name[i] == '\'') {
          out += "'\\''";
        } else {
          out += name[i];
        }
      }
      out += '\'';
    }
  }
  return out;
}

std::string without_control_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (is_control(static_cast<unsigned char>(c))) {
      append_escaped(static_cast<unsigned char>(c), out);
    } else {
      out += c;
    }
  }
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // n input bytes give n + 1 digits, then padding. The single byte 4D makes the group 4D0000,
      // whose first two digits are 19 and 16, so the text is "TQ==".
      text += k <= n ? digits[group >> (18 - 6 * k) & 0x3F] : '=';
    }
  }
  return text;
}

}  // namespace base
