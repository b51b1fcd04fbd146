// Cutting the message file into segments that can be framed apart. A cut
// goes right behind a line after which the framer is always seeking a start
// line, whatever came before: a line that begins with the Last Line entry
// (it ends a message under way, also past line 240) and does not contain the
// First Line entry (it starts none). The line must stand where the line
// rules never take anything back: right after a CR whose previous byte is
// no LF (such a CR always ends a line, see datafile/line_rules.hpp; one LF
// behind it is swallowed), with
// no NUL, LF or Ctrl-Z byte in it, no longer than a line may be, and ended
// by a CR. No cut stands right before a Ctrl-Z byte: there the whole pass is
// at its end. Framing each segment on its own then reads the same lines, in
// the same states, as one pass over the whole file.
//
// When LF ends lines too, a CR or an LF is a certain line end where the byte
// before it is not the other one (that one may have ended the line, and
// this one be swallowed with it), and one of the other right behind it
// belongs to the end; the line is then ended by a CR or an LF, and holds
// neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"

namespace scan {

// The first cut behind a boundary line that follows a certain line end at
// or after bytes[from] and before bytes[from + look]: the place right after
// the line's CR and the LF it swallows. bytes[from - 1], when from > 0, is
// the byte before; from == 0 is the start of the file. `ends_file` says
// that nothing follows the bytes. nullopt when there is none, or when the
// bytes end before it can be told.
std::optional<std::size_t> find_cut(std::string_view bytes, std::size_t from, std::size_t look, bool ends_file,
                                    std::string_view first_line, std::string_view last_line, bool lf_ends = false);

// The cuts of a file of `size` bytes into segments of about
// `segment_bytes`: for each multiple of it, the first cut found a little
// way behind it, rising; a multiple with none is left out (its segments
// join), and so are all from the first that cannot be read. Neither 0 nor
// `size` is among them.
std::vector<std::uint64_t> find_segment_cuts(const input::ByteSource& file, std::uint64_t size,
                                             std::size_t segment_bytes, const datafile::SearchSetup& setup,
                                             bool lf_ends = false);

}  // namespace scan
