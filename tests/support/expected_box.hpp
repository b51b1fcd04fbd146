// The error box as the rules draw it, on rows 8.. from its left column, for
// expected screens: over whatever the screen showed before.
#pragma once

#include <string>

#include "console/expected_screen.hpp"
#include "run/error_box.hpp"

namespace testing_support {

inline void error_box(ExpectedScreen& s, const std::string& message, run::ErrorKind kind) {
  const run::BoxGeometry g = run::box_geometry(message.size());
  int row = 8;
  s.at(row++, g.left, "\xC9" + times(g.inner_width, 0xCD) + "\xBB");
  auto line = [&](int column, const std::string& text) {
    s.at(row, g.left, "\xBA" + std::string(static_cast<std::size_t>(g.inner_width), ' ') + "\xBA");
    if (column > 0) s.at(row, column, text);
    ++row;
  };
  line(0, "");
  line(g.centre, message);
  line(25, "Restart with correct file info");
  if (kind == run::ErrorKind::with_syntax_line) line(20, "Syntax = WORDSNIP [d:][path]filename.ext");
  line(0, "");
  line(28, "Press Esc key to exit...");
  s.at(row, g.left, "\xC8" + times(g.inner_width, 0xCD) + "\xBC");
}

}  // namespace testing_support
