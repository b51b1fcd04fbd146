// Message bases read as captures: a QWK packet's MESSAGES.DAT and a FidoNet
// packet (*.PKT) are read whole and each message is rendered as text in one
// layout, which the built-in section frames; framing, search and reports are
// then those of a text capture of that layout.
//
// The invariant: a rendered message is always one message of the built-in
// section, whatever its bytes. It begins with its From line (the First Line
// entry "From: "), has its Subject line third, and ends at its end line, the
// only line of it that begins with byte 31 (the Last Line entry): a body line
// that begins with byte 31 has it shown as a blank. Line ends are CR LF; no
// rendered line holds a CR, an LF, a NUL or a Ctrl-Z of the base, so the line
// rules cut the text into exactly the lines rendered. The layout:
//
//   From: <from>
//   To: <to>
//   Subject: <subject>
//   Date: <date as the base writes it>
//   Area: <QWK: the conference number; FidoNet: the AREA tag, or empty>
//   Number: <QWK: the message number of its header; FidoNet: its place, from 1>
//   <an empty line>
//   <the body, a line each>
//   <byte 31>--- end of message
//
// QWK's byte 227 and FidoNet's CR and soft CR (byte 141) end body lines; LF,
// NUL and Ctrl-Z bytes of a body are left out. Kludge lines (beginning with
// byte 1), SEEN-BY lines and a FidoNet body's AREA line are left out unless
// they are kept (--kludges); the tear line and the origin line stay. A QWK
// message whose active flag says killed (byte 226) is left out.
//
// The bytes are untrusted: every block count, string and length is checked
// against the file. Reading stops at the first message that does not fit:
// the messages before it are rendered, and the damage names the message.
// The rules are pure functions over the bytes (read_qwk, read_pkt,
// detect_base); open_base is the one place that reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/text_rules.hpp"
#include "input/base_layout.hpp"
#include "input/byte_source.hpp"

namespace input {

// The name of the built-in section, as the check shows it: "QWK", "PKT",
// "MSG", "JAM".
std::string_view base_format_name(base::BaseFormat format);

// What reading a base gave: BaseText (input/base_layout.hpp).

// The bytes of a QWK packet's MESSAGES.DAT and of a FidoNet packet, rendered.
BaseText read_qwk(std::string_view bytes, bool kludges);
BaseText read_pkt(std::string_view bytes, bool kludges);

// qwk, pkt, jam (a .JHR) or msg (a stored message) when the bytes are a base
// of that kind, else text.
base::BaseFormat detect_base(std::string_view bytes);

// The bytes of `source` read whole and, when `rules.base_format` asks for a
// base (or `automatic` finds one), rendered; `resolved` is the format read
// (text when `automatic` found none: the bytes are then read as they
// stand). A damaged base's source gives its rendered messages, then fails its
// next read with the damage. `name` is what the failures name.
//
// `path` is the file opened as the system knows it (empty: `name`): a JAM
// base reads its texts from the .JDT beside it (input/jam.hpp), a stored
// message takes its number from its name (input/stored_msg.hpp), and with no
// `source` it is a folder of stored messages, read file by file.
std::unique_ptr<ByteSource> open_base(std::unique_ptr<ByteSource> source, const base::TextRules& rules,
                                      const std::string& name, base::BaseFormat& resolved,
                                      const std::string& path = {});

// True when `path` is a folder that --format=msg reads as one base: its run
// calls open_base without a source.
bool is_msg_folder(const base::TextRules& rules, const std::string& path);

}  // namespace input
