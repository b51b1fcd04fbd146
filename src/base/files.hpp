// Files on Linux. Names arrive in capitals from the command line, so every
// component of a path is looked up ignoring the case of a..z (an exact match
// wins). Both "/" and "\" separate directories. Failures are thrown as
// Failure with the user-facing description of the system's error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The identity of an open or existing file: its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

// The description for a system error number ("File not found", "Disk full").
std::string describe_errno(int error_number);

// True when the name holds "*", "?" or a control byte.
bool is_bad_file_name(std::string_view name);

// The path of an existing entry that `name` denotes, each component matched
// ignoring the case of a..z; components with no match are kept as given, so
// that opening the result fails as the system sees fit.
std::string resolve_path(std::string_view name);

// Splits a path at its last "/" or "\": the directory part (with the
// separator) and the name part.
std::pair<std::string, std::string> split_path(std::string_view name);

// A file open for reading, by its descriptor.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens `name` (resolved as above); throws Failure.
  void open(std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  // Reads up to `size` bytes; 0 at the end; throws Failure on an error.
  std::size_t read(char* buffer, std::size_t size);
  void seek_to_start();
  void close();
  FileIdentity identity() const { return identity_; }
  const std::string& name() const { return name_; }
  // The size in bytes at opening (0 for what is not a regular file).
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::string name_;
  FileIdentity identity_;
  std::uint64_t size_ = 0;
};

// A report file: created (or emptied) for sequential writing through a
// buffer of its own. A full buffer goes to the file on a writer thread of the
// file's own while the next one fills, so the scan does not wait for the
// system; `flush` and `close` wait until every byte handed to `write` is in
// the file. The first refusal of the system is thrown as Failure from the
// next `write` that hands over a buffer, or from `flush` or `close`; what
// the file received before it stays, nothing after it is written.
class OutputFile {
 public:
  static constexpr std::size_t default_buffer = std::size_t{1} << 18;

  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates `name`, or empties the existing entry of the same name ignoring
  // case, refusing a file that is `guard` itself ("File already open"), and
  // writes `first_bytes` at once, so that a file that cannot be written fails
  // here. An existing file that has this one name and is ours is replaced by
  // a new one with its permissions; any other is emptied on the writer
  // thread before anything else is written, and the first bytes follow there.
  void create(std::string_view name, const FileIdentity& guard, std::string_view first_bytes = {});
  bool is_open() const { return fd_ >= 0; }
  void write(std::string_view bytes) {
    if (bytes.size() <= buffer_.size() - used_) {
      if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      write_through(bytes);
    }
  }
  // `bytes`, then CR LF.
  void write_line(std::string_view bytes) {
    if (bytes.size() + 2 <= buffer_.size() - used_) {
      char* out = buffer_.data() + used_;
      if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
      out[bytes.size()] = '\r';
      out[bytes.size() + 1] = '\n';
      used_ += bytes.size() + 2;
    } else {
      write(bytes);
      write("\r\n");
    }
  }
  // Room for `size` bytes (at most `default_buffer`) at the end of what has
  // been written, for the caller to fill and then `commit`.
  char* claim(std::size_t size) {
    if (size > buffer_.size() - used_) hand_over();
    return buffer_.data() + used_;
  }
  void commit(std::size_t size) { used_ += size; }
  void flush();
  // Flushes and closes; a file that failed is closed without a further try.
  void close();
  const std::string& name() const { return name_; }

 private:
  struct Writer;

  void write_through(std::string_view bytes);
  // Hands the buffer to the writer thread once it has written the one before.
  void hand_over();
  // Waits until the writer thread has written all it was given.
  void wait_for_writer();
  void stop_writer();
  static void run_writer(int fd, const std::string& name, Writer& w);

  int fd_ = -1;
  bool failed_ = false;
  std::string name_;
  std::string buffer_;  // always default_buffer bytes, of which used_ are written
  std::size_t used_ = 0;
  std::unique_ptr<Writer> writer_;
};

}  // namespace base
