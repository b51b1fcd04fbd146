// The report writer: a file written through buffers that a thread of its
// own hands to the system, and the two ways an old report of the same name
// gives way to the new one (replaced by a new file, or emptied in place).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/encoding.hpp"
#include "base/files.hpp"

namespace base {

// A report file: created (or emptied) for sequential writing through a
// buffer of its own. A full buffer goes to the file on a writer thread of the
// file's own while the next one fills, so the scan does not wait for the
// system. The buffers start small and double with each hand-over up to
// `default_buffer`: a short report takes little memory, a long one is
// written in large pieces; `flush` and `close` wait until every byte handed to `write` is in
// the file. The first refusal of the system is thrown as Failure from the
// next `write` that hands over a buffer, or from `flush` or `close`; what
// the file received before it stays, nothing after it is written.
//
// A file converted to UTF-8 (convert_to_utf8 before create) takes the same
// bytes and writes each by the table, on the writer thread.
class OutputFile {
 public:
  static constexpr std::size_t default_buffer = std::size_t{1} << 18;
  static constexpr std::size_t first_buffer = std::size_t{1} << 13;

  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates `name`, or empties the existing entry of the same name ignoring
  // case, refusing a file that `guard` holds ("File already open"), and
  // writes `first_bytes` at once, so that a file that cannot be written fails
  // here. An existing file that has this one name and is ours is replaced by
  // a new one with its mode and group, which takes the name in one step
  // before anything is written to it; any other (or one that cannot be
  // replaced) is emptied on the writer thread before anything else is
  // written, and the first bytes follow there.
  // `lookup`, when given, is what the file named `name` is looked up by.
  void create(std::string_view name, const FileGuard& guard, std::string_view first_bytes = {},
              std::string_view lookup = {});
  bool is_open() const { return fd_ >= 0; }
  // Null: bytes as they are.
  void convert_to_utf8(const Utf8Table* table) { convert_ = table; }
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
    if (size > buffer_.size() - used_) {
      if (used_ > 0) hand_over();
      if (size > buffer_.size()) buffer_.resize(std::min(std::max(size, 2 * buffer_.size()), default_buffer));
    }
    return buffer_.data() + used_;
  }
  void commit(std::size_t size) { used_ += size; }
  void flush();
  // Flushes and closes; a file that failed is closed without a further try.
  void close();
  const std::string& name() const { return name_; }
  // The path of the file that `create` opened, which is on disk from then
  // on; empty before, and when it could not open one.
  const std::string& path() const { return path_; }

 private:
  struct Writer;

  void write_through(std::string_view bytes);
  // Hands the buffer to the writer thread once it has written the one before;
  // a flush before the first full buffer writes it here.
  void hand_over(bool flushing = false);
  void start_writer();
  // Waits until the writer thread has written all it was given.
  void wait_for_writer();
  void stop_writer();
  static void run_writer(int fd, const std::string& name, Writer& w);
  // Writes the pending buffer (busy, `lock` held on entry and on return).
  static void write_pending(int fd, const std::string& name, Writer& w, std::unique_lock<std::mutex>& lock);

  int fd_ = -1;
  bool failed_ = false;
  const Utf8Table* convert_ = nullptr;
  std::string name_;
  std::string path_;
  std::string buffer_;  // of which used_ bytes are written
  std::size_t used_ = 0;
  std::size_t grown_ = 0;  // the size that each buffer handed back is given
  std::unique_ptr<Writer> writer_;
};

}  // namespace base
