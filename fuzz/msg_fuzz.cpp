// libFuzzer target for the stored-message reader. The first byte chooses
// --kludges (bit 0); the rest is one *.MSG file, read as message 7 and then
// once more after it, as a folder's two files are. Whatever the bytes, the
// rendered text keeps the layout's invariant (base_checks.hpp) and only a
// file shorter than its header is damage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base_checks.hpp"
#include "input/bases.hpp"
#include "input/stored_msg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool kludges = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  input::BaseText read;
  std::vector<input::MsgLinks> links;
  input::read_stored_msg(bytes, 7, "7.MSG", kludges, read, &links);
  if (read.damage.empty()) input::read_stored_msg(bytes, 8, "8.MSG", kludges, read, &links);
  fuzz_bases::check_layout(read);
  if (read.damage.empty() != (bytes.size() >= input::msg_header)) fuzz_bases::fail("damage is not a short header");
  if (links.size() != read.messages) fuzz_bases::fail("the links are not the messages read");
  (void)input::detect_base(bytes);
  return 0;
}
