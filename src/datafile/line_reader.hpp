// The text line reader: the lines of a file by the line rules (line_rules.hpp:
// only CR ends a line, unless an LF of the same line precedes it; one LF
// behind the ending CR belongs to the line end; NUL bytes vanish; the first
// Ctrl-Z byte ends the file for good: nothing at or after it is ever read,
// also not after `rewind`). A line holds at most 32,766 bytes; reading a
// longer one is a Failure ("Illegal function call").
//
// The file is read in blocks (64 KiB unless told otherwise). Each block is
// looked over once, and the places of its CR, LF, NUL and Ctrl-Z bytes are
// listed; an LF right behind a CR is left out of the list where it goes with
// that CR (lf_goes_with_cr), so that a CR LF line costs one entry, and so is
// a NUL right behind a NUL, so that a run of NULs costs one entry and is
// passed over 32 bytes at a time. A line that ends in the block at a CR is
// then one copy, and only lines with other special bytes take the rules
// (LineState) byte by byte. `at_end` and the look-ahead after a CR only peek
// into the block.
//
// When LF ends lines too (set_lf_ends_lines), a CR or an LF ends a line, and
// the other one of the pair right behind it belongs to the same line end. An
// LF right behind a CR is then listed when an LF stands right before that CR
// (LF CR LF: the CR may belong to the first LF, and the second LF end a
// line); one that is not listed always belongs to the CR before it. A line
// that ends in the block at a CR or an LF is one copy.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "base/input_file.hpp"
#include "datafile/line_rules.hpp"
#include "input/byte_source.hpp"

namespace datafile {

namespace detail {

// The ways to list the places of a block's CR, LF, NUL and Ctrl-Z bytes:
// byte by byte, 16 bytes at a time with SSE2, 64 at a time with AVX2. The
// reader takes the fastest that the processor has; the tests compare them.
enum class Lister { bytewise, sse2, avx2 };
bool has_lister(Lister lister);
Lister best_lister();
// Lists the places in [0, fill) as LineReader::listed_ holds them, without
// the stop, and returns their number. The two bytes before `block` are
// readable, the one right before is neither CR nor NUL and the one before it
// no LF; `block` is readable up to the next multiple of 64 bytes; `out` has
// room for fill + 2 places. With `lf_ends` (LF ends lines too), an LF right
// behind a CR right behind an LF is listed too.
std::size_t list_specials(Lister lister, const char* block, std::size_t fill, std::uint32_t* out,
                          bool lf_ends = false);

}  // namespace detail

// The failure of reading a line too long to hold: "Illegal function call"
// at "line N of FILE".
class LineTooLong : public base::Failure {
 public:
  LineTooLong(std::uint64_t line_number, std::string file_name);
  std::uint64_t line_number() const { return line_number_; }
  // The same failure for a reader that began `lines_before` lines further on.
  LineTooLong after(std::uint64_t lines_before) const { return {lines_before + line_number_, file_name_}; }

 private:
  std::uint64_t line_number_;
  std::string file_name_;
};

class LineReader {
 public:
  static constexpr std::size_t default_block = std::size_t{1} << 16;

  explicit LineReader(std::size_t block_size = default_block);

  // Opens the named file, looked up by `path` (by `name` when empty) first as
  // it stands, then ignoring case; throws Failure.
  void open_for_reading(std::string_view name, std::string_view path = {});
  // Reads from a source of the caller's.
  void open_source(std::unique_ptr<input::ByteSource> source, std::string name);

  // Reads the next line into `target`. When nothing is left, returns false
  // and leaves `target` exactly as it was.
  [[nodiscard]] bool read_line(std::string& target) {
    return (lf_ends_ ? take_plain_lf_line(target, true) : take_plain_line(target, true)) ||
           read_by_rules(target, true);
  }
  // Reads the next line onto the end of `target`; false, with `target`
  // untouched, when nothing is left.
  [[nodiscard]] bool append_line(std::string& target) {
    return (lf_ends_ ? take_plain_lf_line(target, false) : take_plain_line(target, false)) ||
           read_by_rules(target, false);
  }
  // An LF alone ends a line too (see the top); set before the first read,
  // or the block read already keeps the other listing.
  void set_lf_ends_lines(bool lf_ends) { lf_ends_ = lf_ends; }
  bool lf_ends_lines() const { return lf_ends_; }
  // True when no further byte can be read; consumes nothing.
  bool at_end();
  void rewind();
  void close();

