// Captures read through libarchive: a compressed stream (gzip, bzip2, xz,
// lzma, lzip, zstd, lz4, compress) or an archive (zip, tar, 7z, cpio), told
// apart by their bytes, never by their names, and only those: each through a
// decoder built into the libraries, never a program; a stream that starts as
// another compression is refused by its name. gzip is decompressed here with
// zlib, which checks each member's CRC and length; libarchive reads what it
// holds. libarchive reads forward only:
// the reader walks the entries in the archive's order, and the bytes of the
// entry at hand are read once, by a source that decompresses them on a thread
// of its own a few blocks ahead of the scan, so decompressing and scanning
// overlap and memory stays a few blocks whatever the size or the ratio.
//
// A lone compressed stream is one entry (libarchive's "raw" format behind at
// least one filter). Input with no filter in raw format is no compressed
// file at all: it is read as it stands; so are bytes that only look like an
// archive and give no entry (a tar's end block of NUL bytes, cpio's digits).
#pragma once

#include <memory>
#include <string>

#include "input/byte_source.hpp"

namespace input {

enum class CaptureKind { plain, compressed, archive };

// One entry of an archive, as its header tells it (untrusted).
struct ArchiveEntry {
  std::string path;
  bool regular = false;  // a regular file, neither a link nor a folder nor a device
};

class ArchiveReader {
 public:
  // Reads the bytes of `source` from where it stands; `name` is what the
  // failures name. Looks at the first entry at once; throws Failure with
  // libarchive's words when the input is damaged.
  ArchiveReader(input::ByteSource& source, std::string name);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  CaptureKind kind() const { return kind_; }
  // The compression, as libarchive names it ("gzip"), or "" for none.
  const std::string& compression() const { return compression_; }

  // The next entry: the first one at the first call. False at the end;
  // throws Failure on a damaged archive.
  bool next(ArchiveEntry& entry);
  // The bytes of the entry that `next` gave last, read once. The reader must
  // outlive the source, and `next` must wait until the source is done.
  std::unique_ptr<input::ByteSource> entry_bytes();
  // The share of the input's bytes that libarchive has taken, 0..100, or -1
  // when the input's size is not known (a pipe). Any thread may ask.
  int percent_taken() const;

  // The libarchive handles in being in the process, for the tests.
  static int handles_in_being();

  struct State;

 private:
  // Reads the first header, with the archive formats or as one stream
  // alone; false when the bytes only looked like an archive behind a
  // compression, to be looked at again as one stream.
  bool look(bool archives);
  std::unique_ptr<State> state_;
  CaptureKind kind_ = CaptureKind::plain;
  std::string compression_;
  bool first_given_ = false;
  bool at_end_ = false;
};

}  // namespace input
