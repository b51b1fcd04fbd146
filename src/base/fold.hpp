// Case folding of every letter of an encoding (the -i rule). A fold maps a
// text to one of the same length, byte for byte at the same positions, in
// which every letter that has a capital stands as that capital: names and
// texts are compared in this form, and the word and case tests read the text
// as it was read. So a hit's position in the folded text is its position in
// the text.
//
// - Code page 437: a..z with A..Z; the pairs ü/Ü (129/154), é/É (130/144),
//   ä/Ä (132/142), ö/Ö (148/153), å/Å (134/143), æ/Æ (145/146), ç/Ç
//   (135/128), ñ/Ñ (164/165); the small letters with no capital of their own
//   go with the plain capital, as the code page's upper-case table does:
//   â à á with A, ê ë è with E, ï î ì í with I, ô ò ó with O, û ù ú with U,
//   ÿ with Y. ß (225) is a small letter that stays itself. The Greek signs
//   224..239 (α ß-as-β aside, Γ π Σ σ µ τ Φ Θ Ω δ φ ε) are the code page's
//   mathematics, no letters, and ª º ¢ £ ¥ ₧ ƒ neither.
// - Latin-1: a..z with A..Z, à..þ with À..Þ (÷ and × are no letters); ß
//   stays itself, ÿ goes with Y (Latin-1 holds no Ÿ); ª µ º are no letters.
// - UTF-8: a..z with A..Z, and from U+00C0 to U+052F (Latin-1 letters, Latin
//   Extended-A and -B, IPA, Greek, Cyrillic) every letter is a letter and
//   each with a capital of the same length in UTF-8 folds to it (Unicode's
//   simple mappings; σ and ς with Σ, ÿ with Ÿ). A letter whose case partner
//   has another length (ſ and s, ı and I) keeps to itself; characters
//   outside these blocks are no letters. A letter is a whole character: the
//   word test reads the character before and after an occurrence, and a
//   byte of a broken sequence is no letter.
//
// The plain rule, without -i, is not a Fold: only a..z and A..Z, as
// base/bytes.hpp says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_rules.hpp"

namespace base {

class Fold {
 public:
  static const Fold& of(Encoding encoding);

  Encoding encoding() const { return encoding_; }
  // `from` folded into `to` (same length), reusing the capacity of `to`.
  void fold_into(std::string_view from, std::string& to) const;
  std::string folded(std::string_view text) const;

  // Whether the character that ends just before `end` (a byte offset of
  // `text`), or the one that begins at `at`, is a letter; and whether the
  // one at `at` is a small letter (one the upper-case check refuses).
  bool letter_before(std::string_view text, std::size_t end) const;
  bool letter_at(std::string_view text, std::size_t at) const;
  bool small_at(std::string_view text, std::size_t at) const;

  // The code page's fold of one byte (single-byte encodings; for UTF-8 the
  // fold of a..z) and of one code point (UTF-8).
  unsigned char fold_byte(unsigned char b) const { return byte_fold_[b]; }
  char32_t fold_code_point(char32_t cp) const;

 private:
  enum Kind : std::uint8_t { none = 0, letter = 1, small = 3 };
  explicit Fold(Encoding encoding);
  // The kind of the character that begins at `at` of `text`.
  Kind kind_at(std::string_view text, std::size_t at) const;

  Encoding encoding_;
  std::array<unsigned char, 256> byte_fold_{};
  std::array<Kind, 256> byte_kind_{};
  // UTF-8: the two-byte code points U+0080..U+07FF, folded and classed.
  std::array<char16_t, 0x800> wide_fold_{};
  std::array<Kind, 0x800> wide_kind_{};
};

// True when the occurrence of a name of `length` bytes at `offset` of the
// text as read stands as a whole word under `rule` and passes the
// upper-case check.
inline bool accepted_folded(const Fold& rule, std::string_view as_read, std::size_t offset, std::size_t length,
                            bool case_check) {
  if (offset > 0 && rule.letter_before(as_read, offset)) return false;
  if (offset + length < as_read.size() && rule.letter_at(as_read, offset + length)) return false;
  return !(case_check && rule.small_at(as_read, offset));
}

}  // namespace base
