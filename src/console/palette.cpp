#include "console/palette.hpp"

#include <array>

namespace console {
namespace {

using Entries = std::array<int, 9>;
constexpr Entries colour_set{0, 1, 2, 4, 7, 9, 14, 25, 20};
constexpr Entries monochrome_set{0, 0, 7, 15, 7, 15, 15, 31, 16};

constexpr int black = 0;
constexpr int light_grey = 7;
constexpr int dark_grey = 8;
}  // namespace

Colours Palette::colours(Role role) const {
  const Entries& e = monochrome_ ? monochrome_set : colour_set;
  const bool mono = monochrome_;
  switch (role) {
    case Role::frame: return {e[5], e[0]};
    // A monochrome menu is light grey on black: while it is drawn, entries
    // 0 and 4 change places, and its values are rewritten in 4 on 0.
    case Role::menu_text: return mono ? Colours{light_grey, black} : Colours{e[0], e[4]};
    case Role::menu_key: return {e[3], mono ? black : e[4]};
    case Role::notice: return {e[4], e[1]};
    case Role::notice_shadow: return mono ? Colours{e[4], e[0]} : Colours{dark_grey, e[1]};
    case Role::header: return {e[1], e[4]};
    // From the progress screen on, entry 3 is black on a monochrome display.
    case Role::counter:
    case Role::version_banner: return {mono ? black : e[3], e[4]};
    case Role::names: return {e[2], e[0]};
    case Role::marker: return {e[6], e[0]};
    case Role::completion: return {e[7], e[0]};
    case Role::over_long: return {e[8], e[4]};
    // Black on light grey on a monochrome display, light grey on red else.
    case Role::error_box: return mono ? Colours{black, light_grey} : Colours{e[4], e[3]};
  }
  return start_colours;
}

}  // namespace console
