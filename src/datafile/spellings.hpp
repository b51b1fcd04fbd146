// The spellings that one name of the list is searched by. Without --variants
// and --translit a name is its one spelling. With --variants a name that
// holds '|' is a group, one person written several ways ("Smith|Smyth"):
// its spellings are the parts between the bars, each without the blanks at
// its ends, empty parts dropped, and the first is the name it is reported
// under. With --translit each spelling with an accented letter of the table
// below also stands for its plain spellings: every combination of each such
// letter as written and as each of its plain forms, the spelling as written
// first, at most `max_plain_spellings` of them (past that, the spelling as
// written, the one with every letter's first plain form and the one with
// every letter's last). Pure functions of bytes; the loader applies them to
// the names as read (after --names-utf8), before they are upper-cased.
//
// The table, one for every encoding: the letters below that the encoding
// holds (code page 437 and Latin-1 by their bytes from 128 up, UTF-8 by its
// characters), each to its plain forms in order; the capitals of each take
// the same forms in capitals.
//   ä ae a   ö oe o   ü ue u   ø oe o   å aa a   æ ae   œ oe   ß ss   þ th
//   à á â ã ą a   è é ê ë ę ě e   ì í î ï i   ò ó ô õ o   ù ú û ů u   ý ÿ y
//   ç ć č c   ñ ń n   ł l   ś š s   ź ż ž z   ř r   ð đ d
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.hpp"

namespace datafile {

inline constexpr std::size_t max_plain_spellings = 64;

// The spellings of a group, in order, each once; none when every part is empty.
std::vector<std::string> group_spellings(std::string_view name);

// The plain forms of `letter` in the table's order (capitals for a capital),
// or none when the table has no such letter.
std::vector<std::string_view> plain_forms(char32_t letter);

// `spelling` (a text of `encoding`) and its plain spellings, each once, the
// spelling as written first.
std::vector<std::string> plain_spellings(std::string_view spelling, base::Encoding encoding);

}  // namespace datafile
