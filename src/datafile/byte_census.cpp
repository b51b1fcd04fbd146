#include "datafile/byte_census.hpp"

#include <array>

namespace datafile {
namespace {

constexpr std::array<bool, 256> special_bytes = [] {
  std::array<bool, 256> table{};
  table[cr] = table[lf] = table[nul] = table[eof_mark] = true;
  return table;
}();

}  // namespace

void ByteCensus::note_nul() {
  ++nul_bytes;
  if (nul_line_count > 0 && last_nul_line_ == lines) return;
  ++nul_line_count;
  last_nul_line_ = lines;
  if (nul_lines.size() < lines_kept) nul_lines.push_back(lines);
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
    while (p < end && !special_bytes[*p]) ++p;
    if (p != run) {
      if (!in_line_) {
        in_line_ = true;
        ++lines;
      }
      after_lf_ = false;
      after_ending_cr_ = false;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b == eof_mark) {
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
    if (b == lf && after_ending_cr_) {  // part of the line end before it
      after_ending_cr_ = false;
      continue;
    }
    after_ending_cr_ = false;
    if (!in_line_) {
      in_line_ = true;
      ++lines;
    }
    if (b == nul) {
      note_nul();
      after_lf_ = false;
    } else if (b == lf) {
      after_lf_ = true;
    } else if (after_lf_) {  // a CR right behind an LF stays in the line
      after_lf_ = false;
    } else {  // a CR that ends the line
      in_line_ = false;
      after_ending_cr_ = true;
    }
  }
  bytes += block.size();
}

std::size_t CensusSource::read(char* buffer, std::size_t size) {
  const std::size_t n = file_.read(buffer, size);
  census_.take({buffer, n});
  return n;
}

void CensusSource::seek_to_start() {
  file_.seek_to_start();
  census_.reset();
}

}  // namespace datafile
