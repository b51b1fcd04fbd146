#include "input/base_layout.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace input::layout {
namespace {

// Only a line that begins with byte 1, 'S' or 'A' can be left out.
bool may_leave_out(std::string_view line) {
  if (line.empty()) return false;
  const auto b = static_cast<unsigned char>(line[0]);
  return b == kludge_mark || b == 'S' || b == 'A';
}

bool is_kludge(std::string_view line) {
  return (!line.empty() && static_cast<unsigned char>(line[0]) == kludge_mark) || line.starts_with("SEEN-BY:");
}

// One body line, rendered with its CR LF: the bytes that the line rules act
// on left out (`dirty`: the line holds some), a leading end-line byte shown
// as a blank, a kludge left out unless kept.
void add_line(std::string_view line, bool dirty, bool kludges, bool area_line, std::string& out) {
  if (!kludges && may_leave_out(line) && (is_kludge(line) || (area_line && line.starts_with("AREA:")))) return;
  const std::size_t start = out.size();
  if (dirty) {
    for (const char c : line) {
      if (c != '\n' && c != '\0' && c != '\x1a') out.push_back(c);
    }
    out.append("\r\n");
  } else {
    out.append(line.size() + 2, '\n');
    char* to = out.data() + start;
    std::memcpy(to, line.data(), line.size());
    to[line.size()] = '\r';
  }
  if (out.size() > start + 2 && static_cast<unsigned char>(out[start]) == end_mark) out[start] = ' ';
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

// The place of the first byte at or after `from` that `special` holds (a
// line end or a byte left out: the line end given, CR, LF, NUL, Ctrl-Z),
// else the body's size; sixteen bytes at a time where SSE2 is.
template <typename Special>
std::size_t next_special(std::string_view body, std::size_t from, unsigned char line_end, const Special& special) {
  const char* p = body.data();
  const std::size_t size = body.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i v_end = _mm_set1_epi8(static_cast<char>(line_end));
  const __m128i v_cr = _mm_set1_epi8('\r');
  const __m128i v_lf = _mm_set1_epi8('\n');
  const __m128i v_eof = _mm_set1_epi8('\x1a');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, v_end), _mm_cmpeq_epi8(x, v_cr)),
                                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, v_lf), _mm_cmpeq_epi8(x, v_eof)),
                                                  _mm_cmpeq_epi8(x, zero)));
    const int bits = _mm_movemask_epi8(hit);
    if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
  }
#else
  (void)line_end;
#endif
  while (i < size && !special(i)) ++i;
  return i;
}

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
  const auto at_special = [&](std::size_t i) { return kind[static_cast<unsigned char>(body[i])] != 0; };
  std::size_t start = 0;
  bool dirty = false;
  bool first = true;
  for (std::size_t i = next_special(body, 0, line_end, at_special); i < body.size();
       i = next_special(body, i + 1, line_end, at_special)) {
    if (kind[static_cast<unsigned char>(body[i])] == 2) {
      dirty = true;
      continue;
    }
    add_line(body.substr(start, i - start), dirty, kludges, area_line && first, out);
    start = i + 1;
    dirty = false;
    first = false;
  }
  // With no byte left out, the last line holds only bytes of its own.
  const std::string_view last = body.substr(start);
  const bool holds_any =
      dirty ? std::any_of(last.begin(), last.end(), [&kind](char c) { return kind[static_cast<unsigned char>(c)] == 0; })
            : !last.empty();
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
