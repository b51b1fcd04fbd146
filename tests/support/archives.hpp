// Compressed streams and archives written in memory by libarchive, for the
// tests and for the seed inputs of the input fuzz target: small fixtures
// made where they are used, never kept as files.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Entry {
  std::string name;
  std::string bytes;
  const char* link = nullptr;  // a symbolic link to this, in place of bytes
};

// An archive of `format` (a libarchive format name, "raw" for a lone stream)
// behind `filter` ("none" for none). Throws std::runtime_error with
// libarchive's words when it cannot be written.
std::string pack(const std::string& format, const std::string& filter, const std::vector<Entry>& entries);

// True when this libarchive can write `filter`.
bool can_write(const std::string& filter);

}  // namespace testing_support
