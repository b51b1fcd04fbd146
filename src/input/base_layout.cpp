#include "input/base_layout.hpp"

#include <algorithm>
#include <array>

namespace input::layout {
namespace {

bool is_kludge(std::string_view line) {
  return (!line.empty() && static_cast<unsigned char>(line[0]) == kludge_mark) || line.starts_with("SEEN-BY:");
}

// One body line, rendered with its CR LF: the bytes that the line rules act
// on left out (`dirty`: the line holds some), a leading end-line byte shown
// as a blank, a kludge left out unless kept.
void add_line(std::string_view line, bool dirty, bool kludges, bool area_line, std::string& out) {
  if (!kludges && (is_kludge(line) || (area_line && line.starts_with("AREA:")))) return;
  const std::size_t start = out.size();
  if (dirty) {
    for (const char c : line) {
      if (c != '\n' && c != '\0' && c != '\x1a') out.push_back(c);
    }
  } else {
    out.append(line);
  }
  if (out.size() > start && static_cast<unsigned char>(out[start]) == end_mark) out[start] = ' ';
  out.append("\r\n");
}

// What a body byte is to the renderer: 0 a byte of its line, 1 a line end,
// 2 a byte left out.
struct ByteKinds {
  std::array<std::uint8_t, 256> kind{};
  explicit ByteKinds(unsigned char line_end) {
    kind[line_end] = 1;
    kind['\r'] = 1;
    kind['\n'] = 2;
    kind[0] = 2;
    kind[26] = 2;
  }
};

}  // namespace

std::string field_text(std::string_view bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  std::string text(bytes.substr(0, end));
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r' || b == '\n' || b == 0 || b == 26 || b == qwk_line_end) c = ' ';
  }
  return text;
}

void render(const Header& h, std::string_view body, unsigned char line_end, bool kludges, bool area_line,
            std::string& out) {
  const std::pair<std::string_view, const std::string*> lines[] = {
      {label_from, &h.from}, {label_to, &h.to},     {label_subject, &h.subject}, {label_date, &h.date},
      {label_area, &h.area}, {label_number, &h.number}, {label_orig, &h.orig},    {label_dest, &h.dest},
      {label_msgid, &h.msgid}, {label_reply, &h.reply}};
  constexpr std::size_t always_shown = 6;
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const auto& [label, value] = lines[i];
    if (i >= always_shown && value->empty()) continue;
    out.append(label);
    out.append(*value);
    out.append("\r\n");
  }
  out.append("\r\n");
  // The body: a line at each line end; a last line without one counts when
  // it holds anything. Only the first line may be the AREA line.
  static const ByteKinds qwk_kinds(qwk_line_end);
  static const ByteKinds fido_kinds(soft_cr);
  const std::array<std::uint8_t, 256>& kind = (line_end == qwk_line_end ? qwk_kinds : fido_kinds).kind;
  std::size_t start = 0;
  bool dirty = false;
  bool first = true;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const std::uint8_t k = kind[static_cast<unsigned char>(body[i])];
    if (k == 0) continue;
    if (k == 2) {
      dirty = true;
      continue;
    }
    add_line(body.substr(start, i - start), dirty, kludges, area_line && first, out);
    start = i + 1;
    dirty = false;
    first = false;
  }
  const std::string_view last = body.substr(start);
  const bool holds_any = std::any_of(last.begin(), last.end(), [&kind](char c) { return kind[static_cast<unsigned char>(c)] == 0; });
  if (holds_any) add_line(last, dirty, kludges, area_line && first, out);
  out.append(base_end_line);
  out.append("\r\n");
}

std::uint16_t word_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::optional<std::uint64_t> ascii_number(std::string_view field) {
  std::size_t begin = 0;
  std::size_t end = field.size();
  while (begin < end && (field[begin] == ' ' || field[begin] == '\0')) ++begin;
  while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  if (begin == end || end - begin > 9) return std::nullopt;
  std::uint64_t n = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(field[i] - '0');
  }
  return n;
}

bool is_padding(std::string_view bytes) {
  return bytes.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

bool digits_at(std::string_view s, std::string_view shape) {
  // `shape` holds '9' for a digit and any other byte as itself.
  if (s.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (shape[i] == '9' ? !digit : s[i] != shape[i]) return false;
  }
  return true;
}

std::optional<std::string_view> nul_ended(std::string_view bytes, std::size_t& at, std::size_t limit) {
  const std::size_t room = std::min(limit, bytes.size() - at);
  const std::size_t nul = bytes.substr(at, room).find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  const std::string_view text = bytes.substr(at, nul);
  at += nul + 1;
  return text;
}

std::string damage_at(std::uint64_t message, std::string_view what) {
  return "Damaged base at message " + std::to_string(message) + ": " + std::string(what);
}

}  // namespace input::layout