  // True when the reader stopped at a Ctrl-Z byte, the end of the input for
  // good (also where its source would have more).
  bool stopped_at_mark() const { return stopped_at_mark_; }

  // True when the first 64 KiB read since the source was opened hold an LF
  // and no CR before any Ctrl-Z: the bytes as read (a compressed file's
  // decompressed), which the CR rule reads as one line.
  bool lf_ends_only_at_start() const { return sample_lf_ && !sample_cr_; }

  bool is_open() const { return source_ != nullptr; }
  const input::ByteSource* source() const { return source_.get(); }
  // For taking its text in pieces (input::ByteSource::next_piece).
  input::ByteSource* source() { return source_.get(); }
  const std::string& name() const { return name_; }
  // Called after every block read from the source, also in the middle of a
  // line: a line that never ends (a run of NUL bytes) is read block by block.
  // The hook has one owner at a time: setting one returns the one it
  // replaces, for its owner to be given back.
  std::function<void()> on_block_read(std::function<void()> hook) { return std::exchange(block_read_, std::move(hook)); }
  // The lines yielded since the file was opened or rewound: the number of
  // the line read last (or being read, when a read fails inside it).
  std::uint64_t lines_read() const { return line_base_ + next_; }
  // Where the next line begins in the bytes that the source's size counts
  // (a compressed file's decompressed bytes).
  std::uint64_t next_line_offset() const { return first_offset_ + block_offset_ + pos_; }
  base::FileIdentity identity() const { return identity_; }
  // The share of the file consumed so far, 0..100, or -1 when unknown.
  int percent_read() const;
  // True when the input's size is known (a file that is not empty): the
  // share read is then known too.
  bool size_known() const { return source_ != nullptr && total_ > 0; }

  // For a framer that takes whole lines where they stand: the block's
  // bytes, the places of its special bytes (as listed above, then the stop)
  // and where the next line begins. Good until the next read (`at_end`, too,
  // may read).
  struct Block {
    const char* bytes = nullptr;
    std::size_t fill = 0;
    const std::uint32_t* listed = nullptr;
    std::size_t pos = 0;   // where the next line begins
    std::size_t next = 0;  // listed[next] is the first place at or after pos
  };
  Block block() const { return {block_data(), fill_, listed_.data(), pos_, next_}; }
  static constexpr std::size_t no_plain_end = static_cast<std::size_t>(-1);
  // Where the line beginning at `at` (listed[next] the first place at or
  // after it) ends, when it is plain: the CR rule ends it in the block at a
  // CR with an LF right behind it, no other special byte stands in it, and it
  // is no longer than a line may be. The place of that CR, or no_plain_end;
  // always no_plain_end when LF ends lines too. A plain line is read as it
  // stands, and it and its CR LF pass one place of the listing.
  std::size_t plain_line_end(const Block& block, std::size_t at, std::size_t next) const {
    const std::size_t stop = block.listed[next];
    if (lf_ends_ || stop + 1 >= block.fill || static_cast<unsigned char>(block.bytes[stop]) != cr ||
        static_cast<unsigned char>(block.bytes[stop + 1]) != end_partner(cr) || stop - at > max_line_length) {
      return no_plain_end;
    }
    return stop;
  }
  // Moves past plain lines of the block: the next line begins at `pos`, and
  // listed[next] is the first place at or after it. Each line passed counts
  // as read.
  void pass_plain_lines(std::size_t pos, std::size_t next) {
    pos_ = pos;
    next_ = next;
  }

