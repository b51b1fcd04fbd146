// The screen as text: 25 lines, each the 80 cells of a row as UTF-8 with
// trailing blanks removed and a LF at its end.
#pragma once

#include <string>

#include "console/screen.hpp"

namespace console {

std::string text_dump(const Screen& screen);
// One row (1..25) as UTF-8, trailing blanks removed.
std::string row_text(const Screen& screen, int row);

}  // namespace console
