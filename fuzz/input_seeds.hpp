// The seed inputs of the input fuzz target, made by the test support's
// archive writer rather than kept as files: a small capture in each format
// and compression -z takes, archives with hostile entry names, and bytes
// that only look like an archive or a compression. Each seed starts with
// the mode byte of check_input (input_checks.hpp): a file, or a stream.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/archives.hpp"

namespace fuzzcheck {

struct Seed {
  std::string name;
  std::string bytes;  // the mode byte, then the input
};

inline std::vector<Seed> input_seeds() {
  using testing_support::Entry;
  using testing_support::pack;
  const std::string capture =
      "Msg #1\r\nSubj: hello\r\nSmith wrote\r\n--- End of message\r\n"
      "Msg #2\r\nSubj: again\r\nLee and Smith\r\n--- End of message\r\n";
  const std::vector<Entry> two{{"caps/a.cap", capture}, {"notes.txt", "Msg #1\r\nSubj: x\r\n---\r\n"}};
  const std::vector<Entry> hostile{{"../../up.cap", capture},
                                   {"/abs/x.cap", capture},
                                   {"link.cap", "", "/etc/passwd"},
                                   {"dir/..", capture},
                                   {"x/up.cap", capture},
                                   {"tab\tname.cap", capture},
                                   {"dir/", ""}};
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const char* filter : {"gzip", "bzip2", "xz", "lzma", "lzip", "zstd", "lz4", "compress"}) {
    if (!testing_support::can_write(filter)) continue;
    inputs.emplace_back(std::string("raw_") + filter, pack("raw", filter, {{"data", capture}}));
  }
  for (const char* format : {"zip", "pax", "ustar", "gnutar", "7zip", "newc", "odc"}) {
    inputs.emplace_back(format, pack(format, "none", two));
  }
  inputs.emplace_back("tar_gzip", pack("pax", "gzip", two));
  inputs.emplace_back("tar_xz", pack("pax", "xz", two));
  inputs.emplace_back("hostile_tar", pack("pax", "none", hostile));
  inputs.emplace_back("hostile_zip", pack("zip", "none", hostile));
  const std::string gz = pack("raw", "gzip", {{"data", capture}});
  inputs.emplace_back("gzip_members", gz + gz + std::string(64, '\0'));
  inputs.emplace_back("plain", capture);
  inputs.emplace_back("tar_end_block", std::string(512, '\0') + capture);
  inputs.emplace_back("uuencoded", "begin 644 x.bin\r\nM86)C\r\n`\r\nend\r\n" + capture);
  inputs.emplace_back("lzop", std::string("\x89LZO\0\r\n\x1a\n\x10\x30\x20\x80\x09\x40\x01", 16) + capture);
  std::vector<Seed> seeds;
  for (const auto& [name, bytes] : inputs) {
    seeds.push_back({name + "_file", std::string(1, '\x10') + bytes});
    seeds.push_back({name + "_stream", std::string(1, '\x13') + bytes});
  }
  return seeds;
}

}  // namespace fuzzcheck
