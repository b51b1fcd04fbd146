// The console operations over the screen model and a front end. Every
// drawing step of the program goes through here.
#pragma once

#include <string>
#include <string_view>

#include "console/frontend.hpp"
#include "console/screen.hpp"

namespace console {

inline constexpr char key_enter = 13;
inline constexpr char key_esc = 27;

class Console {
 public:
  explicit Console(Frontend& frontend) : frontend_(frontend) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Frontend& frontend() { return frontend_; }

  void set_cursor(int row, int column) { screen_.set_cursor(row, column); }
  void set_colours(int foreground, int background) { screen_.set_colours(foreground, background); }
  void write_text(std::string_view text) { screen_.write_text(text); }
  void write_line(std::string_view text) { screen_.write_line(text); }
  void line_end() { screen_.line_end(); }
  void move_to_column(int n) { screen_.move_to_column(n); }
  void write_integer(long long n) { screen_.write_integer(n); }
  void clear_band() { screen_.clear_band(); }
  void set_band(int top, int bottom) { screen_.set_band(top, bottom); }
  void release_band() { screen_.release_band(); }

  // Never waits: "" when no key is waiting.
  std::string read_key();
  // Waits for a key; a..z come back as A..Z.
  std::string wait_key();
  void beep() { frontend_.beep(); }
  bool display_is_monochrome() const { return frontend_.is_monochrome(); }
  // Shows the screen as it is now.
  void present() { frontend_.present(screen_, true); }

 private:
  Screen screen_;
  Frontend& frontend_;
};

// `count` copies of one byte.
std::string repeat_char(int count, unsigned char ch);

// True for the key text of Esc alone.
inline bool is_esc(std::string_view key) { return key.size() == 1 && key[0] == key_esc; }

}  // namespace console
