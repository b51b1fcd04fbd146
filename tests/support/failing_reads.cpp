// A failing device for tests, loaded into the program with LD_PRELOAD: every
// read of the file named by FAILING_READS_FILE (its last path component)
// that would take the byte at offset FAILING_READS_BYTE fails whole with
// EIO, nothing read, as a disk fails a request that touches a bad sector.
// Reads that stop before the byte, or start after it, work.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Read = ssize_t (*)(int, void*, size_t);
using ReadAt = ssize_t (*)(int, void*, size_t, off_t);

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True when a read of `size` bytes from `offset` of `fd` takes the bad byte.
bool takes_bad_byte(int fd, off_t offset, size_t size) {
  const char* file = std::getenv("FAILING_READS_FILE");
  const char* byte = std::getenv("FAILING_READS_BYTE");
  if (file == nullptr || byte == nullptr || size == 0 || offset < 0) return false;
  const long long bad = std::atoll(byte);
  if (bad < offset || static_cast<unsigned long long>(bad - offset) >= size) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* leaf = std::strrchr(path, '/');
  return std::strcmp(leaf == nullptr ? path : leaf + 1, file) == 0;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  static const Read real = next<Read>("read");
  if (takes_bad_byte(fd, lseek(fd, 0, SEEK_CUR), size)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static const ReadAt real = next<ReadAt>("pread");
  if (takes_bad_byte(fd, offset, size)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  static const ReadAt real = next<ReadAt>("pread64");
  if (takes_bad_byte(fd, offset, size)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size, offset);
}

}  // extern "C"
