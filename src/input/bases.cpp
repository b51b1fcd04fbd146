#include "input/bases.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/failure.hpp"

namespace input {
namespace {

constexpr unsigned char kludge_mark = 1;
constexpr unsigned char end_mark = 31;    // what only an end line begins with
constexpr unsigned char qwk_line_end = 227;
constexpr unsigned char qwk_killed = 226;
constexpr unsigned char soft_cr = 141;
constexpr std::size_t qwk_block = 128;
constexpr std::size_t pkt_header = 58;
constexpr std::size_t pkt_message_header = 14 + 20;

// A header field as a line's text: the bytes that would end or hide a line
// (CR, LF, NUL, Ctrl-Z, byte 227) shown as blanks, trailing blanks and NULs
// left out.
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

bool is_kludge(std::string_view line) {
  return (!line.empty() && static_cast<unsigned char>(line[0]) == kludge_mark) || line.starts_with("SEEN-BY:");
}

struct Header {
  std::string from, to, subject, date, area, number;
};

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

// A message in the layout: the header lines, an empty line, the body cut at
// its line ends (`line_end` and CR), the end line.
void render(const Header& h, std::string_view body, unsigned char line_end, bool kludges, bool area_line,
            std::string& out) {
  const std::pair<std::string_view, const std::string*> lines[] = {
      {"From: ", &h.from}, {"To: ", &h.to},     {"Subject: ", &h.subject},
      {"Date: ", &h.date}, {"Area: ", &h.area}, {"Number: ", &h.number}};
  for (const auto& [label, value] : lines) {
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

// An ASCII number with blanks (or NULs) around it; none for anything else.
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

// A NUL-ended string of at most `limit` bytes with its NUL, at `at`; moves
// `at` past it. None when no NUL comes within the limit or the bytes.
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

// A read source over the rendered text; a damaged base's fails at its end.
class RenderedSource final : public ByteSource {
 public:
  RenderedSource(BaseText text, base::FileIdentity identity, std::string name)
      : bytes_(std::move(text.text)), damage_(std::move(text.damage)), identity_(identity), name_(std::move(name)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (n == 0 && size > 0 && !damage_.empty()) throw base::Failure(damage_, "reading " + name_);
    return n;
  }
  void seek_to_start() override { at_ = 0; }
  std::uint64_t size() const override { return bytes_.size(); }
  base::FileIdentity identity() const override { return identity_; }
  // The threads read only a base that is whole: a damaged one fails where
  // the one reader meets its end.
  bool reads_at() const override { return damage_.empty(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset >= bytes_.size()) return 0;
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(size, bytes_.size() - from);
    std::memcpy(buffer, bytes_.data() + from, n);
    return n;
  }

 private:
  std::string bytes_;
  std::string damage_;
  base::FileIdentity identity_;
  std::string name_;
  std::size_t at_ = 0;
};

}  // namespace

std::string_view base_format_name(base::BaseFormat format) {
  switch (format) {
    case base::BaseFormat::qwk: return "QWK";
    case base::BaseFormat::pkt: return "PKT";
    case base::BaseFormat::automatic: return "AUTO";
    case base::BaseFormat::text: break;
  }
  return "TEXT";
}

BaseText read_qwk(std::string_view bytes, bool kludges) {
  BaseText out;
  out.text.reserve(bytes.size() + bytes.size() / 8);
  if (bytes.size() < qwk_block) {
    out.damage = damage_at(1, "no packet header block");
    return out;
  }
  std::size_t at = qwk_block;  // block 0 is the packet's own header
  std::uint64_t place = 0;
  while (at < bytes.size()) {
    ++place;
    const std::size_t left = bytes.size() - at;
    if (left < qwk_block) {
      if (!is_padding(bytes.substr(at))) out.damage = damage_at(place, "header block cut short");
      break;
    }
    const std::string_view header = bytes.substr(at, qwk_block);
    if (is_padding(header)) {  // blocks of blanks or NULs at the end
      --place;
      at += qwk_block;
      continue;
    }
    const std::optional<std::uint64_t> blocks = ascii_number(header.substr(116, 6));
    if (!blocks || *blocks == 0) {
      out.damage = damage_at(place, "no block count in its header");
      break;
    }
    if (*blocks > left / qwk_block) {
      out.damage = damage_at(place, "its blocks run past the end");
      break;
    }
    const std::size_t length = static_cast<std::size_t>(*blocks) * qwk_block;
    if (static_cast<unsigned char>(header[122]) != qwk_killed) {
      Header h;
      h.number = field_text(header.substr(1, 7));
      h.number.erase(0, h.number.find_first_not_of(' '));
      h.date = field_text(header.substr(8, 8)) + " " + field_text(header.substr(16, 5));
      h.to = field_text(header.substr(21, 25));
      h.from = field_text(header.substr(46, 25));
      h.subject = field_text(header.substr(71, 25));
      h.area = std::to_string(word_at(header, 123));
      // The last block is padded with blanks or NULs behind the text.
      std::string_view body = bytes.substr(at + qwk_block, length - qwk_block);
      while (!body.empty() && (body.back() == ' ' || body.back() == '\0')) body.remove_suffix(1);
      render(h, body, qwk_line_end, kludges, false, out.text);
      ++out.messages;
    }
    at += length;
  }
  return out;
}

BaseText read_pkt(std::string_view bytes, bool kludges) {
  BaseText out;
  out.text.reserve(bytes.size() + bytes.size() / 8);
  if (bytes.size() < pkt_header) {
    out.damage = damage_at(1, "packet header cut short");
    return out;
  }
  if (word_at(bytes, 18) != 2) {
    out.damage = damage_at(1, "not a type 2 packet");
    return out;
  }
  std::size_t at = pkt_header;
  std::uint64_t place = 0;
  for (;;) {
    ++place;
    if (bytes.size() - at < 2) {
      out.damage = damage_at(place, "the packet has no end mark");
      break;
    }
    const std::uint16_t type = word_at(bytes, at);
    if (type == 0) break;  // the packet's end
    if (type != 2) {
      out.damage = damage_at(place, "not a type 2 message");
      break;
    }
    if (bytes.size() - at < pkt_message_header) {
      out.damage = damage_at(place, "header cut short");
      break;
    }
    Header h;
    h.date = field_text(bytes.substr(at + 14, 20));
    if (const std::size_t nul = h.date.find('\0'); nul != std::string::npos) h.date.resize(nul);
    std::size_t p = at + pkt_message_header;
    const auto to = nul_ended(bytes, p, 36);
    const auto from = to ? nul_ended(bytes, p, 36) : std::nullopt;
    const auto subject = from ? nul_ended(bytes, p, 72) : std::nullopt;
    if (!subject) {
      out.damage = damage_at(place, !to ? "its To name has no end" : !from ? "its From name has no end"
                                                                          : "its subject has no end");
      break;
    }
    const std::size_t nul = bytes.find('\0', p);
    if (nul == std::string_view::npos) {
      out.damage = damage_at(place, "its text has no end");
      break;
    }
    const std::string_view body = bytes.substr(p, nul - p);
    h.to = field_text(*to);
    h.from = field_text(*from);
    h.subject = field_text(*subject);
    h.number = std::to_string(place);
    if (body.starts_with("AREA:")) {
      const std::size_t end = body.find_first_of(std::string_view("\r\n\x8d", 3));
      h.area = field_text(body.substr(5, end == std::string_view::npos ? std::string_view::npos : end - 5));
    }
    render(h, body, soft_cr, kludges, true, out.text);
    ++out.messages;
    at = nul + 1;
  }
  return out;
}

base::BaseFormat detect_base(std::string_view bytes) {
  if (bytes.size() >= pkt_header + 2 && word_at(bytes, 18) == 2) {
    const std::uint16_t first = word_at(bytes, pkt_header);
    const std::uint16_t month = word_at(bytes, 6);
    if ((first == 2 || first == 0) && month < 12) return base::BaseFormat::pkt;
  }
  if (bytes.size() >= 2 * qwk_block) {
    const std::string_view header = bytes.substr(qwk_block, qwk_block);
    if (digits_at(header.substr(8), "99-99-99") && digits_at(header.substr(16), "99:99") &&
        ascii_number(header.substr(116, 6)).value_or(0) > 0) {
      return base::BaseFormat::qwk;
    }
  }
  return base::BaseFormat::text;
}

std::unique_ptr<ByteSource> open_base(std::unique_ptr<ByteSource> source, const base::TextRules& rules,
                                      const std::string& name, base::BaseFormat& resolved) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(source->size(), std::uint64_t{1} << 32)));
  std::array<char, 1 << 16> block{};
  for (;;) {
    const std::size_t got = source->read(block.data(), block.size());
    if (got == 0) break;
    bytes.append(block.data(), got);
  }
  resolved = rules.base_format == base::BaseFormat::automatic ? detect_base(bytes) : rules.base_format;
  BaseText text;
  switch (resolved) {
    case base::BaseFormat::qwk: text = read_qwk(bytes, rules.kludges); break;
    case base::BaseFormat::pkt: text = read_pkt(bytes, rules.kludges); break;
    case base::BaseFormat::text:
    case base::BaseFormat::automatic: text.text = std::move(bytes); break;
  }
  return std::make_unique<RenderedSource>(std::move(text), source->identity(), name);
}

}  // namespace input
