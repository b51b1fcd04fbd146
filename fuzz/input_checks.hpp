// The check behind the input fuzz target, shared with the test that replays
// its seeds: arbitrary bytes go through the program's own reader of -z as a
// batch meets them (the look at their start, the decompression, the walk of
// an archive's entries, each entry's name into its report names and the
// claim of those names), and these must hold:
//   - nothing but a Failure ends the reading (no crash, no other exception);
//   - bytes read as a plain capture are the input, byte for byte, also
//     after the rewind of the learning pass;
//   - a compressed capture or an entry gives the same bytes after that
//     rewind;
//   - an entry's reports lie in the archive's folder, under no name that
//     another entry's reports took.
// Input layout: [mode] bytes. Mode bit 0: a stream read once, a few bytes
// at a time (bits 1..4 choose how many); else a file read at any offset.
// A decompression bomb is read only so far.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "batch/clashes.hpp"
#include "batch/expansion.hpp"
#include "batch/targets.hpp"
#include "console/settings.hpp"
#include "datafile/line_reader.hpp"
#include "fuzz_checks.hpp"
#include "input/capture.hpp"
#include "run/argument.hpp"
#include "run/naming.hpp"

namespace fuzzcheck {

// The bytes, read once, at most `chunk` at a time.
class ChunkedStream final : public input::ByteSource {
 public:
  ChunkedStream(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }
  void seek_to_start() override { throw base::Failure("Illegal seek", "rewinding a stream"); }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

inline constexpr std::size_t input_read_limit = std::size_t{1} << 20;  // per capture
inline constexpr int input_entry_limit = 64;

// Up to `limit` bytes of `source` from where it stands.
inline std::string read_up_to(input::ByteSource& source, std::size_t limit) {
  std::string out;
  std::array<char, 4096> block{};
  while (out.size() < limit) {
    const std::size_t n = source.read(block.data(), std::min(block.size(), limit - out.size()));
    if (n == 0) break;
    out.append(block.data(), n);
  }
  return out;
}

// What a run does with the start of its capture: reads it (the learning
// pass), rewinds, reads it again.
inline std::string read_as_a_run(input::ByteSource& source, std::size_t first, const std::string& what) {
  const std::string start = read_up_to(source, first);
  source.seek_to_start();
  const std::string again = read_up_to(source, input_read_limit);
  expect(again.compare(0, start.size(), start) == 0, what + ": the bytes after the rewind differ");
  return again;
}

inline void check_input(const std::uint8_t* data, std::size_t size) {
  Cursor in{data, size};
  const std::uint8_t mode = in.byte();
  const std::string bytes = in.rest();
  const bool stream = (mode & 1) != 0;
  const std::size_t first = block_size_for(static_cast<std::uint8_t>(mode >> 1));
  std::unique_ptr<input::ByteSource> source;
  if (stream) {
    source = std::make_unique<ChunkedStream>(bytes, 1 + (mode >> 1) % 16 * 37);
  } else {
    source = std::make_unique<input::MemorySource>(bytes);
  }
  try {
    input::Capture capture = input::open_source(std::move(source), "caps/in.cap", true);
    if (capture.kind == input::CaptureKind::plain) {
      const std::string got = read_as_a_run(*capture.bytes, first, "plain capture");
      expect_same(got, std::string_view(bytes).substr(0, input_read_limit), "a plain capture's bytes");
      return;
    }
    if (capture.kind == input::CaptureKind::compressed) {
      (void)read_as_a_run(*capture.bytes, first, "compressed capture");
      return;
    }
    expect(capture.archive != nullptr, "an archive without its reader");
    const batch::Target archive_target = run::name_path("caps/in.zip", run::OutputFolder{}, {}, false);
    expect(archive_target.error.empty(), "the archive's own name");
    const console::Settings settings;
    batch::EntryClaims claims({}, settings, "WORDSNIP.DAT");
    std::set<std::string> taken;
    int entries = 0;
    const std::vector<std::string> sections{"CAP MSG TXT"};
    struct EnoughEntries {};
    try {
      (void)batch::walk_archive(archive_target, *capture.archive, sections,
                              [&](batch::Target& entry, std::unique_ptr<input::ByteSource> entry_bytes) {
                                if (++entries > input_entry_limit) throw EnoughEntries{};
                                if (!entry.error.empty() || !entry_bytes) return;
                                const std::string leaf = run::entry_leaf(entry.shown.substr(12));
                                expect(!leaf.empty(), "an entry with no name was taken: " + shown(entry.shown));
                                if (!claims.claim(entry.shown, entry.names).empty()) return;
                                const run::ReportFiles reports = run::report_files(entry.names, settings);
                                for (const std::string& report : reports.made()) {
                                  // Report names are upper-cased, their folder too.
                                  const std::string upper = base::upper_cased(report);
                                  expect(upper.starts_with("CAPS/") && upper.find_first_of("/\\", 5) == std::string::npos,
                                         "a report outside the archive's folder: " + shown(report));
                                  expect(taken.insert(upper).second, "a report claimed twice: " + shown(report));
                                }
                                (void)read_as_a_run(*entry_bytes, first, "entry " + shown(entry.shown));
                              });
    } catch (const EnoughEntries&) {
    }
  } catch (const base::Failure&) {
    // Damaged input, refused compressions: an error line, as the run gives.
  }
}

}  // namespace fuzzcheck
