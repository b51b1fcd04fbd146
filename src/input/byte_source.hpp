// The sources of bytes that a reader takes its blocks from: the interface,
// a range of another source, and bytes held in memory. The files, the
// compressed files and the archives' entries are sources of their own
// (capture.hpp, archive_reader.hpp, replay_source.hpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "base/input_file.hpp"

namespace input {

// One piece of a text that comes in pieces of whole messages: its bytes,
// where they stand in the text, the share of the input taken while a reader
// of the whole reads them, and what follows them.
struct TextPiece {
  std::string text;
  std::uint64_t offset = 0;
  int percent = -1;
  // The failure that a reader of the whole meets right after the bytes.
  std::exception_ptr failure;
  // Nothing follows the bytes but the failure, if any.
  bool last = false;
};

// Where a reader's blocks come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual void seek_to_start() = 0;
  // The size in bytes when known, else 0.
  virtual std::uint64_t size() const { return 0; }
  // The file the bytes come from, when they come from one.
  virtual base::FileIdentity identity() const { return {}; }
  // Where the first byte read stands in the bytes that size() counts.
  virtual std::uint64_t first_offset() const { return 0; }
  // True when read_at works: the bytes can be read from any offset, by
  // several threads at once.
  virtual bool reads_at() const { return false; }
  // Reads up to `size` bytes from `offset` on, apart from read(); 0 at the end.
  virtual std::size_t read_at(std::uint64_t /*offset*/, char* /*buffer*/, std::size_t /*size*/) const { return 0; }
  // The share of its input taken so far, 0..100, when the source knows it
  // and its reader's place does not tell it (a compressed file: the share of
  // its compressed bytes that the decompressor took); -1 otherwise. Any
  // thread may ask.
  virtual int percent_taken() const { return -1; }
  // True when the text, from where the source stands, can be taken by
  // next_piece instead of read(): each piece whole messages of the section
  // that frames it, so that a reader of its own frames the same lines, in
  // the same states, as a reader of the whole. Asked before the first read.
  virtual bool gives_pieces() const { return false; }
  // The next piece, one at a time (one caller at a time, whichever
  // thread); false once the last was given. The pieces joined are what
  // read() gives. The room of the text that `piece` holds may be kept for
  // a later one.
  virtual bool next_piece(TextPiece& /*piece*/) { return false; }
};

// A piece read as a source of its own (next_piece): its bytes, then the
// failure that follows them at every read past them. Its share read is the
// piece's, its first offset the piece's place in the whole text. The piece
// must outlive it (and its text stay as it is while it is read): the next
// piece may take its room.
class PieceSource final : public ByteSource {
 public:
  explicit PieceSource(const TextPiece& piece) : piece_(piece) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override { at_ = 0; }
  std::uint64_t first_offset() const override { return piece_.offset; }
  int percent_taken() const override { return piece_.percent; }

 private:
  const TextPiece& piece_;
  std::size_t at_ = 0;
};

// The bytes [begin, end) of another source that reads at offsets (which
// must outlive it); `end` may lie past its end. Its share read counts in
// the whole. It reads the whole's blocks that a reader of the whole from
// its first byte on reads, of the size asked for, whole, at the same bytes
// of the range (and at its end the block that begins there): a device that
// fails a read fails it here as there.
class RangeSource : public ByteSource {
 public:
  RangeSource(const ByteSource& whole, std::uint64_t begin, std::uint64_t end)
      : whole_(whole), begin_(begin), end_(std::max(begin, end)), at_(begin) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override { at_ = begin_; }
  std::uint64_t size() const override { return whole_.size(); }
  std::uint64_t first_offset() const override { return begin_; }

 private:
  const ByteSource& whole_;
  std::uint64_t begin_;
  std::uint64_t end_;
  std::uint64_t at_;
};

// Bytes held in memory (tests and fuzzing).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override { at_ = 0; }
  std::uint64_t size() const override { return bytes_.size(); }
  bool reads_at() const override { return true; }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace input
