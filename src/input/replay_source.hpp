// A stream read once. A pipe, a FIFO or a device cannot be rewound, yet a run
// reads the start of its capture twice: the learning pass, then the scan from
// the first byte. The replay source keeps every byte it reads until its last
// allowed rewind, gives them again after that rewind, then goes on reading
// the stream: whoever reads it sees the bytes a file would give. Once reading
// passes the kept bytes after the last rewind, they are dropped, and a
// further rewind is a failure ("Illegal seek").
//
// The kept bytes stay in memory up to a bound (4 MiB unless told), past it
// in a temporary file that has no name (in $TMPDIR, else /tmp), so a learning
// pass that reads far costs disk, not memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input/byte_source.hpp"

namespace input {

// Bytes appended and read back from any offset: in memory up to the bound,
// then in an unnamed temporary file.
class KeptBytes {
 public:
  KeptBytes(std::size_t memory_bound, std::string what) : memory_bound_(memory_bound), what_(std::move(what)) {}
  KeptBytes(const KeptBytes&) = delete;
  KeptBytes& operator=(const KeptBytes&) = delete;
  ~KeptBytes();

  void append(const char* bytes, std::size_t size);
  // Up to `size` bytes from `offset` on; 0 at the end.
  std::size_t read(std::uint64_t offset, char* buffer, std::size_t size) const;
  std::uint64_t size() const { return size_; }
  bool on_disk() const { return fd_ >= 0; }
  void clear();

 private:
  void spill();

  std::size_t memory_bound_;
  std::string what_;  // what the failures say was being done
  std::string memory_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class ReplaySource : public input::ByteSource {
 public:
  static constexpr std::size_t default_memory_bound = std::size_t{4} << 20;

  // `rewinds`: how many rewinds the reader makes (one for a run: after its
  // learning pass; one more when something looked at the start first).
  ReplaySource(std::unique_ptr<input::ByteSource> stream, std::string name, int rewinds = 1,
               std::size_t memory_bound = default_memory_bound);
  std::size_t read(char* buffer, std::size_t size) override;
  void seek_to_start() override;
  base::FileIdentity identity() const override { return stream_->identity(); }
  // Keeps nothing more and makes no more rewinds: whoever reads on has
  // what it needs of the start (libarchive, once it found a compressed file).
  void stop_keeping();
  // For the tests: whether the kept bytes went to the temporary file.
  bool kept_on_disk() const { return kept_.on_disk(); }

 private:
  std::unique_ptr<input::ByteSource> stream_;
  std::string name_;
  int rewinds_left_;
  KeptBytes kept_;
  std::uint64_t replay_at_ = 0;
  bool replaying_ = false;
  bool dropped_ = false;  // read past the kept bytes after the last rewind
};

}  // namespace input
