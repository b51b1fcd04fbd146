#include "fields/field_config.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <toml++/toml.h>

namespace fields {
namespace {

std::uint64_t line_of(const toml::node& node) { return node.source().begin.line; }

std::string where(const std::string& file, std::uint64_t line, std::string_view key) {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  if (!key.empty()) text += ": " + std::string(key);
  return text;
}

// The extension as the data file's names take it: capitals, no blank.
bool good_extension(std::string_view extension) {
  if (extension.empty()) return false;
  for (const char c : extension) {
    if (c == ' ' || c == '.' || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) < ' ') return false;
  }
  return true;
}

std::optional<Field> field_named(std::string_view key) {
  for (const Field field : every_field) {
    if (field_key(field) == key) return field;
  }
  return std::nullopt;
}

class KindReader {
 public:
  KindReader(const std::string& file, std::string name, const toml::table& table)
      : file_(file), table_(table) {
    kind_.name = std::move(name);
  }

  KindFields read() {
    bool has_extensions = false;
    bool has_layout = false;
    for (const auto& [key_node, node] : table_) {
      const std::string_view key = key_node.str();
      const std::uint64_t line = line_of(node);
      if (key == "extensions") {
        read_extensions(node, line);
        has_extensions = true;
      } else if (const auto field = field_named(key)) {
        const std::string marker = text(node, line, key);
        if (marker.empty()) fail(line, key, "a marker is never empty");
        kind_.markers[static_cast<std::size_t>(*field)] = marker;
      } else if (key == "date_layout") {
        const auto layout = parse_layout(text(node, line, key));
        if (!layout) fail(line, key, "a layout holds YYYY or YY, MM and DD once each");
        kind_.date_layout = *layout;
        has_layout = true;
      } else if (key == "year_pivot") {
        kind_.year_pivot = number(node, line, key, 0, 100);
      } else if (key == "header_lines") {
        kind_.header_lines = number(node, line, key, 1, 240);
      } else if (key == "identity") {
        read_identity(node, line);
      } else {
        fail(line, key, "unknown key");
      }
    }
    const std::uint64_t table_line = line_of(table_);
    if (!has_extensions) fail(table_line, kind_.name, "the table has no extensions");
    if (kind_.reads(Field::date) && !has_layout) fail(table_line, kind_.name, "date needs a date_layout");
    return kind_;
  }

 private:
  [[noreturn]] void fail(std::uint64_t line, std::string_view key, const std::string& what) const {
    throw ConfigError(file_, line, std::string(kind_.name) + "." + std::string(key), what);
  }
  std::string text(const toml::node& node, std::uint64_t line, std::string_view key) const {
    const auto* value = node.as_string();
    if (value == nullptr) fail(line, key, "a text in quotes is needed");
    return value->get();
  }
  int number(const toml::node& node, std::uint64_t line, std::string_view key, int low, int high) const {
    const auto* value = node.as_integer();
    if (value == nullptr || value->get() < low || value->get() > high) {
      fail(line, key, "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " is needed");
    }
    return static_cast<int>(value->get());
  }
  void read_extensions(const toml::node& node, std::uint64_t line) {
    const auto* list = node.as_array();
    if (list == nullptr || list->empty()) fail(line, "extensions", "a list of extensions is needed");
    for (const toml::node& item : *list) {
      const std::string extension = text(item, line_of(item), "extensions");
      if (!good_extension(extension)) {
        fail(line_of(item), "extensions", "'" + extension + "' is no extension in capitals");
      }
      kind_.extensions.push_back(extension);
    }
  }
  void read_identity(const toml::node& node, std::uint64_t line) {
    const auto* list = node.as_array();
    if (list == nullptr || list->empty()) fail(line, "identity", "a list of parts is needed");
    kind_.identity.clear();
    for (const toml::node& item : *list) {
      const std::string part = text(item, line_of(item), "identity");
      if (part == "text") {
        kind_.identity.push_back(IdentityPart{.text = true});
      } else if (const auto field = field_named(part)) {
        kind_.identity.push_back(IdentityPart{.text = false, .field = *field});
      } else {
        fail(line_of(item), "identity", "'" + part + "' is neither \"text\" nor a field");
      }
    }
  }

  const std::string& file_;
  const toml::table& table_;
  KindFields kind_;
};

}  // namespace

std::string_view field_key(Field field) {
  switch (field) {
    case Field::from: return "from";
    case Field::to: return "to";
    case Field::date: return "date";
    case Field::area: return "area";
    case Field::number: return "number";
    case Field::reply_to: return "reply_to";
    case Field::msgid: return "msgid";
  }
  return {};
}

ConfigError::ConfigError(const std::string& file, std::uint64_t line, std::string_view key, const std::string& what)
    : std::runtime_error(where(file, line, key) + ": " + what) {}

const KindFields* FieldConfig::for_extension(std::string_view extension) const {
  for (const KindFields& kind : kinds) {
    for (const std::string& e : kind.extensions) {
      if (e == extension) return &kind;
    }
  }
  return nullptr;
}

FieldConfig parse_field_config(std::string_view text, const std::string& file) {
  toml::table root;
  try {
    root = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    throw ConfigError(file, error.source().begin.line, "", std::string(error.description()));
  }
  FieldConfig config;
  config.file = file;
  // The tables in the order the file gives them.
  std::vector<std::pair<std::uint64_t, std::string>> order;
  for (const auto& [key, node] : root) {
    if (!node.is_table()) throw ConfigError(file, line_of(node), key.str(), "a table per kind of file is needed");
    order.emplace_back(line_of(node), std::string(key.str()));
  }
  std::sort(order.begin(), order.end());
  for (const auto& [line, name] : order) {
    KindFields kind = KindReader(file, name, *root[name].as_table()).read();
    for (const std::string& extension : kind.extensions) {
      if (config.for_extension(extension) != nullptr) {
        throw ConfigError(file, line, name + ".extensions", "'" + extension + "' stands in an earlier table too");
      }
    }
    config.kinds.push_back(std::move(kind));
  }
  return config;
}

FieldConfig read_field_config(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(file, 0, "", "cannot be read");
  std::string text;
  text.resize(max_config_bytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw ConfigError(file, 0, "", "cannot be read");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > max_config_bytes) throw ConfigError(file, 0, "", "is larger than 1 MB");
  return parse_field_config(text, file);
}

}  // namespace fields
