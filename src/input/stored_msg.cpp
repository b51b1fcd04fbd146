#include "input/stored_msg.hpp"

#include "input/base_layout.hpp"
#include "input/fido_header.hpp"

namespace input {
namespace {

using namespace layout;

// A header string: its bytes up to its first NUL, or the whole field.
std::string_view field_string(std::string_view bytes, std::size_t at, std::size_t width) {
  const std::string_view field = bytes.substr(at, width);
  return field.substr(0, field.find('\0'));
}

// The value of the kludge `label` ("MSGID: ") among the text's lines.
std::string kludge_value(std::string_view text, std::string_view label) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\r', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.size() > label.size() && line[0] == kludge_mark && line.substr(1, label.size()) == label) {
      return field_text(line.substr(1 + label.size()));
    }
    at = end + 1;
  }
  return {};
}

bool is_month(std::string_view s) {
  static constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  for (std::size_t m = 0; m < months.size(); m += 3) {
    if (s.substr(0, 3) == months.substr(m, 3)) return true;
  }
  return false;
}

}  // namespace

void read_stored_msg(std::string_view bytes, std::uint64_t number, std::string_view name, bool kludges, BaseText& out,
                     std::vector<MsgLinks>* links) {
  if (bytes.size() < msg_header) {
    out.damage = damage_at(number, std::string(name) + ": header cut short");
    return;
  }
  Header h;
  h.from = field_text(field_string(bytes, 0, 36));
  h.to = field_text(field_string(bytes, 36, 36));
  h.subject = field_text(field_string(bytes, 72, 72));
  h.date = field_text(field_string(bytes, 144, 20));
  h.number = std::to_string(number);
  std::string_view text = bytes.substr(msg_header);
  text = text.substr(0, text.find('\0'));
  // The addresses, MSGID and REPLY as a packed message's: its nets and nodes
  // in a packed header's places, its zones and points as its systems'.
  std::string packed(14, '\0');
  for (const auto& [to, from] : {std::pair<std::size_t, std::size_t>{2, 168}, {4, 166}, {6, 172}, {8, 174}}) {
    packed[to] = bytes[from];
    packed[to + 1] = bytes[from + 1];
  }
  PacketAddresses systems;
  systems.orig = {word_at(bytes, 178), word_at(bytes, 172), word_at(bytes, 168), word_at(bytes, 182)};
  systems.dest = {word_at(bytes, 176), word_at(bytes, 174), word_at(bytes, 166), word_at(bytes, 180)};
  fido_header(packed, text, systems, h);
  render(h, text, soft_cr, kludges, false, out.text);
  ++out.messages;
  if (links == nullptr) return;
  MsgLinks link;
  link.number = number;
  link.msgid = kludge_value(text, "MSGID: ");
  link.reply = kludge_value(text, "REPLY: ");
  link.dest_node = word_at(bytes, 166);
  link.orig_node = word_at(bytes, 168);
  link.orig_net = word_at(bytes, 172);
  link.dest_net = word_at(bytes, 174);
  link.dest_zone = word_at(bytes, 176);
  link.orig_zone = word_at(bytes, 178);
  link.dest_point = word_at(bytes, 180);
  link.orig_point = word_at(bytes, 182);
  link.reply_to = word_at(bytes, 184);
  links->push_back(std::move(link));
}

bool looks_like_stored_msg(std::string_view bytes) {
  if (bytes.size() < msg_header) return false;
  for (const auto& [at, width] : {std::pair<std::size_t, std::size_t>{0, 36}, {36, 36}, {72, 72}}) {
    const std::string_view field = field_string(bytes, at, width);
    for (const char c : field) {
      if (static_cast<unsigned char>(c) < 32) return false;
    }
  }
  const std::string_view date = field_string(bytes, 144, 20);
  // "01 Jan 86  02:34:56", or "Mon  1 Jan 86 02:34".
  if (date.size() >= 19 && digits_at(date, "99 ") && is_month(date.substr(3)) && digits_at(date.substr(6), " 99  99:99:99")) {
    return true;
  }
  return date.size() >= 18 && (digits_at(date.substr(4), "99 ") || digits_at(date.substr(4), " 9 ")) &&
         is_month(date.substr(7)) && digits_at(date.substr(10), " 99 99:99");
}

}  // namespace input
