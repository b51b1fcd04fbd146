#include "input/jam.hpp"

#include <cstdio>
#include <ctime>

#include "input/base_layout.hpp"

namespace input {
namespace {

using namespace layout;

std::uint32_t dword_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(word_at(bytes, at)) | (static_cast<std::uint32_t>(word_at(bytes, at + 2)) << 16);
}

constexpr std::string_view signature("JAM\0", 4);

// The subfield ids this reader shows.
enum : std::uint16_t {
  oaddress = 0,
  daddress = 1,
  sender_name = 2,
  receiver_name = 3,
  msgid = 4,
  replyid = 5,
  subject = 6,
  pid = 7,
  fts_kludge = 2000,
  seen_by_2d = 2001,
  path_2d = 2002,
};

// A kludge subfield as its line: byte 1 and its label, or SEEN-BY's line.
void add_kludge(std::uint16_t id, std::string_view data, std::string& lines) {
  switch (id) {
    case msgid: lines += "\x01MSGID: "; break;
    case replyid: lines += "\x01REPLY: "; break;
    case pid: lines += "\x01PID: "; break;
    case fts_kludge: lines += '\x01'; break;
    case seen_by_2d: lines += "SEEN-BY: "; break;
    case path_2d: lines += "\x01PATH: "; break;
    default: return;
  }
  lines.append(data);
  lines += '\r';
}

}  // namespace

std::string fido_date(std::uint32_t seconds) {
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[32];
  std::snprintf(out, sizeof out, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday, months[tm.tm_mon % 12],
                tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

BaseText read_jam(std::string_view header, std::string_view text, std::string_view area, bool kludges,
                  std::vector<JamLinks>* links) {
  BaseText out;
  out.text.reserve(text.size() + text.size() / 8);
  if (header.size() < jam_header_info || header.substr(0, 4) != signature) {
    out.damage = damage_at(1, header.size() < jam_header_info ? "header info cut short" : "no JAM signature");
    return out;
  }
  std::size_t at = jam_header_info;
  std::uint64_t place = 0;
  std::string body;
  while (at < header.size()) {
    ++place;
    if (header.size() - at < jam_message_header) {
      out.damage = damage_at(place, "message header cut short");
      break;
    }
    const std::string_view fixed = header.substr(at, jam_message_header);
    if (fixed.substr(0, 4) != signature) {
      out.damage = damage_at(place, "no JAM signature");
      break;
    }
    const std::uint32_t subfield_length = dword_at(fixed, 8);
    if (subfield_length > header.size() - at - jam_message_header) {
      out.damage = damage_at(place, "its subfields run past the header file");
      break;
    }
    const std::string_view subfields = header.substr(at + jam_message_header, subfield_length);
    at += jam_message_header + subfield_length;
    const std::uint32_t attribute = dword_at(fixed, 52);
    const std::uint32_t offset = dword_at(fixed, 60);
    const std::uint32_t length = dword_at(fixed, 64);
    if (offset > text.size() || length > text.size() - offset) {
      if ((attribute & jam_deleted) != 0) continue;  // a deleted message's text may be gone
      out.damage = damage_at(place, "its text lies outside the text file");
      break;
    }
    Header h;
    JamLinks link;
    link.number = dword_at(fixed, 48);
    link.reply_to = dword_at(fixed, 24);
    std::string kludge_lines;
    bool fits = true;
    for (std::size_t s = 0; s < subfields.size();) {
      if (subfields.size() - s < 8) {
        fits = false;
        break;
      }
      const std::uint16_t id = word_at(subfields, s);
      const std::uint32_t data_length = dword_at(subfields, s + 4);
      if (data_length > subfields.size() - s - 8) {
        fits = false;
        break;
      }
      const std::string_view data = subfields.substr(s + 8, data_length);
      s += 8 + data_length;
      switch (id) {
        case sender_name: h.from = field_text(data); break;
        case receiver_name: h.to = field_text(data); break;
        case subject: h.subject = field_text(data); break;
        case oaddress: link.from_address = field_text(data); break;
        case daddress: link.to_address = field_text(data); break;
        default: break;
      }
      if (id == msgid) link.msgid = field_text(data);
      if (id == replyid) link.replyid = field_text(data);
      // A kludge's own bytes that would end its line are shown as blanks.
      if (kludges) add_kludge(id, field_text(data), kludge_lines);
    }
    if (!fits) {
      out.damage = damage_at(place, "a subfield runs past its header");
      break;
    }
    if ((attribute & jam_deleted) != 0) continue;
    h.date = fido_date(dword_at(fixed, 36));
    h.area = std::string(area);
    h.number = std::to_string(link.number);
    h.orig = link.from_address;
    h.dest = link.to_address;
    h.msgid = link.msgid;
    h.reply = link.replyid;
    std::string_view shown = text.substr(offset, length);
    if (!kludge_lines.empty()) {
      body.assign(shown);
      if (!body.empty() && body.back() != '\r') body += '\r';
      body += kludge_lines;
      shown = body;
    }
    render(h, shown, soft_cr, kludges, false, out.text);
    ++out.messages;
    if (links != nullptr) links->push_back(std::move(link));
  }
  return out;
}

}  // namespace input
