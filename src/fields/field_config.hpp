// The field entries: how the header fields of a kind of file are read. A
// TOML file holds one table per kind of file, named as its writer likes:
//
//   [bbs]
//   extensions = ["CAP", "MSG"]   # the extensions it is for, in capitals
//   from = "From:"                # each field by its marker
//   to = "To:"
//   date = "Date:"
//   date_layout = "MM-DD-YY"      # dates.hpp; needed with `date`
//   year_pivot = 70               # YY below it is 20YY, else 19YY
//   area = "Conf:"
//   number = "Msg #"
//   reply_to = "Refer#:"
//   msgid = "MSGID:"              # the message's own id
//   header_lines = 10             # the lines of a message fields are read from
//   identity = ["text"]           # what makes a message's identity
//
// Every key but `extensions` may be left out. An extension stands in one
// table at most. The identity is a list of parts in order: a field's name
// (its value), or "text" (the message's lines from the subject line on);
// by default ["text"]. Whatever is wrong with the file is a ConfigError that
// names the file, the line and the key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fields/dates.hpp"

namespace fields {

enum class Field { from, to, date, area, number, reply_to, msgid };
inline constexpr std::size_t field_count = 7;
inline constexpr std::array<Field, field_count> every_field{Field::from,   Field::to,       Field::date, Field::area,
                                                           Field::number, Field::reply_to, Field::msgid};
// The field's key in the file and in JSON: "from", ..., "reply_to", "msgid".
std::string_view field_key(Field field);

// One part of a message's identity: a field's value, or the text.
struct IdentityPart {
  bool text = false;
  Field field = Field::from;  // when not the text
  bool operator==(const IdentityPart&) const = default;
};

struct KindFields {
  std::string name;                     // the table's
  std::vector<std::string> extensions;  // in capitals
  std::array<std::string, field_count> markers{};  // by Field; empty: not read
  DateLayout date_layout;
  int year_pivot = default_pivot;
  int header_lines = 10;
  std::vector<IdentityPart> identity{IdentityPart{.text = true}};
  // Set by the built-in kinds of the message bases alone (base_kinds.hpp):
  // a marker counts only at its line's start, and the header ends at its
  // first empty line.
  bool layout_header = false;
  // Set by the same: a message that holds this field has its value alone
  // for its identity (the key and the value), so that two messages of one
  // value are one; a message without it keeps the identity of `identity`.
  std::optional<Field> identity_field;

  const std::string& marker(Field field) const { return markers[static_cast<std::size_t>(field)]; }
  bool reads(Field field) const { return !marker(field).empty(); }
};

class ConfigError : public std::runtime_error {
 public:
  ConfigError(const std::string& file, std::uint64_t line, std::string_view key, const std::string& what);
};

struct FieldConfig {
  std::string file;  // as named
  std::vector<KindFields> kinds;

  // The kind whose extensions hold `extension` (in capitals), or null.
  const KindFields* for_extension(std::string_view extension) const;
};

inline constexpr std::size_t max_config_bytes = std::size_t{1} << 20;

// The entries of `text`, as the file `file` holds them; throws ConfigError.
FieldConfig parse_field_config(std::string_view text, const std::string& file);
// The same from the file itself: one that cannot be read, or is larger
// than max_config_bytes, is a ConfigError of line 0.
FieldConfig read_field_config(const std::string& file);

}  // namespace fields
