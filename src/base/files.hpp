// Files by name on Linux. Every component of a path is looked up as it stands
// first, then ignoring the case of a..z; in a directory that cannot be listed,
// as it stands and in capitals. Both "/" and "\" separate directories. The system's refusals
// are described as the user reads them ("File not found", "Disk full").
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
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

// The files a run reads (the message file, the data file), which no file it
// writes may be, whatever name leads to them.
class FileGuard {
 public:
  FileGuard() = default;
  FileGuard(const FileIdentity& file) { add(file); }
  void add(const FileIdentity& file) {
    if (file.known) files_.push_back(file);
  }
  void add(const FileGuard& other) { files_.insert(files_.end(), other.files_.begin(), other.files_.end()); }
  bool holds(const FileIdentity& file) const {
    for (const FileIdentity& guarded : files_) {
      if (guarded == file) return true;
    }
    return false;
  }

 private:
  std::vector<FileIdentity> files_;
};

// The description for a system error number ("File not found", "Disk full").
std::string describe_errno(int error_number);

// The description for a failed open of `path`: "Path not found" when a
// directory on its way does not exist, else as `describe_errno`.
std::string describe_open_failure(int error_number, const std::string& path);

// open(2) of `path`; an open that waits (a FIFO with nobody at its other
// end) is broken off by a terminating signal, which throws Interrupted.
int open_unless_signalled(const std::string& path, int flags, mode_t mode);

// True when the name holds "*", "?" or a control byte.
bool is_bad_file_name(std::string_view name);

// The path of an existing entry that `name` denotes, each component matched
// as it stands, else ignoring the case of a..z (or, where the directory
// cannot be listed, in capitals); components with no match are kept as given,
// so that opening the result fails as the system sees fit.
std::string resolve_path(std::string_view name);

// While one lives, a directory listed to match a name ignoring case is kept
// and asked again instead of being listed anew: a batch over a folder of
// many files would list it for every report name. So is each folder that a
// path goes through, once matched: a batch resolves the paths of its files
// and reports many times over, each component with a call to the system. Names the batch creates
// meanwhile stay unseen by the kept listing, which is sound where the batch
// has refused beforehand every name that two of its files would share
// ignoring case; a name that exists as it stands is always found so. The
// listings are kept for the whole process, under a lock, from the first one
// made until the last one ends: every thread's resolve_path asks them.
class ListingsKept {
 public:
  ListingsKept();
  ~ListingsKept();
  ListingsKept(const ListingsKept&) = delete;
  ListingsKept& operator=(const ListingsKept&) = delete;
};

// Splits a path at its last "/" or "\": the directory part (with the
// separator) and the name part.
std::pair<std::string, std::string> split_path(std::string_view name);

}  // namespace base
