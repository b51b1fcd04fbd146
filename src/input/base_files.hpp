// The files a base spans beyond the one its run opens, found beside it: a
// JAM base is four files of one name (.JHR headers, .JDT texts, .JDX index,
// .JLR last-read), any of which names the base, and a folder of stored
// messages holds one file per message, <number>.MSG. Names are matched
// whatever the case of a..z (base::resolve_path). The rules on names are
// pure (jam_stem, msg_number); the others look in folders and read files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.hpp"

namespace input {

// A JAM base's path without the extension of one of its files (.JHR, .JDT,
// .JDX, .JLR, any case); a path without one of those is the stem already.
std::string jam_stem(std::string_view path);

// The .JHR of the base that `operand` names (by any of its files or by its
// stem) when that file exists; else `operand` as given, which then fails
// to open as the system says.
std::string jam_header_path(std::string_view operand);

// The .JDT beside the .JHR at `header_path`, as resolve_path finds it (it
// may not exist: opening it then fails).
std::string jam_text_path(std::string_view header_path);

// The base's name for its Area line: the file name of `path` without its
// extension, in capitals.
std::string jam_area_name(std::string_view path);

// The number of a stored message's file name "<digits>.MSG" (any case); none
// for any other name or a number past 2^32.
std::optional<std::uint64_t> msg_number(std::string_view leaf);

// The identity of the file or folder at `path` (through links); unknown
// when there is none.
base::FileIdentity path_identity(const std::string& path);

// True when `path` is a folder (through links).
bool is_folder(const std::string& path);

struct NumberedFile {
  std::uint64_t number = 0;
  std::string path;
};

// The files of `folder` (itself, not below it) named <number>.MSG, in the
// order of their numbers (names of one number in byte order). Throws
// base::Failure when the folder cannot be listed.
std::vector<NumberedFile> msg_folder_files(const std::string& folder);

// The bytes of the file at `path`, read whole; throws base::Failure.
std::string read_whole_file(const std::string& path);

}  // namespace input
