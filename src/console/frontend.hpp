// The one interface between the program and whatever presents its screen:
// the terminal (ncursesw) or nothing at all (headless, for scripts and tests).
#pragma once

#include <cstdlib>
#include <string>

#include "console/screen.hpp"

namespace console {

// True when the environment asks for no colour (NO_COLOR set and not empty):
// either front end then shows the monochrome palette.
inline bool no_color_requested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The next key if one is waiting, else "". Keys are key texts: one byte
  // for an ordinary key (Enter 13, Esc 27), NUL and the scan code for a
  // special key.
  virtual std::string poll_key() = 0;
  // Waits for a key and returns it (never "").
  virtual std::string wait_for_key() = 0;
  // Discards keys typed so far.
  virtual void discard_keys() = 0;
  // Shows the screen. `now` forces it; otherwise the front end may skip it to
  // keep drawing cheap.
  virtual void present(const Screen& screen, bool now) = 0;
  virtual void beep() = 0;
  virtual bool is_monochrome() const = 0;
  // True when a person sits at the console (both ends are a terminal).
  virtual bool is_interactive() const = 0;
  // The share of the message file read so far, 0..100, or -1 for none.
  virtual void show_progress(int /*percent*/) {}
  // The program ends: the last look at the screen (the terminal is restored
  // with the screen left visible; headless prints it).
  virtual void close(const Screen& screen) = 0;
};

}  // namespace console
