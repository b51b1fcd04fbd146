#include "support/bases.hpp"

#include <algorithm>

namespace testing_support {
namespace {

// `text` in a field of `width` bytes, blank-padded (cut when longer).
std::string fixed(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, std::min(text.size(), width));
  field.resize(width, ' ');
  return field;
}

void put_word(std::string& out, std::uint16_t w) {
  out.push_back(static_cast<char>(w & 0xff));
  out.push_back(static_cast<char>(w >> 8));
}

}  // namespace

std::string qwk_packet(const std::vector<BaseMessage>& messages, char pad) {
  std::string out = fixed("Produced by a test of the packet layout", 128);
  for (const BaseMessage& m : messages) {
    std::string text;
    for (const std::string& line : m.lines) text += line + '\xe3';
    const std::size_t blocks = (text.size() + 127) / 128;
    text.resize(blocks * 128, pad);
    std::string header;
    header += ' ';
    header += fixed(m.number, 7);
    header += fixed(m.date, 8);
    header += fixed(m.time, 5);
    header += fixed(m.to, 25);
    header += fixed(m.from, 25);
    header += fixed(m.subject, 25);
    header += fixed("", 12);
    header += fixed(m.reply.empty() ? "0" : m.reply, 8);
    header += fixed(std::to_string(blocks + 1), 6);
    header += m.killed ? '\xe2' : '\xe1';
    put_word(header, m.conference);
    put_word(header, 0);
    header += ' ';
    out += header + text;
  }
  return out;
}

std::string pkt_packet(const std::vector<BaseMessage>& messages, bool two_plus, const PacketSystems& systems) {
  std::string out;
  const std::uint16_t words[] = {systems.orig_node, systems.dest_node, 1993, 0, 2, 13, 45, 0, 0, 2,
                                 systems.orig_net,  systems.dest_net};
  for (const std::uint16_t w : words) put_word(out, w);
  out += '\x01';  // product code
  out += '\x00';  // serial number
  out += std::string(8, '\0');  // password
  put_word(out, systems.orig_zone);  // origin zone
  put_word(out, systems.dest_zone);  // destination zone
  if (two_plus) {
    put_word(out, 0);           // auxiliary net
    put_word(out, 0x0100);      // the capability word's copy, bytes swapped
    out += '\0';                // product code, high byte
    out += '\0';                // revision, minor
    put_word(out, 0x0001);      // capability word: type 2+
    put_word(out, systems.orig_zone);
    put_word(out, systems.dest_zone);
    put_word(out, systems.orig_point);
    put_word(out, systems.dest_point);
    out += std::string(4, '\0');
  } else {
    out += std::string(20, '\0');
  }
  for (const BaseMessage& m : messages) {
    put_word(out, 2);
    const std::uint16_t fields[] = {m.orig_node, m.dest_node, m.orig_net, m.dest_net, 0, 0};
    for (const std::uint16_t w : fields) put_word(out, w);
    std::string date = m.date.substr(0, std::min<std::size_t>(m.date.size(), 19));
    date.resize(20, '\0');
    out += date;
    out += m.to + '\0' + m.from + '\0' + m.subject + '\0';
    if (!m.area_tag.empty()) out += "AREA:" + m.area_tag + '\r';
    if (!m.msgid.empty()) out += "\x01MSGID: " + m.msgid + '\r';
    if (!m.reply.empty()) out += "\x01REPLY: " + m.reply + '\r';
    for (const std::string& line : m.lines) out += line + '\r';
    out += '\0';
  }
  put_word(out, 0);
  return out;
}

namespace {

std::string address(std::uint16_t zone, std::uint16_t net, std::uint16_t node, std::uint16_t point) {
  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  return point == 0 ? text : text + "." + std::to_string(point);
}

}  // namespace

std::string rendered_text(const std::vector<BaseMessage>& messages, bool qwk, const PacketSystems& systems) {
  std::string out;
  std::size_t place = 0;
  for (const BaseMessage& m : messages) {
    ++place;
    if (m.killed) continue;
    out += "From: " + m.from + "\r\nTo: " + m.to + "\r\nSubject: " + m.subject + "\r\nDate: " +
           (qwk ? m.date + " " + m.time : m.date) + "\r\nArea: " + (qwk ? std::to_string(m.conference) : m.area_tag) +
           "\r\nNumber: " + (qwk ? m.number : std::to_string(place)) + "\r\n";
    if (!qwk) {
      const bool from_packet = m.orig_net == systems.orig_net && m.orig_node == systems.orig_node;
      const bool to_packet = m.dest_net == systems.dest_net && m.dest_node == systems.dest_node;
      out += "Orig: " + address(systems.orig_zone, m.orig_net, m.orig_node, from_packet ? systems.orig_point : 0) +
             "\r\nDest: " + address(systems.dest_zone, m.dest_net, m.dest_node, to_packet ? systems.dest_point : 0) +
             "\r\n";
      if (!m.msgid.empty()) out += "Msgid: " + m.msgid + "\r\n";
    }
    if (!m.reply.empty()) out += "Reply: " + m.reply + "\r\n";
    out += "\r\n";
    for (const std::string& line : m.lines) out += line + "\r\n";
    out += "\x1f--- end of message\r\n";
  }
  return out;
}

}  // namespace testing_support
