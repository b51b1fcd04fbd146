// A front end for tests: keys come from a queue (an empty queue gives "" to a
// poll and Esc to a wait, like a key script that has run out), the bell is
// counted, and the display is colour or monochrome as asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/frontend.hpp"

namespace testing_support {

class FakeFrontend : public console::Frontend {
 public:
  explicit FakeFrontend(bool monochrome = false) : monochrome_(monochrome) {}

  // Queues one key per element ("F", std::string("\0;", 2) for F1).
  void type(const std::vector<std::string>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // Queues one key per byte.
  void type_bytes(const std::string& bytes) {
    for (char c : bytes) keys_.emplace_back(1, c);
  }

  std::string poll_key() override {
    if (keys_.empty()) return {};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::string wait_for_key() override {
    ++waits;
    if (keys_.empty()) return std::string(1, '\x1b');
    return poll_key();
  }
  void discard_keys() override { keys_.clear(); }
  void present(const console::Screen&, bool) override {}
  void beep() override { ++beeps; }
  bool is_monochrome() const override { return monochrome_; }
  bool is_interactive() const override { return false; }
  void close(const console::Screen&) override {}

  int beeps = 0;
  int waits = 0;
  std::size_t keys_left() const { return keys_.size(); }

 private:
  bool monochrome_;
  std::deque<std::string> keys_;
};

}  // namespace testing_support
