#include "base/failure.hpp"

namespace base {

std::string description_line(const Failure& failure) {
  std::string line = failure.description();
  if (!failure.where().empty()) line += " (" + failure.where() + ")";
  if (line.size() > 80) {
    line.resize(79);
    line += ')';
  }
  return line;
}

std::string error_words(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string(text);
  return std::string(text.substr(begin, text.find_last_not_of(' ') + 1 - begin));
}

}  // namespace base
