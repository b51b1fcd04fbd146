// libFuzzer target for the JAM reader. The first byte chooses --kludges (bit
// 0); the next two (little-endian) how many of the last bytes are the .JDT,
// the rest before them being the .JHR. Whatever the bytes, the rendered text
// keeps the layout's invariant (base_checks.hpp), every message read is one
// link kept, and a header that the reader stopped at names a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base_checks.hpp"
#include "input/bases.hpp"
#include "input/jam.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool kludges = (data[0] & 1) != 0;
  const std::size_t asked = static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t text_size = std::min(asked, rest.size());
  const std::string header(rest.substr(0, rest.size() - text_size));
  const std::string text(rest.substr(rest.size() - text_size));
  std::vector<input::JamLinks> links;
  const input::BaseText read = input::read_jam(header, text, "AREA", kludges, &links);
  fuzz_bases::check_layout(read);
  if (links.size() != read.messages) fuzz_bases::fail("the links are not the messages read");
  if (!read.damage.empty() && !read.damage.starts_with("Damaged base at message ")) {
    fuzz_bases::fail("the damage names no message");
  }
  (void)input::detect_base(header);
  return 0;
}
