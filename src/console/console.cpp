/*
 * Key reading checks for signals, then presents the screen, before it asks the front end.
 */
#include "console/console.hpp"

#include "base/bytes.hpp"
#include "base/signals.hpp"

namespace console {

std::string Console::read_key() {
  base::check_signal();
  frontend_.present(screen_, false);
  return frontend_.poll_key();
}

std::string Console::wait_key() {
  base::check_signal();
  frontend_.present(screen_, true);
  std::string key = frontend_.wait_for_key();
  base::check_signal();
  base::upper_case(key);
  return key;
}

std::string repeat_char(int count, unsigned char ch) {
  // A negative count gives an empty string; cast unchecked, it would become a huge length.
  return std::string(static_cast<std::size_t>(count < 0 ? 0 : count), static_cast<char>(ch));
}

}  // namespace console
