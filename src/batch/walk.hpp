// The walk of a folder (-r). Every entry below the folder is looked at by
// its own type, as the folder lists it (lstat when the folder does not say),
// and nothing met is ever opened but a folder: a symbolic link is never
// followed, to a folder or to a file, so a walk cannot loop and stays inside
// the tree; FIFOs, devices and sockets are passed over. Folders are opened
// with O_NOFOLLOW, so one replaced by a link while the walk goes on is not
// entered. A folder that cannot be read is an entry of its own with the
// system's reason, and the walk goes on with the others. The entries come
// in the byte order of their paths.
#pragma once

#include <string>
#include <vector>

namespace batch {

struct WalkEntry {
  std::string path;      // the folder given, "/", and the path below it
  std::string folder;    // the file's folder below the one given ("" or "a/b/")
  std::string error;     // set for a folder that could not be read: why
};

// The regular files below `root` (a folder, as given: found whatever its
// case, and followed when it is a link) and the folders that could not be
// read.
std::vector<WalkEntry> walk_folder(const std::string& root);

}  // namespace batch
