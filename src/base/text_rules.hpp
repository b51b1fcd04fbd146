// How the bytes of the captures and the data file are taken: what ends a
// line, which encoding they are written in, and how names are compared. The
// defaults are the bytes as they are: only CR ends a line, code page 437, and
// only a..z are folded to A..Z.
#pragma once

#include <optional>
#include <string_view>

namespace base {

enum class Encoding { cp437, utf8, latin1 };

// "cp437", "utf-8" (or "utf8") and "latin1" (or "latin-1", "iso-8859-1"),
// whatever their case; nothing for any other text.
std::optional<Encoding> encoding_named(std::string_view text);
// The name --encoding takes for it: "cp437", "utf-8" or "latin1".
std::string_view encoding_name(Encoding encoding);

struct TextRules {
  bool lf_ends_lines = false;           // an LF alone also ends a line
  Encoding encoding = Encoding::cp437;  // what the captures and the data file are written in
  bool names_utf8 = false;              // the data file's names are UTF-8 whatever the captures are
  bool fold_case = false;               // every letter of the encoding found whatever its case
  bool utf8_reports = false;            // report files converted to UTF-8
};

}  // namespace base
