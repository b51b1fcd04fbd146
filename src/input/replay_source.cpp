#include "input/replay_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/failure.hpp"
#include "base/files.hpp"

namespace input {
namespace {

std::string temporary_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? std::string(dir) : std::string("/tmp");
}

// A file for reading and writing that no name leads to: it goes away with
// its descriptor. -1 with errno set when none can be made.
int unnamed_file() {
  const std::string dir = temporary_folder();
#ifdef O_TMPFILE
  // O_EXCL here forbids giving the file a name later. Where the system or the folder's file system
  // cannot do this, the named way below is tried.
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = dir + "/wordsnip-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int made = ::mkostemp(path.data(), O_CLOEXEC);
  // Unlinked only on success, so after a failure errno is still that of mkostemp.
  if (made >= 0) ::unlink(path.data());
  return made;
}

}  // namespace

KeptBytes::~KeptBytes() { clear(); }

void KeptBytes::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Swapping with an empty string releases the memory, which `clear()` on the string need not do.
  std::string().swap(memory_);
  size_ = 0;
}

// Moves the memory to the start of the file. `size_` stays as it is, so `append` goes on writing
// right behind these bytes.
void KeptBytes::spill() {
  fd_ = unnamed_file();
  if (fd_ < 0) throw base::Failure(base::describe_errno(errno), what_);
  const char* at = memory_.data();
  std::size_t left = memory_.size();
  while (left > 0) {
    const ssize_t put = ::write(fd_, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw base::Failure(base::describe_errno(put < 0 ? errno : ENOSPC), what_);
    at += put;
    left -= static_cast<std::size_t>(put);
  }
  std::string().swap(memory_);
}

void KeptBytes::append(const char* bytes, std::size_t size) {
  // Filling the bound exactly stays in memory; one byte more moves everything to the file, where
  // it stays until `clear`.
  if (fd_ < 0 && memory_.size() + size > memory_bound_) spill();
  if (fd_ < 0) {
    memory_.append(bytes, size);
  } else {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(size_ + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw base::Failure(base::describe_errno(put < 0 ? errno : ENOSPC), what_);
      done += static_cast<std::size_t>(put);
    }
  }
  size_ += size;
}

std::size_t KeptBytes::read(std::uint64_t offset, char* buffer, std::size_t size) const {
  if (offset >= size_) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
  if (fd_ < 0) {
    std::copy_n(memory_.data() + offset, n, buffer);
    return n;
  }
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // The range was checked against `size_`, so finding no bytes here means the file lost some,
    // and that is a failure and not an end.
    if (got <= 0) throw base::Failure(base::describe_errno(got < 0 ? errno : EIO), what_);
    return static_cast<std::size_t>(got);
  }
}

ReplaySource::ReplaySource(std::unique_ptr<input::ByteSource> stream, std::string name, int rewinds,
                           std::size_t memory_bound)
    : stream_(std::move(stream)),
      name_(std::move(name)),
      rewinds_left_(rewinds),
      kept_(memory_bound, "keeping the start of " + name_) {}

// A read does not mix kept and fresh bytes: with 10 kept, asking for 16 gives 10, and the next
// call finds the store used up and turns to the stream. With a rewind still left, the fresh bytes
// are added to the store.
std::size_t ReplaySource::read(char* buffer, std::size_t size) {
  if (replaying_) {
    const std::size_t n = kept_.read(replay_at_, buffer, size);
    replay_at_ += n;
    // A request for 0 bytes also gets 0, which must not be taken for the end of the kept bytes.
    if (n > 0 || size == 0) return n;
    replaying_ = false;
    if (rewinds_left_ == 0) {
      kept_.clear();
      dropped_ = true;
    }
  }
  const std::size_t n = stream_->read(buffer, size);
  if (rewinds_left_ > 0) kept_.append(buffer, n);
  return n;
}

void ReplaySource::stop_keeping() {
  rewinds_left_ = 0;
  // In the middle of a replay the kept bytes are still needed; `read` drops them when it has
  // passed them.
  if (!replaying_) {
    kept_.clear();
    dropped_ = true;
  }
}

void ReplaySource::seek_to_start() {
  // During the last replay a further rewind still works, since the store is whole until the reader
  // has passed it.
  if (dropped_ || (rewinds_left_ == 0 && !replaying_)) throw base::Failure("Illegal seek", "rewinding " + name_);
  if (rewinds_left_ > 0) --rewinds_left_;
  replaying_ = true;
  replay_at_ = 0;
}

}  // namespace input
