// Name matching on one search text. A name is found in a text when one of
// its occurrences is a whole word, with no capital A..Z (after upper-casing:
// no letter a..z or A..Z) directly before or after it, and, with the upper-case
// check on, the text as read holds no small letter a..z at its first position.
// Only a..z and A..Z count as letters (base::is_letter): digits, punctuation,
// blanks, control bytes and every byte from 128 up are separators. With a
// fold (-i, base/fold.hpp) the engine is given the names as listed, folds
// them itself, compares them with the folded text, and the letters and small letters are those of
// the fold's encoding; without one, all stays as said. An empty name is never
// found. Each name is reported once, at its first such occurrence, and the
// names come in list order.
//
// FIRST mode asks for one hit of a whole message: the topmost line that holds
// an accepted name, and on it the first name of the list that is found, at
// its first accepted occurrence. The message is given as one text in which
// every line is followed by one blank, line i beginning at starts[i] (starts
// has one more entry, the text's size); a name is found only within a line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.hpp"
#include "base/fold.hpp"

namespace scan {

struct Hit {
  std::uint32_t name;      // index in the name list, from 0
  std::uint32_t position;  // offset of the occurrence in the text, from 0
  // 0 for an exact hit; for a near miss (--fuzzy, near_miss.hpp), the bytes
  // of the text that it spans from `position`.
  std::uint32_t near = 0;
  // Which of the name's spellings stands there, from 0 (the name as listed);
  // only a name of several spellings (spelling_matcher.hpp) has others.
  std::uint32_t spelling = 0;
  bool operator==(const Hit&) const = default;
};

// The one hit of FIRST mode.
struct LineHit {
  std::size_t line = 0;  // index into starts, from 0
  Hit hit{};             // position counts in the line, from 0
};

// True when the occurrence of a name of `length` bytes at `offset` of the
// text as read stands as a whole word and passes the upper-case check.
inline bool accepted_occurrence(std::string_view as_read, std::size_t offset, std::size_t length, bool case_check) {
  if (offset > 0 && base::is_letter(static_cast<unsigned char>(as_read[offset - 1]))) return false;
  const std::size_t after = offset + length;
  if (after < as_read.size() && base::is_letter(static_cast<unsigned char>(as_read[after]))) return false;
  return !(case_check && base::is_small(static_cast<unsigned char>(as_read[offset])));
}

// The same test under `fold`, or the plain rule when there is none.
inline bool accepted_occurrence(const base::Fold* fold, std::string_view as_read, std::size_t offset,
                                std::size_t length, bool case_check) {
  if (fold == nullptr) return accepted_occurrence(as_read, offset, length, case_check);
  return base::accepted_folded(*fold, as_read, offset, length, case_check);
}

// The end of a search by an engine that meets the accepted occurrences in
// any order: the hits go into list order, each name once at its first
// occurrence; with `first_only`, only the first name of the list is kept.
inline void in_list_order(std::vector<Hit>& hits, bool first_only) {
  if (hits.size() < 2) return;
  // Of two spellings of a name at one place (spelling_matcher.hpp), the
  // earlier one.
  auto before = [](const Hit& a, const Hit& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.position != b.position ? a.position < b.position : a.spelling < b.spelling;
  };
  if (first_only) {
    const Hit keep = *std::min_element(hits.begin(), hits.end(), before);
    hits.assign(1, keep);
    return;
  }
  std::sort(hits.begin(), hits.end(), before);
  hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.name == b.name; }),
             hits.end());
}

// FIRST mode's choice among the accepted occurrences that an engine meets
// in a whole message, in any order: the topmost line, on it the first name
// of the list, and that name's first occurrence there.
struct FirstHit {
  bool found = false;
  LineHit best;

  // True when an occurrence of `name` at `position` of `line` would be
  // chosen over the one kept; an engine asks before the word test.
  bool beaten_by(std::size_t line, std::uint32_t name, std::uint32_t position) const {
    if (!found) return true;
    if (line != best.line) return line < best.line;
    if (name != best.hit.name) return name < best.hit.name;
    return position < best.hit.position;
  }
  // Keeps an accepted occurrence that beats the one kept.
  void take(std::size_t line, Hit hit) {
    found = true;
    best.line = line;
    best.hit = hit;
  }
};

class NameMatcher {
 public:
  virtual ~NameMatcher() = default;
  // Appends the names found in `as_read` to `hits` (which it clears first).
  // With `first_only`, stops at the first name of the list that is found.
  virtual void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) = 0;
  // FIRST mode over a whole message (see above); false when no line holds an
  // accepted name.
  virtual bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                          LineHit& result) = 0;
  // A matcher for another thread: it shares what was prepared from the list,
  // which no search changes (and which lives on while any copy does), and
  // has scratch space of its own.
  virtual std::unique_ptr<NameMatcher> clone() const = 0;
};

// FIRST mode as its rule reads: `matcher` searches the lines one by one and
// stops at the first that holds a name. `hits` is scratch space.
bool first_line_by_lines(NameMatcher& matcher, std::string_view joined, std::span<const std::uint32_t> starts,
                         bool case_check, std::vector<Hit>& hits, LineHit& result);

}  // namespace scan
