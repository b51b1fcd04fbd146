// The headless front end, for scripts and tests: keys come from standard
// input one byte each (NUL and the byte after it make one special key; LF is
// taken as Enter), nothing is drawn while the program runs, and at the end
// the screen goes to standard output as 25 lines of UTF-8.
#pragma once

#include <memory>
#include <string>

#include "console/frontend.hpp"

namespace headless {

class StdinFrontend : public console::Frontend {
 public:
  explicit StdinFrontend(int input_fd = 0, int output_fd = 1);

  std::string poll_key() override;
  std::string wait_for_key() override;
  void discard_keys() override {}
  void present(const console::Screen&, bool) override {}
  void beep() override {}
  bool is_monochrome() const override { return monochrome_; }
  bool is_interactive() const override { return false; }
  void close(const console::Screen& screen) override;

 private:
  // Reads what is waiting (or, with `wait`, waits for something); false at the end.
  bool fill(bool wait);
  std::string take_key();

  int input_fd_;
  int output_fd_;
  bool monochrome_;
  bool input_ended_ = false;
  bool exact_polls_ = true;       // a file or a pipe: no poll is skipped
  long long last_poll_ns_ = 0;    // when a poll last asked the system
  std::string pending_;
  std::size_t next_ = 0;
};

}  // namespace headless
