/*
 * Holds one descriptor and reads blocks from it, either in sequence or at given offsets. open and
 * adopt both drop the earlier file first, then take identity, kind and size from the descriptor
 * itself, so these describe the file actually held. The read calls need one of the two to have
 * succeeded.
 */
#include "base/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.hpp"
#include "base/signals.hpp"

namespace base {

InputFile::~InputFile() { close(); }

void InputFile::open(std::string_view name, std::string_view lookup) {
  close();
  name_ = std::string(name);
  if (lookup.empty()) lookup = name;
  const std::string where = "opening " + name_;
  if (lookup.empty() || is_bad_file_name(lookup)) throw Failure("Bad file name", where);
  const std::string path = resolve_path(lookup);
  const int fd = open_unless_signalled(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) throw Failure(describe_open_failure(errno, path), where);
  struct stat st {};
  // Linux lets a directory be opened for reading, so it is refused here. The descriptor is not yet
  // in fd_, so it must be closed by hand before the throw.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Failure("Path/File access error", where);
  }
  fd_ = fd;
  identity_ = FileIdentity{st.st_dev, st.st_ino, true};
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void InputFile::adopt(int fd, std::string name) {
  close();
  name_ = std::move(name);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // The descriptor belongs to this object from the call on, even when it is refused.
    if (fd >= 0) ::close(fd);
    throw Failure("Path/File access error", "opening " + name_);
  }
  fd_ = fd;
  identity_ = FileIdentity{st.st_dev, st.st_ino, true};
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    // Checked on each round, so a read broken off by a terminating signal ends here instead of
    // being retried.
    check_signal();
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    throw Failure(describe_errno(errno), "reading " + name_);
  }
}

std::size_t InputFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    throw Failure(describe_errno(errno), "reading " + name_);
  }
}

void InputFile::seek_to_start() {
  // Fails for a pipe, which has no position to return to.
  if (::lseek(fd_, 0, SEEK_SET) < 0) throw Failure(describe_errno(errno), "rewinding " + name_);
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the file as closed, so that the destructor does not close a number the system may have
  // given out again.
  fd_ = -1;
}

}  // namespace base
