// Texts are byte strings, in whatever encoding the captures are written in
// (code page 437 unless told: base/text_rules.hpp). Here only the bytes a..z
// have a case: upper-casing turns them into A..Z and leaves every other byte,
// the bytes from 128 up included, as it is, so a position in an upper-cased
// text is the same position in the text it was made from. What a letter is,
// what a small letter is and what its capital is are said here for the plain
// rule, which every engine asks; the -i rule is base/fold.hpp's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

// One text holds at most this many bytes.
inline constexpr std::size_t max_text_length = 32767;

constexpr bool is_capital(unsigned char b) { return b >= 'A' && b <= 'Z'; }
// A small letter: one that upper-casing changes, and that the upper-case
// check refuses at the start of a name.
constexpr bool is_small(unsigned char b) { return b >= 'a' && b <= 'z'; }
// A letter: a byte that, next to an occurrence of a name, makes it part of a
// longer word. Every other byte (digits, punctuation, blanks, control bytes,
// every byte from 128 up) separates words.
constexpr bool is_letter(unsigned char b) { return is_capital(b) || is_small(b); }

// The capitals table (upper-casing by byte): each small letter to its capital,
// every other byte to itself. The -i rule is another thing: base::Fold.
struct CapitalTable {
  std::array<unsigned char, 256> map{};
  constexpr CapitalTable() {
    for (int b = 0; b < 256; ++b) {
      const auto c = static_cast<unsigned char>(b);
      map[c] = is_small(c) ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
    }
  }
  constexpr unsigned char operator[](unsigned char b) const { return map[b]; }
};
inline constexpr CapitalTable capital_of{};

// Upper-cases in place.
void upper_case(std::string& text);
// Upper-cases `from` into `to` (same length), reusing the capacity of `to`.
void upper_case_into(std::string_view from, std::string& to);
std::string upper_cased(std::string_view text);

// Byte-exact tests on lines as read. An empty line contains nothing, not
// even the empty entry, which every other line contains.
bool contains(std::string_view line, std::string_view entry);
inline bool begins_with(std::string_view line, std::string_view entry) {
  if (entry.empty()) return true;
  // Most lines differ at the first byte: test it before calling memcmp.
  return line.size() >= entry.size() && line[0] == entry[0] &&
         std::memcmp(line.data() + 1, entry.data() + 1, entry.size() - 1) == 0;
}

// True when `text` is well-formed UTF-8: no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool is_utf8(std::string_view text);

// Decimal text of a number.
std::string decimal(long long n);

// `bytes` in base64 (RFC 4648, with padding): how a JSON object gives a file
// name that is not UTF-8 byte for byte.
std::string base64(std::string_view bytes);

// A file or entry name as a line of text shows it: as it is, unless it holds
// a control byte (0..31, 127), which would split or garble the line; then
// quoted as a POSIX shell reads it back, each run of control bytes in $'...'
// with \t, \n, \r or three octal digits, the rest in '...':
// 'a'$'\n''b'.
std::string shown_name(std::string_view name);

// A text for a line of its own (an error's words, which may hold a name):
// each control byte as \t, \n, \r or \ and three octal digits.
std::string without_control_bytes(std::string_view text);

}  // namespace base