 private:
  bool refill();
  // Back to the first byte of the source.
  void start_over();
  // Reads the line at pos_ into `target` (emptied first when `replace`), when
  // it is one copy: it stands whole in the block and a CR with a byte
  // behind it ends it. Else returns false and does nothing.
  bool take_plain_line(std::string& target, bool replace) {
    // listed_[next_] is at or after pos_, and no CR can end a line in an
    // empty block or at its end.
    const std::size_t stop = listed_[next_];
    const std::size_t length = stop - pos_;
    if (stop + 1 >= fill_ || static_cast<unsigned char>(block_data()[stop]) != cr || length > short_line) return false;
    const std::size_t keep = replace ? 0 : target.size();
    // A piece of fixed length is copied and cut back: the same copy every
    // time costs less than copies of changing lengths. The block has room
    // for it behind every byte.
    if (replace) target.clear();
    target.append(block_data() + pos_, short_line);
    target.resize(keep + length);
    ++next_;
    pos_ = stop + 1;
    pos_ += end_tail(cr, static_cast<unsigned char>(block_data()[pos_]));  // an LF there is not listed
    return true;
  }
  // The same when LF ends lines too: a CR or an LF with a byte behind it
  // ends the line, and the other one of the pair right behind it is taken
  // with it.
  bool take_plain_lf_line(std::string& target, bool replace) {
    const std::size_t stop = listed_[next_];
    const std::size_t length = stop - pos_;
    if (stop + 1 >= fill_ || length > short_line) return false;
    const auto end = static_cast<unsigned char>(block_data()[stop]);
    if (!is_line_end(end, true)) return false;
    const std::size_t keep = replace ? 0 : target.size();
    if (replace) target.clear();
    target.append(block_data() + pos_, short_line);
    target.resize(keep + length);
    ++next_;
    pos_ = stop + 1;
    if (end_tail(end, static_cast<unsigned char>(block_data()[pos_])) != 0) {
      // A CR there is listed, an LF may be; passed in the list, it is no
      // line of its own (the count wraps back).
      if (listed_[next_] == pos_) {
        ++next_;
        --line_base_;
      }
      ++pos_;
    }
    return true;
  }
  // Reads the next line by the rules, or returns false when nothing is left.
  [[gnu::noinline]] bool read_by_rules(std::string& target, bool replace);
  // Reads the next line onto the end of `target` by the rules, byte by
  // byte; a byte is ready.
  void take_line(std::string& target);
  // The place in the block of the first byte at or after `at` that is no NUL,
  // or fill_.
  std::size_t end_of_nul_run(std::size_t at) const;
  // True when a byte can be taken; sets the end state at the end or at Ctrl-Z.
  bool byte_ready();
  // Looks at the block's part of the first 64 KiB for lf_ends_only_at_start.
  void sample_line_ends();
  // Throws the Failure of a line too long to hold; the line counts as read.
  [[noreturn]] void line_too_long(std::uint64_t line_number);

  static constexpr std::size_t block_front = 64;
  static constexpr std::size_t short_line = 128;

  std::size_t block_size_;
  detail::Lister lister_;
  bool lf_ends_ = false;
  std::unique_ptr<input::ByteSource> source_;
  std::string name_;
  base::FileIdentity identity_;
  // The bytes of the block start at block_data(); the room before them
  // holds no CR, and the room behind them lets a short line be copied in
  // one piece of fixed size.
  std::vector<char> block_;
  char* block_data() { return block_.data() + block_front; }
  const char* block_data() const { return block_.data() + block_front; }
  // The places of the block's CR and Ctrl-Z bytes, of the LF bytes that do
  // not stand right behind a CR (when LF ends lines too, also those behind
  // LF CR) and of the NUL bytes that do not stand right behind a NUL,
  // rising, then fill_ as a stop.
  // listed_[next_] is the first of them at or after pos_.
  std::vector<std::uint32_t> listed_;
  std::size_t next_ = 0;
  std::size_t fill_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t block_offset_ = 0;  // file offset of block_data()[0]
  // The source's size and the place of its first byte, as it told them at
  // opening (the share read is asked for at every message).
  std::uint64_t total_ = 0;
  std::uint64_t first_offset_ = 0;
  bool end_state_ = false;
  bool stopped_at_mark_ = false;
  // The lines read so far are line_base_ + next_: a plain line moves next_
  // on by one, and the rest make up for what they move it.
  std::uint64_t line_base_ = 0;
  std::function<void()> block_read_;
  // What the first bytes read hold (lf_ends_only_at_start).
  static constexpr std::uint64_t line_end_sample = std::uint64_t{1} << 16;
  std::uint64_t sampled_ = 0;
  bool sample_cr_ = false;
  bool sample_lf_ = false;
  bool sample_ended_ = false;  // a Ctrl-Z came
};

}  // namespace datafile
