// The quiet front end, for each run of a batch: nothing is drawn and no key
// is ever waiting (a wait is answered by Esc); the share of the message file
// read goes to a counter that the batch's progress line reads.
#pragma once

#include <atomic>
#include <string>

#include "console/frontend.hpp"

namespace headless {

class QuietFrontend : public console::Frontend {
 public:
  explicit QuietFrontend(std::atomic<int>& percent) : percent_(percent) {}

  std::string poll_key() override;
  std::string wait_for_key() override;
  void discard_keys() override {}
  void present(const console::Screen&, bool) override {}
  void beep() override {}
  bool is_monochrome() const override { return false; }
  bool is_interactive() const override { return false; }
  void show_progress(int percent) override;
  void close(const console::Screen&) override {}

 private:
  std::atomic<int>& percent_;
};

}  // namespace headless
