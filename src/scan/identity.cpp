#include "scan/identity.hpp"

#include <xxhash.h>

namespace scan {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view without_end_blanks(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && is_blank(line[end - 1])) --end;
  return line.substr(0, end);
}

}  // namespace

void identity_lines(const MessageView& message, const IdentityRule& rule, std::vector<std::string_view>& lines) {
  lines.clear();
  const long long first = rule.first_line > 0 ? rule.first_line : message.subject_position;
  // Line n, the end line, is a marker as the start line is: never part of
  // the identity.
  const long long last = static_cast<long long>(message.n) - 1;
  if (first < 1) return;
  for (long long i = first; i <= last; ++i) lines.push_back(without_end_blanks(message.line(static_cast<int>(i))));
}

std::optional<Identity> hash_identity(const std::vector<std::string_view>& lines, std::string& bytes) {
  bytes.clear();
  bool any = false;
  for (const std::string_view line : lines) {
    const auto size = static_cast<std::uint32_t>(line.size());
    const char length[4] = {static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                            static_cast<char>((size >> 16) & 0xFF), static_cast<char>(size >> 24)};
    bytes.append(length, sizeof length);
    bytes.append(line);
    any = any || !line.empty();
  }
  if (!any) return std::nullopt;
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  if (hash.low64 == 0 && hash.high64 == 0) return Identity{1, 0};
  return Identity{hash.low64, hash.high64};
}

std::optional<Identity> identity_of(const MessageView& message, const IdentityRule& rule, IdentityRoom& room) {
  identity_lines(message, rule, room.lines);
  return hash_identity(room.lines, room.bytes);
}

}  // namespace scan
