#include "run/error_box.hpp"

#include <chrono>
#include <thread>

#include "base/signals.hpp"
#include "run/argument.hpp"

namespace run {
namespace {
constexpr unsigned char double_horizontal = 205;
}

BoxGeometry box_geometry(std::size_t message_length) {
  const int twice = 80 - static_cast<int>(message_length);  // twice the exact centre
  int centre = twice / 2;
  if (twice % 2 != 0 && centre % 2 != 0) ++centre;  // x.5 goes to the even neighbour
  return {.centre = centre, .left = centre - 6, .right = 86 - centre, .inner_width = 91 - 2 * centre};
}

void draw_error_box(console::Screen& screen, const console::Palette& palette, std::string_view message,
                    ErrorKind kind) {
  const BoxGeometry box = box_geometry(message.size());
  screen.set_colours(palette.colours(console::Role::error_box));
  screen.set_cursor(8, box.left);
  screen.write_text("\xC9" + console::repeat_char(box.inner_width, double_horizontal));
  screen.move_to_column(box.right);
  screen.write_line("\xBB");
  // Only the top border names its row; the others follow through write_line, so leaving out the
  // syntax line shortens the box by one row.
  auto row = [&](int column, std::string_view text) {
    screen.set_cursor(0, box.left);
    screen.write_text("\xBA");
    if (column > 0) {
      screen.move_to_column(column);
      screen.write_text(text);
    }
    screen.move_to_column(box.right);
    screen.write_line("\xBA");
  };
  row(0, "");
  row(box.centre, message);
  row(25, "Restart with correct file info");
  if (kind == ErrorKind::with_syntax_line) row(20, syntax_line);
  row(0, "");
  row(28, "Press Esc key to exit...");
  screen.set_cursor(0, box.left);
  screen.write_line("\xC8" + console::repeat_char(box.inner_width, double_horizontal) + "\xBC");
}

void write_failure_description(console::Screen& screen, const base::Failure& failure) {
  screen.line_end();
  screen.write_line(base::description_line(failure));
}

void wait_after_failure(console::Console& con) {
  con.screen().line_end();
  con.screen().write_text("Hit any key to return to system");
  con.present();
  for (int slice = 0; slice < 8; ++slice) {  // a signal is still seen at once
    base::check_signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Drops the keys typed during the 400 ms pause, so that they cannot answer the prompt unseen.
  con.discard_keys();
  (void)con.wait_key();
  con.screen().line_end();
}

}  // namespace run
