// The suffixes of a compressed file's name, in capitals and without their
// dot: what -z takes off to find the name of the capture inside.
#pragma once

#include <array>
#include <string_view>

namespace input {

inline constexpr std::array<std::string_view, 8> compression_suffixes{"GZ", "BZ2", "XZ", "LZMA",
                                                                      "ZST", "LZ4", "LZ", "Z"};

}  // namespace input
