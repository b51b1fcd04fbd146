// The console: the screen model and the front end that presents it. Drawing
// steps write on the model (`screen`); the console itself keeps the keys,
// the presenting of the screen and the bell.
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

  // The screen model, on which every drawing step writes.
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Never waits: "" when no key is waiting.
  std::string read_key();
  // Waits for a key; a..z come back as A..Z.
  std::string wait_key();
  // Forgets the keys typed so far.
  void discard_keys() { frontend_.discard_keys(); }

  // Shows the screen as it is now.
  void present() { frontend_.present(screen_, true); }
  // Shows the screen unless the front end has shown it very lately.
  void present_when_due() { frontend_.present(screen_, false); }
  // The share of the message file read so far, 0..100, or -1 for none.
  void show_progress(int percent) { frontend_.show_progress(percent); }

  void beep() { frontend_.beep(); }

  bool display_is_monochrome() const { return frontend_.is_monochrome(); }
  // True when a person sits at the console.
  bool is_interactive() const { return frontend_.is_interactive(); }

 private:
  Screen screen_;
  Frontend& frontend_;
};

// `count` copies of one byte.
std::string repeat_char(int count, unsigned char ch);

// True for the key text of Esc alone.
inline bool is_esc(std::string_view key) { return key.size() == 1 && key[0] == key_esc; }

}  // namespace console
