// Name matching on one search text. A name is found in a text when one of
// its occurrences is a whole word, with no capital A..Z (after upper-casing:
// no letter a..z or A..Z) directly before or after it, and, with the upper-case
// check on, the text as read holds no small letter a..z at its first position.
// Only a..z and A..Z count as letters: digits, punctuation, blanks, control
// bytes and every byte from 128 up are separators. An empty name is never
// found. Each name is reported once, at its first such occurrence, and the
// names come in list order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

struct Hit {
  std::uint32_t name;      // index in the name list, from 0
  std::uint32_t position;  // offset of the occurrence in the text, from 0
  bool operator==(const Hit&) const = default;
};

// True when the occurrence of a name of `length` bytes at `offset` of the
// text as read stands as a whole word and passes the upper-case check.
inline bool accepted_occurrence(std::string_view as_read, std::size_t offset, std::size_t length, bool case_check) {
  auto letter = [](unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); };
  if (offset > 0 && letter(static_cast<unsigned char>(as_read[offset - 1]))) return false;
  const std::size_t after = offset + length;
  if (after < as_read.size() && letter(static_cast<unsigned char>(as_read[after]))) return false;
  if (case_check) {
    const auto first = static_cast<unsigned char>(as_read[offset]);
    if (first >= 'a' && first <= 'z') return false;
  }
  return true;
}

class NameMatcher {
 public:
  virtual ~NameMatcher() = default;
  // Appends the names found in `as_read` to `hits` (which it clears first).
  // With `first_only`, stops at the first name of the list that is found.
  virtual void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) = 0;
};

// The plain matcher: one substring search per name over the upper-cased text.
class ReferenceMatcher : public NameMatcher {
 public:
  // `names` are the upper-cased names in list order.
  explicit ReferenceMatcher(std::vector<std::string> names);
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;

 private:
  std::vector<std::string> names_;
  std::string upper_;
};

}  // namespace scan
