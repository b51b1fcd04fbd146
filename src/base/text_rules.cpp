/*
 * Turns encoding names into the enum and back; the spellings accepted are more than those
 * returned, so "ISO-8859-1" comes back as "latin1".
 */
#include "base/text_rules.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace base {

std::optional<Encoding> encoding_named(std::string_view text) {
  std::string lower(text);
  // The unsigned char matters: tolower is undefined for the negative values a plain char may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "cp437" || lower == "ibm437") return Encoding::cp437;
  if (lower == "utf-8" || lower == "utf8") return Encoding::utf8;
  if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1") return Encoding::latin1;
  return std::nullopt;
}

std::string_view encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8: return "utf-8";
    case Encoding::latin1: return "latin1";
    case Encoding::cp437: break;
  }
  return "cp437";
}

}  // namespace base
