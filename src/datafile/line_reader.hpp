// The text line reader. Only CR ends a line, unless an LF of the same line
// directly precedes it: then both stay in the line and it goes on. A single
// LF right after the ending CR is swallowed; an LF anywhere else is data.
// NUL bytes vanish. The first Ctrl-Z byte (26) ends the file for good: nothing
// at or after it is ever read, also not after `rewind`. A line holds at most
// 32,766 bytes; reading a longer one is a Failure ("Illegal function call").
//
// The file is read in blocks (64 KiB unless told otherwise); runs of ordinary
// bytes are copied from the block at once, and `at_end` and the look-ahead
// after a CR only peek into the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/input_file.hpp"

namespace datafile {

inline constexpr std::size_t max_line_length = 32766;

// Where the reader's blocks come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual void seek_to_start() = 0;
  // The size in bytes when known, else 0.
  virtual std::uint64_t size() const { return 0; }
};

// Bytes held in memory (tests and fuzzing).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override { at_ = 0; }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class LineReader {
 public:
  static constexpr std::size_t default_block = std::size_t{1} << 16;

  explicit LineReader(std::size_t block_size = default_block);

  // Opens the named file (its name is looked up ignoring case); throws Failure.
  void open_for_reading(std::string_view name);
  // Reads from a source of the caller's.
  void open_source(std::unique_ptr<ByteSource> source, std::string name);

  // Reads the next line into `target`. When nothing is left, returns false
  // and leaves `target` exactly as it was.
  [[nodiscard]] bool read_line(std::string& target);
  // Reads the next line onto the end of `target`; false, with `target`
  // untouched, when nothing is left.
  [[nodiscard]] bool append_line(std::string& target);
  // True when no further byte can be read; consumes nothing.
  bool at_end();
  void rewind();
  void close();

  bool is_open() const { return source_ != nullptr; }
  base::FileIdentity identity() const { return identity_; }
  // The share of the file consumed so far, 0..100, or -1 when unknown.
  int percent_read() const;

 private:
  bool refill();
  // Reads the next line onto the end of `target`; a byte is ready.
  void take_line(std::string& target);
  // True when a byte can be taken; sets the end state at the end or at Ctrl-Z.
  bool byte_ready();
  [[noreturn]] void line_too_long() const;

  std::size_t block_size_;
  std::unique_ptr<ByteSource> source_;
  std::string name_;
  base::FileIdentity identity_;
  std::vector<char> block_;
  std::size_t fill_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t block_offset_ = 0;  // file offset of block_[0]
  bool end_state_ = false;
  std::uint64_t lines_read_ = 0;
};

}  // namespace datafile
