// The search of one message, a function of the message and the settings
// alone: it fills the message's hits and touches no screen, counter, bell or
// file. FIRST mode takes the topmost of lines 1..n-1 that holds any name and
// on it the first name of the list that is found. ALL mode joins lines
// 1..n-1, each followed by one blank, and takes every name found, each once,
// in list order. Line n, the end line, is never searched.
//
// A message held as read (message.hpp) is searched where it stands, its CR
// LF in place of the blank: CR and LF are separators as the blank is, and no
// line as read holds either. Only a name that holds a blank (or a CR or an
// LF) could tell the two apart, where ALL mode finds it across a line end;
// with such a name in the list, ALL mode searches the lines joined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/settings.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

// Where a name could run across a line end in ALL mode. The joined text
// holds one blank for each line end; an occurrence across it holds a blank
// of the name there, with the name's bytes around it. So each blank of a
// name is noted with its neighbours, upper-cased as names and texts meet:
// the two bytes before it and the two after it, where the name has them
// (most blanks: the one between a first name and a last name), else the one
// byte on each side that it has (a blank that begins or ends a name pairs
// with any byte there, or with none: the text's first or last). A line end
// whose bytes around it, as the joined text holds them, match no note needs
// no joining. Notes of two bytes a side are kept as a set of hashed bits:
// one may say yes where no name fits, never no where one does.
class LineJoins {
 public:
  static constexpr int none = 256;  // no byte: the text begins or ends there

  // For the names as the engine is given them; with `fold` (-i) a name
  // with a blank joins every message's lines.
  LineJoins(const std::vector<std::string>& names, bool fold);
  // No name holds a blank, a CR or an LF: lines need never be joined.
  bool never() const { return never_; }
  // Whether an occurrence could hold the blank between a line whose last
  // byte is `before` and a line whose first byte is `after` (either a byte
  // or none), with no more known of the text around them.
  bool may_join(int before, int after) const { return always_ || has(pairs_, before, after); }
  // The same where the two bytes before the blank (`b1` `b2`) and the two
  // after it (`a1` `a2`) are known bytes of the text, upper-cased.
  bool may_join(unsigned char b1, unsigned char b2, unsigned char a1, unsigned char a2) const {
    if (always_ || has(short_pairs_, b2, a1)) return true;
    const std::size_t bit = quad_bit(b1, b2, a1, a2);
    return (quads_[bit / 64] >> (bit % 64) & 1) != 0;
  }

 private:
  static constexpr std::size_t sides = 257;
  static constexpr int quad_bits = 20;
  static std::size_t quad_bit(unsigned char b1, unsigned char b2, unsigned char a1, unsigned char a2) {
    const std::uint32_t key = std::uint32_t{b1} << 24 | std::uint32_t{b2} << 16 | std::uint32_t{a1} << 8 | a2;
    return (key * std::uint32_t{0x9E3779B1}) >> (32 - quad_bits);
  }
  static bool has(const std::vector<std::uint64_t>& pairs, int before, int after) {
    if (pairs.empty()) return false;
    const auto bit = static_cast<std::size_t>(before) * sides + static_cast<std::size_t>(after);
    return (pairs[bit / 64] >> (bit % 64) & 1) != 0;
  }
  // -1 on a side: any byte, or none.
  static void add(std::vector<std::uint64_t>& pairs, int before, int after);

  bool never_ = true;
  bool always_ = false;
  std::vector<std::uint64_t> pairs_;        // every blank, by its one byte a side
  std::vector<std::uint64_t> short_pairs_;  // the blanks without two bytes a side
  std::vector<std::uint64_t> quads_;        // the others, by their two bytes a side
};

// What a searcher keeps between messages: where lines may need joining (none:
// never) and room for the joined lines.
struct SearchRoom {
  std::shared_ptr<const LineJoins> joins;
  std::string joined;
};

// Fills `hits` (emptied first; its room is kept) with what `matcher` finds in
// a message (the buffer, or one framed ahead). With `count_every_name`,
// FIRST mode also finds every name of the joined text, as ALL mode does
// (with no length limit, as nothing of it is written), for the tally.
// `room` is the searcher's (none: the lines of a message held as read are
// joined for ALL mode whatever the names). With `rule` (--rule, and every
// name counted), FIRST mode seeks no hit line in a message whose names fail
// it; the caller applies the rule (apply_rule).
class Rule;
void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name = false, SearchRoom* room = nullptr,
                    const Rule* rule = nullptr);

}  // namespace scan
