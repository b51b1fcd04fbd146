// What the line rules hide from the lines of a file: the NUL bytes they drop,
// the CR and LF bytes that tell whether the file has CR line ends at all, and
// the first Ctrl-Z, behind which nothing is read. The census follows the
// bytes in file order and numbers the lines as the line reader cuts them, by
// the same rules (line_rules.hpp), so each NUL is told with the line it stands
// in. With `lf_ends` it numbers them as a reader that LF ends lines for too.
//
// CensusSource feeds the census from the blocks that a line reader takes, so
// counting costs no read of its own; a rewind starts the census afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/input_file.hpp"
#include "datafile/line_reader.hpp"
#include "datafile/line_rules.hpp"

namespace datafile {

struct ByteCensus {
  static constexpr std::size_t lines_kept = 5;

  std::uint64_t bytes = 0;  // bytes taken before the first Ctrl-Z
  std::uint64_t lines = 0;  // lines begun so far
  std::uint64_t cr_bytes = 0;
  std::uint64_t lf_bytes = 0;
  std::uint64_t nul_bytes = 0;
  std::uint64_t nul_line_count = 0;      // lines holding a NUL
  std::vector<std::uint64_t> nul_lines;  // the first few of them
  bool ctrl_z = false;
  std::uint64_t ctrl_z_offset = 0;  // from 0
  std::uint64_t ctrl_z_line = 0;    // the line it ends, or would begin
  bool ctrl_z_in_line = false;      // it ends a line begun before it
  std::uint64_t after_ctrl_z = 0;   // bytes behind it seen in the blocks
  bool lf_ends = false;             // an LF alone ends a line too
  // UTF-8 before the Ctrl-Z: the well-formed characters beyond ASCII, and
  // the bytes that begin none or stand in none (a sequence cut short, an
  // overlong form, a surrogate, a stray continuation byte).
  std::uint64_t utf8_characters = 0;
  std::uint64_t utf8_faults = 0;
  std::uint64_t utf8_first_line = 0;  // the line of the first character beyond ASCII
  // The bytes so far are UTF-8 with a character beyond ASCII: the capture is
  // written in UTF-8 (a sequence still open counts as cut short).
  bool is_utf8() const { return utf8_characters > 0 && utf8_faults == 0 && utf8_needed_ == 0; }

  // Takes the next bytes of the file.
  void take(std::string_view block);
  void reset() {
    const bool keep = lf_ends;
    *this = ByteCensus{};
    lf_ends = keep;
  }

 private:
  void note_nul();
  void take_utf8(const unsigned char* p, const unsigned char* end);

  bool in_line_ = false;
  LineState rules_;
  std::uint64_t last_nul_line_ = 0;
  // The continuation bytes the open UTF-8 sequence still needs, and the
  // bounds of the next one (narrower after E0, ED, F0 and F4).
  int utf8_needed_ = 0;
  unsigned char utf8_low_ = 0x80;
  unsigned char utf8_high_ = 0xBF;
};

// The blocks of a file, counted as they go to the reader.
class CensusSource : public input::ByteSource {
 public:
  // Opens the file as the line reader does: `name` found by `path` (by
  // `name` when empty), as it stands first, then ignoring case.
  explicit CensusSource(std::string_view name, std::string_view path = {}) { file_.open(name, path); }
  // Counts the bytes of a source of the caller's (standard input, a
  // decompressed file).
  explicit CensusSource(std::unique_ptr<input::ByteSource> bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override;
  std::uint64_t size() const override { return bytes_ ? bytes_->size() : file_.size(); }
  const ByteCensus& census() const { return census_; }
  void set_lf_ends_lines(bool lf_ends) { census_.lf_ends = lf_ends; }

 private:
  base::InputFile file_;
  std::unique_ptr<input::ByteSource> bytes_;  // read in place of the file when set
  ByteCensus census_;
};

}  // namespace datafile
