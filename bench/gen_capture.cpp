// gen-capture: writes a benchmark capture, its WORDSNIP.DAT and the names for
// grep-like tools into a folder.
//
//   gen-capture [--seed S] [--size BYTES[K|M|G]] [--names N] [--pool P]
//               [--ext EXT] [--no-capture] DIR
//
// DIR/BENCH.<EXT> is the capture (left out with --no-capture), DIR/WORDSNIP.DAT
// holds the first N names of the pool, DIR/names.txt the same names one per
// line. The capture mentions names from the first P names (P defaults to the
// larger of N and 10,000), so one capture serves every N up to P.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture_gen.hpp"

namespace {

bool write_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: gen-capture [--seed S] [--size BYTES[K|M|G]] [--names N] [--pool P] [--ext EXT] "
               "[--no-capture] DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  std::uint64_t size = 1 << 20;
  std::size_t names = 100;
  std::size_t pool = 0;
  std::string ext = "CAP";
  bool capture = true;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (arg == "--size") size = benchgen::parse_size(value());
    else if (arg == "--names") names = std::strtoul(value().c_str(), nullptr, 10);
    else if (arg == "--pool") pool = std::strtoul(value().c_str(), nullptr, 10);
    else if (arg == "--ext") ext = value();
    else if (arg == "--no-capture") capture = false;
    else if (!arg.empty() && arg[0] != '-' && dir.empty()) dir = arg;
    else return usage();
  }
  if (dir.empty() || names == 0 || ext.empty()) return usage();
  if (pool == 0) pool = names > 10000 ? names : 10000;
  const auto all = benchgen::make_names(seed, pool > names ? pool : names);
  const std::vector<std::string> listed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(names));
  if (!write_file(dir + "/WORDSNIP.DAT", benchgen::data_file(ext, listed)) ||
      !write_file(dir + "/names.txt", benchgen::names_file(listed))) {
    std::perror(dir.c_str());
    return 1;
  }
  if (!capture) return 0;
  const std::string path = dir + "/BENCH." + ext;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  std::string block;
  bool ok = true;
  const std::vector<std::string> mentioned(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(pool));
  benchgen::write_capture(seed, size, mentioned, [&](std::string_view piece) {
    block.append(piece);
    if (block.size() >= (1u << 20)) {
      ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
      block.clear();
    }
  });
  ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
