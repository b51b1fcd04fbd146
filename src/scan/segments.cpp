#include "scan/segments.hpp"

#include <algorithm>
#include <string>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "datafile/line_rules.hpp"

namespace scan {
namespace {

// How far behind a multiple of the segment size a cut is looked for.
constexpr std::size_t look_limit = std::size_t{64} << 10;

}  // namespace

std::optional<std::size_t> find_cut(std::string_view bytes, std::size_t from, std::size_t look, bool ends_file,
                                    std::string_view first_line, std::string_view last_line, bool lf_ends) {
  const std::size_t size = bytes.size();
  const std::size_t stop = std::min(size, from + std::min(look, size));
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (std::size_t p = from; p < stop; ++p) {
    if (!datafile::always_ends_line(at(p), p > 0 ? at(p - 1) : datafile::plain_byte, lf_ends)) continue;
    // A certain line end at p; the next line begins behind it and its
    // partner.
    if (p + 1 == size) return std::nullopt;
    const std::size_t begin = p + 1 + datafile::end_tail(at(p), at(p + 1));
    std::size_t end = begin;
    while (end < size && end - begin <= datafile::max_line_length && !datafile::is_rule_byte(at(end))) ++end;
    if (end == size) return std::nullopt;
    // The line begins afresh and holds no byte of the rules: a byte that can
    // end it does.
    if (!datafile::is_line_end(at(end), lf_ends) || end - begin > datafile::max_line_length) continue;
    const std::string_view line = bytes.substr(begin, end - begin);
    if (!base::begins_with(line, last_line) || base::contains(line, first_line)) continue;
    // Whether the partner follows, and what follows the cut, must be told.
    if (end + 1 == size) return ends_file ? std::optional(end + 1) : std::nullopt;
    const std::size_t cut = end + 1 + datafile::end_tail(at(end), at(end + 1));
    if (cut == size) return ends_file ? std::optional(cut) : std::nullopt;
    // Right before a Ctrl-Z the whole pass is at its end, a segment's
    // reader is not: no cut there.
    if (at(cut) == datafile::eof_mark) continue;
    return cut;
  }
  return std::nullopt;
}

std::vector<std::uint64_t> find_segment_cuts(const input::ByteSource& file, std::uint64_t size,
                                             std::size_t segment_bytes, const datafile::SearchSetup& setup,
                                             bool lf_ends) {
  std::vector<std::uint64_t> cuts;
  if (segment_bytes == 0) return cuts;
  const std::size_t look = std::min(segment_bytes, look_limit);
  std::string window;
  for (std::uint64_t nominal = segment_bytes; nominal < size; nominal += segment_bytes) {
    // The byte before, the look, and the longest line that may begin in it.
    const std::uint64_t first = nominal - 1;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - first, look + datafile::max_line_length + 4));
    window.resize(wanted);
    std::size_t got = 0;
    try {
      while (got < wanted) {
        const std::size_t n = file.read_at(first + got, window.data() + got, wanted - got);
        if (n == 0) break;
        got += n;
      }
    } catch (const base::Failure&) {
      // The segment that reads there meets the error at its place, after
      // the messages before it; the rest of the file is one segment.
      break;
    }
    window.resize(got);
    const bool ends_file = first + got >= size;
    const std::optional<std::size_t> cut = find_cut(window, 1, look, ends_file, setup.first_line, setup.last_line, lf_ends);
    if (!cut) continue;
    const std::uint64_t at = first + *cut;
    if (at >= size || (!cuts.empty() && at <= cuts.back())) continue;
    cuts.push_back(at);
  }
  return cuts;
}

}  // namespace scan
