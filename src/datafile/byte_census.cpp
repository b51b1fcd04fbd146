#include "datafile/byte_census.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace datafile {
namespace {

constexpr std::array<bool, 256> special_bytes = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = is_rule_byte(static_cast<unsigned char>(b));
  return table;
}();

// A mark in the top bit of each of the eight bytes that may be below 27
// (the bytes of the rules, 0, 10, 13 and 26, all are); the lowest mark is
// always a byte below 27, later ones may be false. A tab costs a look.
static_assert(cr < 27 && lf < 27 && nul < 27 && eof_mark < 27);
inline std::uint64_t low_byte_marks(std::uint64_t x) {
  return (x - 0x1B1B1B1B1B1B1B1BULL) & ~x & 0x8080808080808080ULL;
}

// The first byte of the rules in [p, end), or end; eight bytes at a time.
const unsigned char* skip_ordinary(const unsigned char* p, const unsigned char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t marks = low_byte_marks(word);
      if (marks == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(marks) / 8;
      if (special_bytes[*p]) return p;
      ++p;
    }
  }
  while (p < end && !special_bytes[*p]) ++p;
  return p;
}

}  // namespace

void ByteCensus::note_nul() {
  ++nul_bytes;
  if (nul_line_count > 0 && last_nul_line_ == lines) return;
  ++nul_line_count;
  last_nul_line_ = lines;
  if (nul_lines.size() < lines_kept) nul_lines.push_back(lines);
}

void ByteCensus::take_utf8(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    if (utf8_needed_ == 0) {
      // Runs of ASCII, eight bytes at a time.
      if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
          std::uint64_t word;
          std::memcpy(&word, p, 8);
          if ((word & 0x8080808080808080ULL) != 0) break;
          p += 8;
        }
      }
      if (p == end) return;
      const unsigned char b = *p++;
      if (b < 0x80) continue;
      utf8_low_ = 0x80;
      utf8_high_ = 0xBF;
      if (b >= 0xC2 && b <= 0xDF) {
        utf8_needed_ = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        utf8_needed_ = 2;
        if (b == 0xE0) utf8_low_ = 0xA0;   // no overlong form
        if (b == 0xED) utf8_high_ = 0x9F;  // no surrogate
      } else if (b >= 0xF0 && b <= 0xF4) {
        utf8_needed_ = 3;
        if (b == 0xF0) utf8_low_ = 0x90;
        if (b == 0xF4) utf8_high_ = 0x8F;  // nothing past U+10FFFF
      } else {
        ++utf8_faults;
      }
      continue;
    }
    const unsigned char b = *p;
    if (b < utf8_low_ || b > utf8_high_) {
      // The sequence is cut short; this byte begins anew.
      ++utf8_faults;
      utf8_needed_ = 0;
      continue;
    }
    ++p;
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (--utf8_needed_ == 0 && ++utf8_characters == 1) utf8_first_line = lines;
  }
}

void ByteCensus::take(std::string_view block) {
  if (ctrl_z) {
    after_ctrl_z += block.size();
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  const auto* const end = p + block.size();
  while (p < end) {
    // A run of ordinary bytes: it begins a line if none is under way.
    const unsigned char* run = p;
    p = skip_ordinary(p, end);
    if (p != run) {
      if (!in_line_) {
        in_line_ = true;
        ++lines;
      }
      rules_.take_plain();
      take_utf8(run, p);
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (utf8_needed_ > 0) {  // a byte of the rules cuts a UTF-8 sequence short
      ++utf8_faults;
      utf8_needed_ = 0;
    }
    const ByteRole role = rules_.take(b, lf_ends);
    if (role == ByteRole::ends_file) {
      ctrl_z = true;
      ctrl_z_offset = bytes + static_cast<std::uint64_t>(p - reinterpret_cast<const unsigned char*>(block.data()));
      ctrl_z_line = in_line_ ? lines : lines + 1;
      ctrl_z_in_line = in_line_;
      after_ctrl_z = static_cast<std::uint64_t>(end - p - 1);
      bytes = ctrl_z_offset;
      return;
    }
    ++p;
    if (b == lf) ++lf_bytes;
    if (b == cr) ++cr_bytes;
    if (role == ByteRole::joins_end) continue;  // part of the line end before it
    if (!in_line_) {
      in_line_ = true;
      ++lines;
    }
    if (role == ByteRole::vanishes) {
      note_nul();
    } else if (role == ByteRole::ends_line) {
      in_line_ = false;
    }
  }
  bytes += block.size();
}

std::size_t CensusSource::read(char* buffer, std::size_t size) {
  const std::size_t n = bytes_ ? bytes_->read(buffer, size) : file_.read(buffer, size);
  census_.take({buffer, n});
  return n;
}

void CensusSource::seek_to_start() {
  if (bytes_) {
    bytes_->seek_to_start();
  } else {
    file_.seek_to_start();
  }
  census_.reset();
}

}  // namespace datafile
