// The nine palette entries and the two built-in sets. Colour numbers are the
// PC text colours: foreground 0..15 (16..31 blinking), background 0..7.
#pragma once

#include <array>

namespace console {

using Palette = std::array<int, 9>;

inline constexpr Palette colour_set{0, 1, 2, 4, 7, 9, 14, 25, 20};
inline constexpr Palette monochrome_set{0, 0, 7, 15, 7, 15, 15, 31, 16};

// The colour of the notice box shadow on a colour display (dark grey).
inline constexpr int shadow_colour = 8;

}  // namespace console
