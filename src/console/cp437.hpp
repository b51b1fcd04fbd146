// Code page 437: every byte as its Unicode glyph, the control range 1..31 and
// 127 included (as the PC's text screen shows them).
#pragma once

#include <string>

namespace console {

char32_t cp437_glyph(unsigned char byte);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace console
