// The check's report as text for a person, and as one JSON object (one line)
// for a script. Entries, names and lines are code page 437 and come out as
// UTF-8; in the text, entries stand in double quotes with control bytes
// escaped, so their blanks show ("--- ").
#pragma once

#include <string>
#include <string_view>

#include "run/check.hpp"

namespace run {

std::string check_text(const CheckReport& report);
// One line, ended by LF.
std::string check_json_line(const CheckReport& report);

// Code page 437 bytes as UTF-8; the bytes below 128 stay as they are.
std::string utf8_from_cp437(std::string_view bytes);
// A file name as UTF-8: as it is when it is valid UTF-8, else read as code page 437.
std::string utf8_file_name(std::string_view name);

}  // namespace run
