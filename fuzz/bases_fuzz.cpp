// libFuzzer target for the message base readers. The first byte chooses:
// bit 0 a FidoNet packet (else a QWK packet), bit 1 --kludges, the others a
// window; the rest is the base. Whatever the bytes, the rendered text keeps the layout's
// invariant (input/bases.hpp): its lines end in CR LF and hold no CR, LF,
// NUL or Ctrl-Z; every message begins with its From line, has its Subject
// line third, and ends at its end line, the only kind of line that begins
// with byte 31; their count is the messages read; a damaged base's source
// gives the text and then fails its read; and the text rendered ahead a
// small window at a time (the first byte's other bits) is the same, with
// the same damage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base_checks.hpp"
#include "input/bases.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool pkt = (data[0] & 1) != 0;
  const bool kludges = (data[0] & 2) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const input::BaseText read = pkt ? input::read_pkt(bytes, kludges) : input::read_qwk(bytes, kludges);
  fuzz_bases::check_layout(read);
  (void)input::detect_base(bytes);

  base::TextRules rules;
  rules.base_format = pkt ? base::BaseFormat::pkt : base::BaseFormat::qwk;
  rules.kludges = kludges;
  base::BaseFormat resolved = base::BaseFormat::text;
  auto source = input::open_base(std::make_unique<input::MemorySource>(bytes), rules, "base", resolved);
  std::string got;
  char block[4096];
  bool failed = false;
  try {
    for (std::size_t n; (n = source->read(block, sizeof block)) > 0;) got.append(block, n);
  } catch (const base::Failure&) {
    failed = true;
  }
  if (got != read.text) fuzz_bases::fail("the source does not give the rendered text");
  if (failed != !read.damage.empty()) fuzz_bases::fail("the source fails its read unless the base is damaged");
  if (source->reads_at() != read.damage.empty()) fuzz_bases::fail("a damaged base is read at offsets");

  // Rendered ahead a window of a few bytes at a time (the first byte's
  // other bits), the same text and the same damage.
  const std::size_t window = 1 + (data[0] >> 2);
  auto ahead = input::render_ahead(std::make_unique<input::MemorySource>(bytes), "", rules.base_format, kludges,
                                   "base", window);
  std::string ahead_text;
  std::string damage;
  try {
    for (std::size_t n; (n = ahead->read(block, 1 + ahead_text.size() % sizeof block)) > 0;) ahead_text.append(block, n);
  } catch (const base::Failure& failure) {
    damage = failure.description();
  }
  if (ahead_text != read.text) fuzz_bases::fail("the text rendered ahead is not the text rendered whole");
  if (damage != read.damage) fuzz_bases::fail("the damage rendered ahead is not the damage rendered whole");
  return 0;
}
