#include "base/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/threads.hpp"

namespace base {

// The writer thread of a report file and what it shares with the file: one
// buffer at a time is in its hands (`busy`), written while the file's own
// buffer fills again. Everything but the thread is guarded by the mutex.
struct OutputFile::Writer {
  std::mutex mutex;
  std::condition_variable changed;
  std::string pending;
  std::size_t pending_used = 0;
  bool busy = false;
  bool stop = false;
  bool empty_first = false;  // the old content is still to be emptied
  bool failed = false;       // the system refused; nothing further is written
  Failure failure{"", ""};
  bool started = false;  // the writer thread was asked for (it may not have started)
  const Utf8Table* convert = nullptr;  // set before the thread starts
  std::string converted;               // the writer thread's own
  std::thread thread;
  std::thread disposal;  // closes the replaced file, see create
};

namespace {

// Writes all of [data, data + size) to fd; returns 0 or the error number
// (ENOSPC for a write that takes nothing).
int write_fully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

// A new empty file in place of the existing one at `path` (its only name),
// with the same mode and group; -1 when the entry cannot be replaced and
// stays as it is. The new file is made under a name of its own beside the
// old one, never through a link, and then takes the old one's name in one
// step: the name holds the old file or the new one at every moment, and a
// new file that cannot take it is removed again.
int replace_entry(const std::string& path, const struct stat& old) {
  // The entry must be the file itself, not a link that leads to it.
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_dev != old.st_dev ||
      entry.st_ino != old.st_ino) {
    return -1;
  }
  const std::size_t cut = path.find_last_of('/');
  std::string temporary = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + ".wordsnip-XXXXXX";
  // Made with O_EXCL and mode 0600: a name that exists, a link included, is
  // never opened.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Best effort, as when the entry is emptied: the group and the mode stay.
  // A group that cannot be kept gives its permissions to no other group.
  mode_t mode = old.st_mode & 07777;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
  (void)::fchmod(fd, mode);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() {
  try {
    close();
  } catch (const Failure&) {
    // A failure while closing at the end has no further handling.
  }
}

void OutputFile::run_writer(int fd, const std::string& name, Writer& w) {
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.changed.wait(lock, [&] { return w.busy || w.stop; });
    if (!w.busy) return;
    write_pending(fd, name, w, lock);
  }
}

void OutputFile::write_pending(int fd, const std::string& name, Writer& w, std::unique_lock<std::mutex>& lock) {
  const bool failed = w.failed;
  const bool empty_first = w.empty_first;
  lock.unlock();
  // While busy, the pending buffer and the file are this thread's alone.
  int error_number = 0;
  bool emptying = false;
  if (!failed && empty_first && ::ftruncate(fd, 0) != 0) {
    error_number = errno;
    emptying = true;
  }
  if (!failed && error_number == 0) {
    if (w.convert != nullptr) {
      w.converted.clear();
      w.convert->convert(w.pending.data(), w.pending_used, w.converted);
      error_number = write_fully(fd, w.converted.data(), w.converted.size());
    } else {
      error_number = write_fully(fd, w.pending.data(), w.pending_used);
    }
  }
  w.pending_used = 0;
  lock.lock();
  w.empty_first = false;
  if (error_number != 0 && !w.failed) {
    w.failed = true;
    w.failure = Failure(error_number == ENOSPC ? "Disk full" : describe_errno(error_number),
                        (emptying ? "creating " : "writing ") + name);
  }
  w.busy = false;
  w.changed.notify_all();
}

void OutputFile::create(std::string_view name, const FileGuard& guard, std::string_view first_bytes,
                        std::string_view lookup) {
  name_ = std::string(name);
  path_.clear();
  if (lookup.empty()) lookup = name;
  const std::string where = "creating " + name_;
  if (lookup.empty() || is_bad_file_name(lookup)) throw Failure("Bad file name", where);
  const std::string path = resolve_path(lookup);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (guard.holds(FileIdentity{st.st_dev, st.st_ino, true})) throw Failure("File already open", where);
    if (S_ISDIR(st.st_mode)) throw Failure("Path/File access error", where);
  }
  // Opened without truncation first, so that nothing is emptied before its
  // identity has been checked.
  const int fd = open_unless_signalled(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw Failure(describe_open_failure(errno, path), where);
  if (::fstat(fd, &st) != 0) {
    const int error_number = errno;
    ::close(fd);
    throw Failure(describe_errno(error_number), where);
  }
  if (guard.holds(FileIdentity{st.st_dev, st.st_ino, true})) {
    ::close(fd);
    throw Failure("File already open", where);
  }
  path_ = path;  // the report stands there from now on
  bool empty_first = S_ISREG(st.st_mode) && st.st_size > 0;
  int old_fd = -1;
  int file = fd;
  if (empty_first && st.st_nlink == 1 && st.st_uid == ::geteuid()) {
    // Emptying a large file takes the system a while (its pages and blocks
    // are given back one by one). An entry that is the file's only name and
    // ours is replaced by a new file instead, and the old one is let go on a
    // thread of its own: the name holds either the old report or the new one
    // at every moment. Otherwise the file is emptied on the writer thread.
    file = replace_entry(path, st);
    if (file >= 0) {
      old_fd = fd;
      empty_first = false;
    } else {
      file = fd;
    }
  }
  fd_ = file;
  failed_ = false;
  buffer_.assign(first_buffer, '\0');
  used_ = 0;
  grown_ = first_buffer;
  writer_ = std::make_unique<Writer>();
  writer_->empty_first = empty_first;
  writer_->convert = convert_;
  if (old_fd >= 0) {
    writer_->disposal = start_quiet_thread([old_fd] { ::close(old_fd); });
    if (!writer_->disposal.joinable()) ::close(old_fd);
  }
  // The writer thread starts with the first full buffer: a report that
  // never fills one (most of a batch's small files) is written by its
  // flushes alone, and starts none. Emptying an old file may take a while,
  // so then it starts here. Without a writer thread (the system would start
  // none) each buffer is written by the thread that hands it over.
  if (empty_first) start_writer();
  write(first_bytes);
  if (empty_first) {
    hand_over();
  } else {
    flush();
  }
}

void OutputFile::wait_for_writer() {
  std::unique_lock lock(writer_->mutex);
  writer_->changed.wait(lock, [&] { return !writer_->busy; });
  if (writer_->failed && !failed_) {
    failed_ = true;
    throw writer_->failure;
  }
}

void OutputFile::start_writer() {
  writer_->started = true;
  writer_->thread = start_quiet_thread([this] { run_writer(fd_, name_, *writer_); });
}

void OutputFile::hand_over(bool flushing) {
  wait_for_writer();
  if (failed_) {
    used_ = 0;
    return;
  }
  {
    const std::lock_guard lock(writer_->mutex);
    buffer_.swap(writer_->pending);
    writer_->pending_used = used_;
    used_ = 0;
    writer_->busy = true;
  }
  grown_ = std::min(2 * grown_, default_buffer);
  if (buffer_.size() < grown_) buffer_.resize(grown_);
  if (!flushing && !writer_->started) start_writer();
  if (!writer_->thread.joinable()) {  // no writer thread: the buffer is written here
    std::unique_lock lock(writer_->mutex);
    write_pending(fd_, name_, *writer_, lock);
    return;
  }
  writer_->changed.notify_all();
}

void OutputFile::stop_writer() {
  if (!writer_) return;
  {
    const std::lock_guard lock(writer_->mutex);
    writer_->stop = true;
  }
  writer_->changed.notify_all();
  if (writer_->thread.joinable()) writer_->thread.join();
  if (writer_->disposal.joinable()) writer_->disposal.join();
  writer_.reset();
}

void OutputFile::write_through(std::string_view bytes) {
  if (!writer_) throw Failure(describe_errno(EBADF), "writing " + name_);
  while (bytes.size() > buffer_.size() - used_) {
    const std::size_t room = buffer_.size() - used_;
    std::memcpy(buffer_.data() + used_, bytes.data(), room);
    used_ += room;
    bytes.remove_prefix(room);
    hand_over();
  }
  if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputFile::flush() {
  if (fd_ < 0) return;
  if (used_ != 0) hand_over(true);
  wait_for_writer();
}

void OutputFile::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    stop_writer();
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  stop_writer();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace base
