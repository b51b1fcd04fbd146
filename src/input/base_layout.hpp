// The layout every message base is rendered in (input/bases.hpp states it)
// and the byte rules its readers share: a header field as a line's text,
// the body cut into lines, numbers and strings read from untrusted bytes.
// Each reader (QWK, FidoNet packets) decodes its own header and calls
// render() once per message; nothing here reads a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace input {

// The built-in section's entries.
inline constexpr std::string_view base_first_line = "From: ";
inline constexpr std::string_view base_subject = "Subject: ";
inline constexpr std::string_view base_last_line = "\x1f";
inline constexpr std::string_view base_end_line = "\x1f--- end of message";

}  // namespace input

namespace input {

// What reading a base gave: its messages rendered, their count, and where
// reading stopped when the base is damaged.
struct BaseText {
  std::string text;
  std::uint64_t messages = 0;
  std::string damage;  // empty: the whole base was read
  // False: the messages are counted and the damage found, with no text (a
  // window's extent found before its text is rendered elsewhere).
  bool rendered = true;
};

}  // namespace input

namespace input::layout {

inline constexpr unsigned char kludge_mark = 1;
inline constexpr unsigned char end_mark = 31;    // what only an end line begins with
inline constexpr unsigned char qwk_line_end = 227;
inline constexpr unsigned char qwk_killed = 226;
inline constexpr unsigned char soft_cr = 141;
inline constexpr std::size_t qwk_block = 128;
inline constexpr std::size_t pkt_header = 58;
inline constexpr std::size_t pkt_message_header = 14 + 20;

// A message's header as the layout shows it, each value a line's text.
// The lines of `orig` and after are shown only when they hold any byte.
struct Header {
  std::string from, to, subject, date, area, number;
  std::string orig, dest;  // FidoNet: the addresses, zone:net/node.point
  std::string msgid;       // FidoNet: the MSGID kludge's value
  std::string reply;       // QWK: the reference number; FidoNet: the REPLY kludge's value
};

// The labels of the header's lines, in their order; the built-in field
// kinds read the fields by them.
inline constexpr std::string_view label_from = "From: ";
inline constexpr std::string_view label_to = "To: ";
inline constexpr std::string_view label_subject = "Subject: ";
inline constexpr std::string_view label_date = "Date: ";
inline constexpr std::string_view label_area = "Area: ";
inline constexpr std::string_view label_number = "Number: ";
inline constexpr std::string_view label_orig = "Orig: ";
inline constexpr std::string_view label_dest = "Dest: ";
inline constexpr std::string_view label_msgid = "Msgid: ";
inline constexpr std::string_view label_reply = "Reply: ";

// A header field as a line's text: the bytes that would end or hide a line
// (CR, LF, NUL, Ctrl-Z, byte 227) shown as blanks, trailing blanks and NULs
// left out.
std::string field_text(std::string_view bytes);

// A message in the layout onto the end of `out`: the header lines, an empty
// line, the body cut at its line ends (`line_end` and CR), the end line.
// Kludge lines are left out unless `kludges`; with `area_line`, a first body
// line that begins "AREA:" counts as one.
void render(const Header& h, std::string_view body, unsigned char line_end, bool kludges, bool area_line,
            std::string& out);

// The little-endian word at `at` (two bytes there).
std::uint16_t word_at(std::string_view bytes, std::size_t at);

// An ASCII number with blanks (or NULs) around it; none for anything else.
std::optional<std::uint64_t> ascii_number(std::string_view field);

// True when every byte is a blank or a NUL.
bool is_padding(std::string_view bytes);

// True when `s` begins with `shape`: '9' for a digit, any other byte as itself.
bool digits_at(std::string_view s, std::string_view shape);

// A NUL-ended string of at most `limit` bytes with its NUL, at `at`; moves
// `at` past it. None when no NUL comes within the limit or the bytes.
std::optional<std::string_view> nul_ended(std::string_view bytes, std::size_t& at, std::size_t limit);

// "Damaged base at message N: what".
std::string damage_at(std::uint64_t message, std::string_view what);

}  // namespace input::layout
