// The palette: nine entries of colour numbers (the PC text colours:
// foreground 0..15, 16..31 blinking; background 0..7), the colour set or, on
// a monochrome display, the monochrome set; and the roles the screens draw
// in. A role is a foreground and a background taken from the entries; on a
// monochrome display a few roles take other colours, all of them in
// `colours`.
#pragma once

#include "console/screen.hpp"

namespace console {

enum class Role {
  frame,           // the title frame, the names frame, the ends of the completion banner
  menu_text,       // the set-up menu and the values rewritten on it
  menu_key,        // the highlighted key letters of the menu
  notice,          // the notice box
  notice_shadow,   // its shadow
  header,          // the progress header and the created-file lines
  counter,         // the counters; also the colours of the scan between its screen steps
  version_banner,  // the banner in the bottom border
  names,           // the names in the names grid
  marker,          // the hit marker "*"
  completion,      // the completion banner's text (blinking)
  over_long,       // the over-long flag (blinking)
  error_box,       // the error box
};

class Palette {
 public:
  explicit Palette(bool monochrome = false) : monochrome_(monochrome) {}

  Colours colours(Role role) const;
  bool operator==(const Palette&) const = default;

 private:
  bool monochrome_;
};

}  // namespace console
