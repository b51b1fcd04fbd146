#include "batch/walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/files.hpp"

namespace batch {
namespace {

enum class Kind { file, folder, other };

// What an entry of the open folder `dir` is, never through a link.
Kind kind_of(DIR* dir, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return Kind::file;
    case DT_DIR: return Kind::folder;
    case DT_UNKNOWN: break;
    default: return Kind::other;
  }
  struct stat st {};
  if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::other;
  if (S_ISREG(st.st_mode)) return Kind::file;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  return Kind::other;
}

std::string joined(const std::string& root, const std::string& below) {
  if (root.empty() || root.back() == '/') return root + below;
  return root + "/" + below;
}

}  // namespace

std::vector<WalkEntry> walk_folder(const std::string& root) {
  // The folder given is found as every FILE is (whatever its case) and
  // followed when it is a link; the paths shown begin with it as given.
  const std::string opened_root = base::resolve_path(root);
  std::vector<WalkEntry> entries;
  std::vector<std::string> to_read{""};  // folders below the root, each with its "/" at the end
  while (!to_read.empty()) {
    const std::string folder = std::move(to_read.back());
    to_read.pop_back();
    const std::string path = folder.empty() ? root : joined(root, folder);
    const std::string opened = folder.empty() ? opened_root : joined(opened_root, folder);
    const int no_follow = folder.empty() ? 0 : O_NOFOLLOW;
    const int fd = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | no_follow | O_CLOEXEC | O_NONBLOCK);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      std::string shown = folder.empty() ? root : path;
      if (!folder.empty()) shown.pop_back();  // the folder's name without the "/" behind it
      entries.push_back({shown, folder, base::describe_errno(error)});
      continue;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      switch (kind_of(dir, *entry)) {
        case Kind::file: entries.push_back({joined(root, folder + name), folder, {}}); break;
        case Kind::folder: to_read.push_back(folder + name + "/"); break;
        case Kind::other: break;
      }
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.path < b.path; });
  return entries;
}

}  // namespace batch
