// The title frame (rows 1..3, for the whole run), the set-up menu (rows
// 4..11) with its five toggles and the Speed Rating, and the notice box
// (rows 13..24) with its shadow.
#pragma once

#include <string_view>
#include <vector>

#include "console/settings.hpp"
#include "console/console.hpp"
#include "console/palette.hpp"

namespace console {

void draw_title_frame(Screen& screen, const Palette& palette);

enum class MenuResult { start, quit };

// Draws the menu, sets the settings to `preset` (the defaults unless the
// command line chose others), draws the notice box and serves keys until
// Enter (`start`) or Esc (`quit`). A preset value other than the default is
// shown as if its key had been pressed.
MenuResult run_setup_menu(Console& con, const Palette& palette, Settings& settings,
                          const Settings& preset = {});

// The Speed Rating, a display figure from 1 to 10: each slower choice takes
// its weight off 10 (Make Leftover File 3, FIRST mode 2, Make Subject File
// 2, Upper Case Check 1, Sound 1); 7 with the defaults.
int speed_rating(const Settings& settings);

// The notice box text: up to ten rows 14..23, each with its first column.
struct NoticeLine {
  int row;
  int column;
  std::string_view text;
};
const std::vector<NoticeLine>& notice_text();

}  // namespace console
