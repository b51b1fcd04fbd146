// The line rules, once: how the bytes of a text file make up its lines. The
// line reader, the byte census and the cut finder of segments all take them
// from here.
//
// Only CR ends a line, unless an LF of the same line directly precedes it:
// then both stay in the line and it goes on. A single LF right after the
// ending CR belongs to the line end; an LF anywhere else is data. NUL bytes
// vanish, but a NUL is a byte between the others: it parts an LF from the CR
// behind it, and an ending CR from the LF behind it. The first Ctrl-Z ends the
// file for good.
//
// When LF ends lines too, a CR or an LF ends a line, and the other one of the
// pair right behind it belongs to the same line end: CR LF and LF CR are one
// end each, a lone LF or a lone CR one. NUL and Ctrl-Z keep their rules.
//
// LineState::take is the rule itself, a byte at a time and nothing else; the
// functions beside it are what follows from it for a byte and the one or two
// before it, for the loops that look at bytes in place (the reader's listing
// of a block, the cut finder). Nothing here reads, fails or allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace datafile {

// The longest line there may be, in bytes.
inline constexpr std::size_t max_line_length = 32766;

// The bytes that the line rules act on.
inline constexpr unsigned char cr = 13;
inline constexpr unsigned char lf = 10;
inline constexpr unsigned char nul = 0;
inline constexpr unsigned char eof_mark = 26;
// A byte that no rule acts on: what stands before the first byte of a file.
inline constexpr unsigned char plain_byte = 'x';

constexpr bool is_rule_byte(unsigned char b) { return b == cr || b == lf || b == nul || b == eof_mark; }

// A byte that can end a line: CR, and LF when LF ends lines too. Where a line
// begins, or behind a byte of no rule, it does.
constexpr bool is_line_end(unsigned char b, bool lf_ends) { return b == cr || (lf_ends && b == lf); }

// The byte that belongs to the line end of `end` when it stands right behind
// it: an LF behind a CR, a CR behind an LF (LF ends only when LF ends lines
// too).
constexpr unsigned char end_partner(unsigned char end) { return end == cr ? lf : cr; }

// The number of bytes behind the byte `end` that ended a line which belong to
// its line end, `next` being the byte right behind it: 1 for its partner, else
// 0. Nothing behind a Ctrl-Z is read: a Ctrl-Z there is not taken.
constexpr std::size_t end_tail(unsigned char end, unsigned char next) { return next == end_partner(end) ? 1 : 0; }

// True when `b` ends a line whatever came before `before`, the byte right in
// front of it (plain_byte at the start of the file): a CR or an LF that can
// end a line and has not its partner in front of it. Behind its partner it may
// belong to that one's line end, or (a CR behind an LF of the line) stay in
// the line.
constexpr bool always_ends_line(unsigned char b, unsigned char before, bool lf_ends) {
  return is_line_end(b, lf_ends) && before != end_partner(b);
}

// True when an LF right behind a CR goes with that CR whatever came before
// `before_cr`, the byte in front of the CR: the CR ends the line and the LF
// belongs to its end, or (only CR ends lines) the CR stays in the line behind
// an LF and the LF after it is data of the same line. When LF ends lines too,
// a CR behind an LF may belong to that LF's end, and the LF after it end a
// line of its own.
constexpr bool lf_goes_with_cr(unsigned char before_cr, bool lf_ends) {
  return !lf_ends || always_ends_line(cr, before_cr, lf_ends);
}

// What a byte is to the lines.
enum class ByteRole : std::uint8_t {
  data,       // a byte of the line
  vanishes,   // a NUL: in no line, yet it begins one where none is under way
  ends_line,  // the line end (it begins a line where none is under way: an empty one)
  joins_end,  // belongs to the line end right before it; begins no line
  ends_file,  // the first Ctrl-Z: nothing at or behind it is read
};

// What the rules keep in mind from one byte to the next. A line begins in the
// state that a LineState holds when made: nothing before it can change what
// its bytes are, once the line end before it and that end's partner are
// taken (or the byte behind that end is known to be no partner).
struct LineState {
  static constexpr int no_partner = -1;
  int partner = no_partner;  // the byte that here belongs to the line end right before
  bool after_lf = false;     // the line's last byte is an LF of the line: a CR here stays in it

  // Takes the next byte of the file.
  constexpr ByteRole take(unsigned char b, bool lf_ends) {
    if (b == eof_mark) return ByteRole::ends_file;
    const int joining = partner;
    partner = no_partner;
    if (b == joining) return ByteRole::joins_end;
    const bool kept_cr = b == cr && after_lf;
    after_lf = false;
    if (b == nul) return ByteRole::vanishes;
    if (b == lf && !lf_ends) {
      after_lf = true;
      return ByteRole::data;
    }
    if (kept_cr || !is_line_end(b, lf_ends)) return ByteRole::data;
    partner = end_partner(b);
    return ByteRole::ends_line;
  }
  // Takes a byte that no rule acts on (is_rule_byte is false): the same as
  // take, without a look at it.
  constexpr void take_plain() {
    partner = no_partner;
    after_lf = false;
  }
};

}  // namespace datafile
