#include "base/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/bytes.hpp"
#include "base/signals.hpp"

namespace base {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (capital_of[static_cast<unsigned char>(a[i])] != capital_of[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

// A directory's entries by their names with a..z folded, each group sorted.
using Listing = std::map<std::string, std::vector<std::string>>;

// The listings a batch keeps while it runs (see ListingsKept).
std::mutex kept_mutex;
int kept_depth = 0;                      // guarded by kept_mutex
std::map<std::string, Listing> kept;     // guarded by kept_mutex
// The folders that paths went through meanwhile: a folder's path as
// resolved, a NUL and a component as given, to the folder that it names.
// Only components that named a folder (no link) are kept; a path's last
// component, the file itself, is always asked anew.
std::map<std::string, std::string, std::less<>> kept_folders;  // guarded by kept_mutex

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(capital_of[static_cast<unsigned char>(c)]);
  return out;
}

// The entries of `dir` that match `component` ignoring case, sorted; false
// when the directory cannot be listed.
bool list_matches(const std::string& dir, const std::string& component, std::vector<std::string>& matches) {
  // Held through the whole listing, so kept_depth cannot change between filling the listing and
  // storing it; other threads that need a listing wait meanwhile.
  const std::unique_lock lock(kept_mutex);
  if (kept_depth > 0) {
    const auto at = kept.find(dir);
    if (at != kept.end()) {
      const auto group = at->second.find(folded(component));
      // A name without a group leaves `matches` empty but still returns true: the directory was
      // listed and holds no such name. False would send the caller to the try in capitals.
      if (group != at->second.end()) matches = group->second;
      return true;
    }
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  Listing listing;
  while (dirent* entry = ::readdir(d)) {
    if (kept_depth > 0) {
      listing[folded(entry->d_name)].emplace_back(entry->d_name);
    } else if (same_ignoring_case(entry->d_name, component)) {
      matches.emplace_back(entry->d_name);
    }
  }
  ::closedir(d);
  if (kept_depth > 0) {
    for (auto& [name, group] : listing) std::sort(group.begin(), group.end());
    const auto group = listing.find(folded(component));
    if (group != listing.end()) matches = group->second;
    kept[dir] = std::move(listing);
  }
  // readdir gives no particular order; sorting by bytes makes the caller's front() a steady
  // choice. With "Report.txt" and "REPORT.TXT" both present, "REPORT.TXT" wins.
  std::sort(matches.begin(), matches.end());
  return true;
}

// The entry of `directory` named `component`, exactly or ignoring case. A
// directory that can be entered but not listed is asked for the name in
// capitals as well.
std::string match_component(const std::string& directory, const std::string& component) {
  const std::string dir = directory.empty() ? "." : directory;
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as an entry with this
  // exact name.
  if (::lstat((dir + "/" + component).c_str(), &st) == 0) return component;
  std::vector<std::string> matches;
  if (!list_matches(dir, component, matches)) {
    std::string capitals = component;
    upper_case(capitals);
    if (::lstat((dir + "/" + capitals).c_str(), &st) == 0) return capitals;
    return component;
  }
  if (matches.empty()) return component;
  return matches.front();
}

// match_component for a component that a path goes through: while
// listings are kept, a folder once matched is not asked again.
std::string match_folder(const std::string& directory, const std::string& component) {
  std::string key = directory;
  key += '\0';
  key += component;
  bool keeping = false;
  {
    const std::lock_guard lock(kept_mutex);
    keeping = kept_depth > 0;
    const auto at = keeping ? kept_folders.find(key) : kept_folders.end();
    if (at != kept_folders.end()) return at->second;
  }
  // match_component takes the lock itself.
  if (!keeping) return match_component(directory, component);
  std::string found = match_component(directory, component);
  struct stat st {};
  const std::string dir = directory.empty() ? "." : directory;
  if (::lstat((dir + "/" + found).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    const std::lock_guard lock(kept_mutex);
    if (kept_depth > 0) kept_folders.emplace(std::move(key), found);
  }
  return found;
}

// The directory part of a resolved path exists as a directory.
bool parent_exists(const std::string& path) {
  const auto cut = path.find_last_of('/');
  if (cut == std::string::npos) return true;
  // For "/x" the cut is 0 and substr would give an empty parent, so the root is named outright.
  const std::string parent = cut == 0 ? "/" : path.substr(0, cut);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

std::string describe_open_failure(int error_number, const std::string& path) {
  // ENOENT is reported both for a missing file and for a missing directory on the way; looking at
  // the parent tells the two apart.
  if (error_number == ENOENT && !parent_exists(path)) return "Path not found";
  return describe_errno(error_number);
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
    const bool last = j == name.size() || name.find_first_not_of("/\\", j) == std::string_view::npos;
    const std::string found = (component == "." || component == "..") ? component
                              : last                                 ? match_component(directory, component)
                                                                     : match_folder(directory, component);
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += found;
    i = j;
    while (i < name.size() && is_separator(name[i])) ++i;
  }
  return resolved;
}

ListingsKept::ListingsKept() {
  const std::lock_guard lock(kept_mutex);
  ++kept_depth;
}

ListingsKept::~ListingsKept() {
  const std::lock_guard lock(kept_mutex);
  if (--kept_depth == 0) {
    kept.clear();
    kept_folders.clear();
  }
}

int open_unless_signalled(const std::string& path, int flags, mode_t mode) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    // Throws when the signal was a terminating one; after any other signal the open is tried
    // again.
    check_signal();
  }
}

}  // namespace base
