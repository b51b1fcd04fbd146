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

bool contains(std::string_view line, std::string_view entry) {
  if (line.empty()) return false;
  if (entry.empty()) return true;
  if (entry.size() > line.size()) return false;
  return ::memmem(line.data(), line.size(), entry.data(), entry.size()) != nullptr;
}

std::string decimal(long long n) { return std::to_string(n); }

}  // namespace base
