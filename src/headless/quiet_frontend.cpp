#include "headless/quiet_frontend.hpp"

#include "console/console.hpp"

namespace headless {

std::string QuietFrontend::poll_key() { return {}; }

std::string QuietFrontend::wait_for_key() { return std::string(1, console::key_esc); }

void QuietFrontend::show_progress(int percent) {
  if (percent >= 0) percent_.store(percent, std::memory_order_relaxed);
}

}  // namespace headless
