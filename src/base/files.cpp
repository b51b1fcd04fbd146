#include "base/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/signals.hpp"

namespace base {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

// The entry of `directory` named `component`, exactly or ignoring case.
std::string match_component(const std::string& directory, const std::string& component) {
  const std::string dir = directory.empty() ? "." : directory;
  const std::string exact = dir + "/" + component;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return component;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return component;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(d)) {
    if (same_ignoring_case(entry->d_name, component)) matches.emplace_back(entry->d_name);
  }
  ::closedir(d);
  if (matches.empty()) return component;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

// The directory part of a resolved path exists as a directory.
bool parent_exists(const std::string& path) {
  const auto cut = path.find_last_of('/');
  if (cut == std::string::npos) return true;
  const std::string parent = cut == 0 ? "/" : path.substr(0, cut);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string describe_open_failure(int error_number, const std::string& path) {
  if (error_number == ENOENT && !parent_exists(path)) return "Path not found";
  return describe_errno(error_number);
}

}  // namespace

std::string describe_errno(int error_number) {
  switch (error_number) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS: return "Permission denied";
    case EISDIR: return "Path/File access error";
    case EMFILE:
    case ENFILE: return "Too many files";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return "Disk full";
    case EIO: return "Device I/O error";
    case ENAMETOOLONG:
    case EILSEQ: return "Bad file name";
    case ENOMEM: return "Out of memory";
    case ENXIO:
    case ENODEV: return "Disk not ready";
    default: return std::strerror(error_number);
  }
}

bool is_bad_file_name(std::string_view name) {
  for (unsigned char c : name) {
    if (c == '*' || c == '?' || c < 32 || c == 127) return true;
  }
  return false;
}

std::pair<std::string, std::string> split_path(std::string_view name) {
  const auto cut = name.find_last_of("/\\");
  if (cut == std::string_view::npos) return {std::string(), std::string(name)};
  return {std::string(name.substr(0, cut + 1)), std::string(name.substr(cut + 1))};
}

std::string resolve_path(std::string_view name) {
  std::string resolved;
  std::size_t i = 0;
  if (!name.empty() && is_separator(name[0])) {
    resolved.push_back('/');
    while (i < name.size() && is_separator(name[i])) ++i;
  }
  while (i < name.size()) {
    std::size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    const std::string component(name.substr(i, j - i));
    std::string directory = resolved;
    if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    const std::string found =
        (component == "." || component == "..") ? component : match_component(directory, component);
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += found;
    i = j;
    while (i < name.size() && is_separator(name[i])) ++i;
  }
  return resolved;
}

// ---- InputFile

InputFile::~InputFile() { close(); }

void InputFile::open(std::string_view name) {
  close();
  name_ = std::string(name);
  const std::string where = "opening " + name_;
  if (name.empty() || is_bad_file_name(name)) throw Failure("Bad file name", where);
  const std::string path = resolve_path(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(describe_open_failure(errno, path), where);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Failure("Path/File access error", where);
  }
  fd_ = fd;
  identity_ = FileIdentity{st.st_dev, st.st_ino, true};
  size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    check_signal();
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    throw Failure(describe_errno(errno), "reading " + name_);
  }
}

void InputFile::seek_to_start() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) throw Failure(describe_errno(errno), "rewinding " + name_);
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- OutputFile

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

// Starts a thread that leaves the terminating signals to the main thread,
// which unwinds on them.
template <typename F>
std::thread quiet_thread(F&& f) {
  const sigset_t handled = terminating_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &handled, &before);
  std::thread thread;
  try {
    thread = std::thread(std::forward<F>(f));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw Failure("Out of memory", "starting a thread");
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

// A new empty file in place of the existing one at `path` (its only name),
// with the same permissions; -1 when the entry cannot be replaced and stays.
int replace_entry(const std::string& path, const struct stat& old, const std::string& where) {
  // The entry must be the file itself, not a link that leads to it.
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_dev != old.st_dev ||
      entry.st_ino != old.st_ino) {
    return -1;
  }
  if (::unlink(path.c_str()) != 0) return -1;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw Failure(describe_open_failure(errno, path), where);
  // Best effort, as when the entry is emptied: the group and the mode stay.
  (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)::fchmod(fd, old.st_mode & 07777);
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
    if (!failed && error_number == 0) error_number = write_fully(fd, w.pending.data(), w.pending_used);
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
}

void OutputFile::create(std::string_view name, const FileIdentity& guard, std::string_view first_bytes) {
  name_ = std::string(name);
  const std::string where = "creating " + name_;
  if (name.empty() || is_bad_file_name(name)) throw Failure("Bad file name", where);
  const std::string path = resolve_path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (guard == FileIdentity{st.st_dev, st.st_ino, true}) throw Failure("File already open", where);
    if (S_ISDIR(st.st_mode)) throw Failure("Path/File access error", where);
  }
  // Opened without truncation first, so that nothing is emptied before its
  // identity has been checked.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw Failure(describe_open_failure(errno, path), where);
  if (::fstat(fd, &st) != 0) {
    const int error_number = errno;
    ::close(fd);
    throw Failure(describe_errno(error_number), where);
  }
  if (guard == FileIdentity{st.st_dev, st.st_ino, true}) {
    ::close(fd);
    throw Failure("File already open", where);
  }
  bool empty_first = S_ISREG(st.st_mode) && st.st_size > 0;
  int old_fd = -1;
  int file = fd;
  if (empty_first && st.st_nlink == 1 && st.st_uid == ::geteuid()) {
    // Emptying a large file takes the system a while (its pages and blocks
    // are given back one by one). An entry that is the file's only name and
    // ours is replaced by a new file instead, and the old one is let go on a
    // thread of its own: the name holds either the old report or the new one
    // at every moment. Otherwise the file is emptied on the writer thread.
    try {
      file = replace_entry(path, st, where);
    } catch (...) {
      ::close(fd);
      throw;
    }
    if (file >= 0) {
      old_fd = fd;
      empty_first = false;
    } else {
      file = fd;
    }
  }
  fd_ = file;
  failed_ = false;
  buffer_.assign(default_buffer, '\0');
  used_ = 0;
  writer_ = std::make_unique<Writer>();
  writer_->pending.assign(default_buffer, '\0');
  writer_->empty_first = empty_first;
  if (old_fd >= 0) {
    try {
      writer_->disposal = quiet_thread([old_fd] { ::close(old_fd); });
    } catch (const Failure&) {
      ::close(old_fd);
    }
  }
  writer_->thread = quiet_thread([this] { run_writer(fd_, name_, *writer_); });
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

void OutputFile::hand_over() {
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
  if (used_ != 0) hand_over();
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
