#include "input/fido_header.hpp"

namespace input::layout {
namespace {

// The number of up to five digits at `at`, moving `at` past them.
std::optional<std::uint16_t> number_at(std::string_view text, std::size_t& at) {
  std::uint32_t n = 0;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    n = n * 10 + static_cast<std::uint32_t>(text[at] - '0');
    ++at;
    if (++digits > 5 || n > 0xffff) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

bool line_end(char c) { return c == '\r' || c == '\n' || static_cast<unsigned char>(c) == soft_cr; }

// A kludge's value: what follows its name, less the blanks around it.
std::string_view value_after(std::string_view line, std::size_t name) {
  std::string_view value = line.substr(name);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return value;
}

struct Kludges {
  std::optional<std::string_view> msgid, reply;
  std::optional<FidoAddress> intl_dest, intl_orig;
  std::optional<std::uint16_t> fmpt, topt;
};

void read_kludge(std::string_view line, Kludges& k) {
  // `line` begins after byte 1.
  if (line.starts_with("MSGID:")) {
    if (!k.msgid) k.msgid = value_after(line, 6);
  } else if (line.starts_with("REPLY:")) {
    if (!k.reply) k.reply = value_after(line, 6);
  } else if (line.starts_with("INTL ")) {
    const std::string_view value = value_after(line, 5);
    const std::size_t blank = value.find(' ');
    const auto dest = parse_address(value);
    const auto orig = blank == std::string_view::npos ? std::nullopt : parse_address(value_after(value, blank));
    if (dest && orig && dest->zone != 0 && orig->zone != 0) {
      k.intl_dest = dest;
      k.intl_orig = orig;
    }
  } else if (line.starts_with("FMPT") || line.starts_with("TOPT")) {
    const std::string_view value = value_after(line, 4);
    std::size_t at = 0;
    const auto point = number_at(value, at);
    if (point && at == value.size()) (line[0] == 'F' ? k.fmpt : k.topt) = point;
  }
}

Kludges kludges_of(std::string_view body) {
  Kludges k;
  for (std::size_t at = body.find('\x01'); at != std::string_view::npos; at = body.find('\x01', at + 1)) {
    if (at > 0 && !line_end(body[at - 1])) continue;
    std::size_t end = at + 1;
    while (end < body.size() && !line_end(body[end])) ++end;
    read_kludge(body.substr(at + 1, end - at - 1), k);
  }
  return k;
}

}  // namespace

std::string address_text(const FidoAddress& a) {
  std::string text;
  if (a.zone != 0) text = std::to_string(a.zone) + ":";
  text += std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

std::optional<FidoAddress> parse_address(std::string_view text) {
  FidoAddress a;
  std::size_t at = 0;
  auto first = number_at(text, at);
  if (!first) return std::nullopt;
  if (at < text.size() && text[at] == ':') {
    a.zone = *first;
    ++at;
    first = number_at(text, at);
    if (!first) return std::nullopt;
  }
  if (at >= text.size() || text[at] != '/') return std::nullopt;
  ++at;
  const auto node = number_at(text, at);
  if (!node) return std::nullopt;
  a.net = *first;
  a.node = *node;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const auto point = number_at(text, at);
    if (!point) return std::nullopt;
    a.point = *point;
  }
  return a;
}

PacketAddresses packet_addresses(std::string_view h) {
  PacketAddresses p;
  if (h.size() < pkt_header) return p;
  p.orig = {word_at(h, 34), word_at(h, 20), word_at(h, 0), 0};
  p.dest = {word_at(h, 36), word_at(h, 22), word_at(h, 2), 0};
  const std::uint16_t capability = word_at(h, 44);
  const std::uint16_t copy = word_at(h, 40);
  const bool two_plus = (capability & 1U) != 0 && copy == static_cast<std::uint16_t>((capability >> 8) | (capability << 8));
  if (two_plus) {
    if (word_at(h, 46) != 0) p.orig.zone = word_at(h, 46);
    if (word_at(h, 48) != 0) p.dest.zone = word_at(h, 48);
    p.orig.point = word_at(h, 50);
    p.dest.point = word_at(h, 52);
    if (p.orig.net == 0xffff && p.orig.point != 0) p.orig.net = word_at(h, 38);
  }
  return p;
}

void fido_header(std::string_view message_header, std::string_view body, const PacketAddresses& packet, Header& h) {
  const Kludges k = kludges_of(body);
  FidoAddress orig{packet.orig.zone, word_at(message_header, 6), word_at(message_header, 2), 0};
  FidoAddress dest{packet.dest.zone, word_at(message_header, 8), word_at(message_header, 4), 0};
  if (orig.net == packet.orig.net && orig.node == packet.orig.node) orig.point = packet.orig.point;
  if (dest.net == packet.dest.net && dest.node == packet.dest.node) dest.point = packet.dest.point;
  if (k.intl_orig) {
    orig = {k.intl_orig->zone, k.intl_orig->net, k.intl_orig->node, 0};
    dest = {k.intl_dest->zone, k.intl_dest->net, k.intl_dest->node, 0};
  }
  if (k.fmpt) orig.point = *k.fmpt;
  if (k.topt) dest.point = *k.topt;
  h.orig = address_text(orig);
  h.dest = address_text(dest);
  if (k.msgid) h.msgid = field_text(*k.msgid);
  if (k.reply) h.reply = field_text(*k.reply);
}

}  // namespace input::layout
