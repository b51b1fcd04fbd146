// Message bases read as captures: a QWK packet's MESSAGES.DAT and a FidoNet
// packet (*.PKT) are read (whole, or a window at a time ahead of the scan)
// and each message is rendered as text in one layout, which the built-in
// section frames; framing, search and reports are then those of a text
// capture of that layout.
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
//   Orig: <FidoNet: the address it comes from, zone:net/node.point>
//   Dest: <FidoNet: the address it goes to>
//   Msgid: <FidoNet: the MSGID kludge's value>
//   Reply: <QWK: the reference number; FidoNet: the REPLY kludge's value>
//   <an empty line>
//   <the body, a line each>
//   <byte 31>--- end of message
//
// The lines from Orig on are shown only when they hold a value (QWK's Reply
// only when the reference number is not 0); the addresses stand on lines of
// their own so that From and To hold the names alone (input/fido_header.hpp
// tells how they are read). The kludges that give them are read whether or
// not the text keeps them. A JAM message fills them from its subfields
// (OADDRESS, DADDRESS, MSGID, REPLYID as stored; Area the base's name,
// Number its MessageNumber), a stored message as a FidoNet message from its
// header's words and kludges. A run reads a base's fields by these lines
// (fields/base_kinds.hpp).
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
#include "input/fido_header.hpp"

namespace input {

// The name of the built-in section, as the check shows it: "QWK", "PKT",
// "MSG", "JAM".
std::string_view base_format_name(base::BaseFormat format);

// What reading a base gave: BaseText (input/base_layout.hpp).

// The bytes of a QWK packet's MESSAGES.DAT and of a FidoNet packet, rendered.
BaseText read_qwk(std::string_view bytes, bool kludges);
BaseText read_pkt(std::string_view bytes, bool kludges);

// Where reading a base stands between two windows of its bytes.
struct BaseCursor {
  std::uint64_t place = 0;  // the messages met so far, killed ones too
  bool begun = false;       // the packet's own header is read
  bool ended = false;       // the end or the damage is met: the rest is not read
  layout::PacketAddresses packet{};  // a FidoNet packet's systems, from its header
};

// The whole messages of `window`, the base's bytes from where `cursor`
// stands, rendered onto the end of `out.text` (their count added to
// `out.messages`, the damage met set in `out.damage`); returns how many bytes
// of the window were read. The rest, a message that the window holds only
// the start of, begins the next window. `last`: the window holds the rest
// of the base, which is then read whole. Windows read one after the other
// give the text and the damage of the whole bytes read at once.
std::size_t read_qwk(std::string_view window, bool last, bool kludges, BaseCursor& cursor, BaseText& out);
std::size_t read_pkt(std::string_view window, bool last, bool kludges, BaseCursor& cursor, BaseText& out);

// qwk, pkt, jam (a .JHR) or msg (a stored message) when the bytes are a base
// of that kind, else text.
base::BaseFormat detect_base(std::string_view bytes);

// The text of the base that `raw` reads (its first bytes already read, in
// `head`), rendered a `window` of its bytes at a time on a thread of its own
// a few windows ahead of the reader, and given as read_qwk and read_pkt give
// the whole bytes: a damaged base's source gives the messages before the
// damage, then fails its next read with it. Memory stays a few windows (and
// the longest message). It cannot read at offsets; from a file, it gives
// each window's text as a piece (ByteSource::next_piece), which the scan
// frames apart. Its share read is that of the base's bytes. A rewind while the first block is read reads it
// again; a later one reads the base again from the start (`raw` rewinds).
// A window of 256 KiB keeps the bytes and their text near the processors
// that read them: it was faster than 1 MiB, and lighter (bench/RESULTS.md).
inline constexpr std::size_t base_window = std::size_t{256} << 10;
// Up to this size, a base in a file is read whole: starting the threads
// costs more than the overlap saves.
inline constexpr std::uint64_t base_read_whole = std::uint64_t{4} << 20;
std::unique_ptr<ByteSource> render_ahead(std::unique_ptr<ByteSource> raw, std::string head,
                                         base::BaseFormat format, bool kludges, std::string name,
                                         std::size_t window = base_window);

// The bytes of `source` read and, when `rules.base_format` asks for a
// base (or `automatic` finds one), rendered; `resolved` is the format read
// (text when `automatic` found none: the bytes are then read as they
// stand). A damaged base's source gives its rendered messages, then fails its
// next read with the damage. `name` is what the failures name. A QWK or
// FidoNet packet of more than base_read_whole bytes (or of more than a window, from a stream)
// is rendered ahead (render_ahead); a smaller one is read whole, and its
// source reads at offsets, as a file of text does.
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
