// How the bytes of the captures and the data file are taken: what ends a
// line, which encoding they are written in, and how names are compared. The
// defaults are the bytes as they are: only CR ends a line, code page 437, and
// only a..z are folded to A..Z.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class Encoding { cp437, utf8, latin1 };

// What a capture is: a text file framed by a section of the data file, or a
// message base whose messages are rendered as text in one layout and framed
// by the built-in section (input/bases.hpp). `automatic` decides by the bytes.
enum class BaseFormat { text, qwk, pkt, automatic, msg, jam };

// "cp437", "utf-8" (or "utf8") and "latin1" (or "latin-1", "iso-8859-1"),
// whatever their case; nothing for any other text.
std::optional<Encoding> encoding_named(std::string_view text);
// The name --encoding takes for it: "cp437", "utf-8" or "latin1".
std::string_view encoding_name(Encoding encoding);

// A name of the run's list given on the command line (-e) or read from a
// names file (-f), in place of the data file's names.
struct GivenName {
  std::string text;        // as typed or read, in the run's encoding (UTF-8 with --names-utf8)
  std::string source;      // "-e", or the names file as named ("-": standard input)
  std::uint64_t line = 0;  // the names file's line, or the rank of the -e, from 1
};

struct TextRules {
  bool lf_ends_lines = false;           // an LF alone also ends a line
  Encoding encoding = Encoding::cp437;  // what the captures and the data file are written in
  bool names_utf8 = false;              // the data file's names are UTF-8 whatever the captures are
  bool fold_case = false;               // every letter of the encoding found whatever its case
  bool utf8_reports = false;            // report files converted to UTF-8
  // The run's name list from -e and -f, in their order; none: the data file's.
  std::shared_ptr<const std::vector<GivenName>> given_names{};
  bool variants = false;  // a name holding '|' is a group of spellings, reported under the first
  bool translit = false;  // a name with accented letters also finds its plain spellings
  BaseFormat base_format = BaseFormat::text;  // --format
  bool kludges = false;  // a base's kludge, SEEN-BY and PATH lines stay in its text (--kludges)
};

}  // namespace base
