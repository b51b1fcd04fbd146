// Reading an input file (the data file, the message file) in blocks, by its
// descriptor. Failures are thrown as Failure with the description of the
// system's error and what was being done ("opening CAPTURE.TXT").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/files.hpp"

namespace base {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens the file the user knows as `name`, found by `lookup` (by `name`
  // when that is empty) as `resolve_path` finds it; throws Failure.
  void open(std::string_view name, std::string_view lookup = {});
  // Reads from a descriptor of the caller's (standard input), which it closes
  // when done; the user knows it as `name`.
  void adopt(int fd, std::string name);
  bool is_open() const { return fd_ >= 0; }
  // Reads up to `size` bytes; 0 at the end; throws Failure on an error.
  std::size_t read(char* buffer, std::size_t size);
  // Reads up to `size` bytes from `offset` on, leaving the position alone
  // (several threads may read so at once); 0 at the end; throws Failure.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
  void seek_to_start();
  void close();
  FileIdentity identity() const { return identity_; }
  const std::string& name() const { return name_; }
  // The size in bytes at opening (0 for what is not a regular file).
  std::uint64_t size() const { return size_; }
  // True for a regular file: it can be rewound and read from any offset.
  bool is_regular() const { return regular_; }

 private:
  int fd_ = -1;
  std::string name_;
  FileIdentity identity_;
  std::uint64_t size_ = 0;
  bool regular_ = false;
};

}  // namespace base
