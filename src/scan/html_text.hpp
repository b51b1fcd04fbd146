// Text of a capture as HTML: every byte becomes a character of UTF-8 that a
// browser shows as text and never reads as markup. The invariant: what this
// writes holds no '&', '<', '>', '"' or '\'' but as the start of the entity
// that it wrote itself, no control character but TAB, no NUL and no byte
// that is no UTF-8; so a message, a name, a field or a file name may stand
// anywhere between tags and inside a quoted attribute.
//
// - Code page 437: each byte by the glyph the screen shows for it (the
//   box-drawing characters kept); NUL, LF, FF and CR, which the code page
//   leaves as controls, and DEL as the control pictures U+2400 and up.
// - Latin-1: each byte by its code point; the controls 0..31 (not TAB) and
//   DEL as control pictures, 128..159 as U+FFFD.
// - UTF-8: each well-formed character as it is, a control as above; each
//   byte that begins no well-formed character as one U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "base/text_rules.hpp"

namespace scan {

// The HTML text of `bytes` (of `encoding`) onto the end of `out`.
void append_html_text(std::string& out, std::string_view bytes, base::Encoding encoding);
// The same, byte by byte (character by character for UTF-8), without the
// copy of plain runs that append_html_text makes first: the rule itself.
void append_encoded(std::string& out, std::string_view bytes, base::Encoding encoding);

// `name` (a file's name on disk) as the path of a relative link: every
// byte but A..Z, a..z, 0..9, '.', '-' and '_' written %XX, so that no name
// can be read as a scheme, a folder or a query.
std::string link_path(std::string_view name);

}  // namespace scan
