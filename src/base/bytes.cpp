#include "base/bytes.hpp"

#include <cstring>

namespace base {

void upper_case(std::string& text) {
  for (char& c : text) {
    c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  }
}

void upper_case_into(std::string_view from, std::string& to) {
  to.resize(from.size());
  const auto* src = reinterpret_cast<const unsigned char*>(from.data());
  char* dst = to.data();
  for (std::size_t i = 0; i < from.size(); ++i) {
    dst[i] = static_cast<char>(fold[src[i]]);
  }
}

std::string upper_cased(std::string_view text) {
  std::string out;
  upper_case_into(text, out);
  return out;
}

std::size_t find_from(std::string_view text, std::string_view pattern, std::size_t start) {
  if (text.empty() || start < 1 || start > text.size()) {
    return 0;
  }
  if (pattern.empty()) {
    return start;
  }
  const std::size_t from = start - 1;
  if (pattern.size() > text.size() - from) {
    return 0;
  }
  const void* hit = ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  if (hit == nullptr) {
    return 0;
  }
  return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
}

std::string decimal(long long n) { return std::to_string(n); }

}  // namespace base
