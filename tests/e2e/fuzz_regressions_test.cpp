// Replays the fuzz targets' seed inputs and every input that once found a
// fault (tests/fuzz_regressions/<target>/) through the same checks the fuzz
// targets run, so that the normal and the sanitizer builds keep them fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_checks.hpp"
#include "../../fuzz/input_checks.hpp"
#include "../../fuzz/input_seeds.hpp"

namespace {

using Check = void (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;
  Check check;
  bool seeds_made = false;  // its seeds are made by the test support, not kept in fuzz/corpus/
};

const Target targets[] = {
    {"line_reader", fuzzcheck::check_line_reader},
    {"data_file", fuzzcheck::check_data_file},
    {"scan", fuzzcheck::check_scan},
    {"input", fuzzcheck::check_input, true},
};

std::vector<std::filesystem::path> inputs_of(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void replay(const char* folder, bool must_exist) {
  const std::filesystem::path root = std::filesystem::path(WORDSNIP_SOURCE_DIR) / folder;
  for (const Target& target : targets) {
    const auto files = inputs_of(root / target.name);
    if (must_exist && !target.seeds_made) {
      EXPECT_FALSE(files.empty()) << "no inputs in " << (root / target.name);
    }
    for (const auto& file : files) {
      SCOPED_TRACE(file.string());
      const std::string bytes = fuzzcheck::file_bytes(file.string());
      try {
        target.check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      } catch (const fuzzcheck::CheckFailed& failed) {
        ADD_FAILURE() << failed.what();
      }
    }
  }
}

// The vectorscan library (5.4.9) misses a caseless name that ends a short
// text (18 to 32 bytes) right at its end; found by the scan target. The
// matcher pads such a text with a blank, so a name is found both right
// before a closing blank and at the very end of a bare line.
TEST(FuzzRegressions, ScanMatcherFindsANameAtTheEndOfAText) {
  const std::vector<std::string> names{"SMITH", "LEE", "JO ANXXXXXXXX"};
  const auto matcher = scan::make_fast_matcher(names);
  std::vector<scan::Hit> hits;
  for (std::size_t length = 6; length <= 64; ++length) {
    for (const bool closing_blank : {true, false}) {
      std::string text(length - 4, 'x');  // then "Lee" and maybe a blank end it
      text.back() = ' ';
      text += "Lee";
      if (closing_blank) text += ' ';
      SCOPED_TRACE(text);
      matcher->search(text, false, false, hits);
      EXPECT_EQ(hits, (std::vector<scan::Hit>{{1, static_cast<std::uint32_t>(length - 4)}}));
    }
  }
}

TEST(FuzzRegressions, SeedCorporaPassTheChecks) { replay("fuzz/corpus", true); }

TEST(FuzzRegressions, InputsThatFoundFaultsStayFixed) { replay("tests/fuzz_regressions", false); }

TEST(FuzzRegressions, TheInputTargetsSeedsPassItsCheck) {
  const std::vector<fuzzcheck::Seed> seeds = fuzzcheck::input_seeds();
  EXPECT_GE(seeds.size(), 40u);
  for (const fuzzcheck::Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    try {
      fuzzcheck::check_input(reinterpret_cast<const std::uint8_t*>(seed.bytes.data()), seed.bytes.size());
    } catch (const fuzzcheck::CheckFailed& failed) {
      ADD_FAILURE() << failed.what();
    }
  }
}

}  // namespace
