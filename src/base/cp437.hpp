// Code page 437: every byte as its Unicode glyph, the control range 1..31 and
// 127 included (as the PC's text screen shows them), and texts of code page
// 437 as UTF-8. These are facts about bytes: the screen, the summaries and
// the check's reports all take them from here.
#pragma once

#include <string>
#include <string_view>

namespace base {

char32_t cp437_glyph(unsigned char byte);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// Bytes of code page 437 as UTF-8: 0..127 stay, 128..255 become their letters
// and signs.
std::string cp437_to_utf8(std::string_view bytes);
// A file name or another text of the system's: as it is when it is UTF-8,
// else decoded from code page 437.
std::string as_utf8(std::string_view bytes);

}  // namespace base
