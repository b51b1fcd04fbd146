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

void put_dword(std::string& out, std::uint32_t d) {
  put_word(out, static_cast<std::uint16_t>(d & 0xffff));
  put_word(out, static_cast<std::uint16_t>(d >> 16));
}

// `text` in a field of `width` bytes, NUL-padded (cut when longer).
std::string nul_padded(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, std::min(text.size(), width));
  field.resize(width, '\0');
  return field;
}

std::string joined_by_cr(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\r';
  return text;
}

std::string jam_message_header(const BaseMessage& m, std::uint32_t text_at, std::uint32_t text_length) {
  std::string subfields;
  const auto add = [&subfields](std::uint16_t id, const std::string& data) {
    put_word(subfields, id);
    put_word(subfields, 0);
    put_dword(subfields, static_cast<std::uint32_t>(data.size()));
    subfields += data;
  };
  add(2, m.from);
  add(3, m.to);
  add(6, m.subject);
  for (const auto& [id, data] : m.subfields) add(id, data);
  std::string out("JAM\0", 4);
  put_word(out, 1);  // revision
  put_word(out, 0);
  put_dword(out, static_cast<std::uint32_t>(subfields.size()));
  put_dword(out, 0);  // times read
  put_dword(out, 0);  // MSGID crc
  put_dword(out, 0);  // REPLY crc
  put_dword(out, 0);  // reply to
  put_dword(out, 0);  // first reply
  put_dword(out, 0);  // next reply
  put_dword(out, m.written);
  put_dword(out, m.written);  // received
  put_dword(out, m.written);  // processed
  put_dword(out, static_cast<std::uint32_t>(std::stoul(m.number)));
  put_dword(out, m.killed ? 0x80000000u : 0x00000001u);  // MSG_DELETED, or MSG_LOCAL
  put_dword(out, 0);  // attribute 2
  put_dword(out, text_at);
  put_dword(out, text_length);
  put_dword(out, 0xffffffffu);  // password crc: none
  put_dword(out, 0);  // cost
  return out + subfields;
}

}  // namespace

JamFiles jam_base(const std::vector<BaseMessage>& messages) {
  JamFiles files;
  files.header = std::string("JAM\0", 4);
  put_dword(files.header, 725982300);  // created
  put_dword(files.header, 1);  // modification counter
  put_dword(files.header, static_cast<std::uint32_t>(messages.size()));
  put_dword(files.header, 0xffffffffu);  // password crc
  put_dword(files.header, 1);  // base message number
  files.header.resize(1024, '\0');
  for (const BaseMessage& m : messages) {
    const std::string text = joined_by_cr(m.lines);
    files.header += jam_message_header(m, static_cast<std::uint32_t>(files.text.size()),
                                       static_cast<std::uint32_t>(text.size()));
    files.text += text;
  }
  return files;
}

std::size_t jam_header_at(const std::vector<BaseMessage>& messages, std::size_t n) {
  return jam_base({messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(n)}).header.size();
}

std::string stored_msg(const BaseMessage& m, bool no_nul) {
  std::string out = nul_padded(m.from, 36) + nul_padded(m.to, 36) + nul_padded(m.subject, 72) + nul_padded(m.date, 20);
  const std::uint16_t words[] = {0, 3, 2, 0, 250, 250, 1, 1, 0, 0, 0, 0x0100, 0};
  for (const std::uint16_t w : words) put_word(out, w);
  out += joined_by_cr(m.lines);
  if (!no_nul) out += '\0';
  return out;
}

std::string rendered_base(const std::vector<BaseMessage>& messages, const std::string& area) {
  std::string out;
  for (const BaseMessage& m : messages) {
    if (m.killed) continue;
    out += "From: " + m.from + "\r\nTo: " + m.to + "\r\nSubject: " + m.subject + "\r\nDate: " + m.date +
           "\r\nArea: " + area + "\r\nNumber: " + m.number + "\r\n";
    // The addresses, MSGID and REPLY: a JAM message's subfields; a stored
    // message's header words (stored_msg writes 1:250/2 to 1:250/3) and its
    // kludge lines.
    std::string orig, dest, msgid = m.msgid, reply = m.reply;
    if (area.empty()) {
      orig = "1:250/2";
      dest = "1:250/3";
      for (const std::string& line : m.lines) {
        if (msgid.empty() && line.starts_with("\x01MSGID: ")) msgid = line.substr(8);
        if (reply.empty() && line.starts_with("\x01REPLY: ")) reply = line.substr(8);
      }
    } else {
      for (const auto& [id, data] : m.subfields) {
        if (id == 0) orig = data;
        if (id == 1) dest = data;
        if (id == 4) msgid = data;
        if (id == 5) reply = data;
      }
    }
    const std::pair<const char*, const std::string*> links[] = {
        {"Orig: ", &orig}, {"Dest: ", &dest}, {"Msgid: ", &msgid}, {"Reply: ", &reply}};
    for (const auto& [label, value] : links) {
      if (!value->empty()) out += label + *value + "\r\n";
    }
    out += "\r\n";
    for (const std::string& line : m.lines) out += line + "\r\n";
    out += "\x1f--- end of message\r\n";
  }
  return out;
}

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
