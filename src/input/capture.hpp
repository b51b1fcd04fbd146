// Opening a capture for a run or a check. A regular file is read as it
// stands, rewound and read at any offset (the scan's threads). A FIFO, a pipe,
// a device or standard input is read once: its start is kept for the rewind
// after the learning pass (replay_source.hpp). With -z the bytes are looked
// at first: a compressed stream is read through its decompressor (once, also
// from a pipe), an archive gives its entries, and anything else is read as
// without -z.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "input/byte_source.hpp"
#include "input/archive_reader.hpp"

namespace input {

// The operand that names standard input.
inline constexpr std::string_view standard_input = "-";

// An archive's entries, read in order, with the file they come from.
struct Archive {
  std::unique_ptr<input::ByteSource> file;
  std::unique_ptr<ArchiveReader> reader;
  // The bytes of the entry that reader->next gave last, ready for a run
  // (its learning pass rewinds once). The archive must outlive them.
  std::unique_ptr<input::ByteSource> entry_for_run(const std::string& name);
};

struct Capture {
  CaptureKind kind = CaptureKind::plain;
  std::unique_ptr<input::ByteSource> bytes;  // plain and compressed: everything behind them is theirs
  std::unique_ptr<Archive> archive;             // archive
};

// Opens what the user knows as `name`, found by `path` (by `name` when
// empty); "-" as `path` is standard input. Throws Failure.
Capture open_capture(std::string_view name, std::string_view path, bool decompress);
// The same for bytes of the caller's: a source that reads at offsets is a
// file, any other a stream read once.
Capture open_source(std::unique_ptr<input::ByteSource> source, std::string_view name, bool decompress);

// `name` without its last suffix when that is one of a compressed file's
// (.gz .bz2 .xz .lzma .zst .lz4 .lz .Z, in any case), else `name` itself.
std::string without_compression_suffix(std::string_view name);

}  // namespace input
