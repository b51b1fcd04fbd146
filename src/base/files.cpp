#include "base/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

OutputFile::~OutputFile() {
  try {
    close();
  } catch (const Failure&) {
    // A failure while closing at the end has no further handling.
  }
}

void OutputFile::create(std::string_view name, const FileIdentity& guard) {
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
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int error_number = errno;
    ::close(fd);
    throw Failure(describe_errno(error_number), where);
  }
  fd_ = fd;
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(default_buffer);
}

void OutputFile::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd_, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      throw Failure(describe_errno(errno), "writing " + name_);
    }
    if (put == 0) {
      failed_ = true;
      throw Failure("Disk full", "writing " + name_);
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void OutputFile::write_through(std::string_view bytes) {
  flush();
  if (bytes.size() >= buffer_.capacity()) {
    write_all(bytes.data(), bytes.size());
  } else {
    buffer_.append(bytes);
  }
}

void OutputFile::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (failed_) {
    buffer_.clear();
    return;
  }
  write_all(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace base
