// The replaying source over a stream read once: what a reader reads before
// and after each rewind is what a file would give, wherever the kept bytes
// stand (memory or the temporary file), and a rewind that comes too late is
// a failure.
#include "input/replay_source.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>

#include "base/failure.hpp"

namespace {

// A stream that only reads on: it cannot seek, as a pipe.
class Stream final : public input::ByteSource {
 public:
  explicit Stream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override { return bytes_.read(buffer, size); }
  void seek_to_start() override { ADD_FAILURE() << "the stream was rewound"; }

 private:
  input::MemorySource bytes_;
};

std::string some_bytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// Up to `count` bytes read `size` at a time (fewer at the end).
std::string read_some(input::ByteSource& source, std::size_t count, std::size_t size) {
  std::string out;
  std::string block(size, '\0');
  while (out.size() < count) {
    const std::size_t n = source.read(block.data(), std::min(size, count - out.size()));
    if (n == 0) break;
    out.append(block.data(), n);
  }
  return out;
}

// Each rewind comes after a longer look at the start (the last one reads
// furthest), then the whole stream is read: every pass gives the stream's
// bytes from the first one on, and the kept bytes went to the disk exactly
// when the furthest look passed the memory bound.
TEST(ReplaySource, EveryPassGivesTheStreamFromItsStart) {
  const std::string bytes = some_bytes(5000);
  for (const std::size_t bound : {std::size_t{1}, std::size_t{700}, std::size_t{1999}, std::size_t{1} << 20}) {
    for (const int rewinds : {1, 2}) {
      for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{4096}}) {
        SCOPED_TRACE("bound " + std::to_string(bound) + ", rewinds " + std::to_string(rewinds) + ", reads of " +
                     std::to_string(size));
        input::ReplaySource source(std::make_unique<Stream>(bytes), "PIPE", rewinds, bound);
        std::size_t furthest = 0;
        for (int r = 0; r < rewinds; ++r) {
          const std::size_t look = 1000 * static_cast<std::size_t>(r + 1);
          EXPECT_EQ(read_some(source, look, size), bytes.substr(0, look));
          furthest = std::max(furthest, look);
          source.seek_to_start();
        }
        EXPECT_EQ(source.kept_on_disk(), furthest > bound);
        EXPECT_EQ(read_some(source, bytes.size() + 1, size), bytes);
        // Read past after the last rewind, the kept bytes are let go.
        EXPECT_FALSE(source.kept_on_disk());
      }
    }
  }
}

// After the last rewind, a rewind still works while the kept bytes are being
// given again; once reading passed them they are dropped, and a rewind is
// "Illegal seek".
TEST(ReplaySource, ARewindAfterTheKeptBytesIsAFailure) {
  const std::string bytes = some_bytes(3000);
  for (const std::size_t bound : {std::size_t{16}, std::size_t{1} << 20}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    input::ReplaySource source(std::make_unique<Stream>(bytes), "PIPE", 1, bound);
    EXPECT_EQ(read_some(source, 1000, 100), bytes.substr(0, 1000));
    source.seek_to_start();
    EXPECT_EQ(read_some(source, 500, 100), bytes.substr(0, 500));
    source.seek_to_start();  // still within the kept bytes
    EXPECT_EQ(read_some(source, 2000, 100), bytes.substr(0, 2000));
    try {
      source.seek_to_start();
      ADD_FAILURE() << "a rewind past the kept bytes went through";
    } catch (const base::Failure& failure) {
      EXPECT_EQ(failure.description(), "Illegal seek");
      EXPECT_EQ(failure.where(), "rewinding PIPE");
    }
    // Reading goes on where it was.
    EXPECT_EQ(read_some(source, 5000, 100), bytes.substr(2000));
  }
}

// Once it stops keeping, the source makes no more rewinds: at once when it
// is not replaying, and after the kept bytes when it is; reading goes on
// through the whole stream either way.
TEST(ReplaySource, ARewindAfterItStopsKeepingIsAFailure) {
  const std::string bytes = some_bytes(3000);
  struct Case {
    const char* what;
    bool rewound_first;  // stop_keeping while the kept bytes are given again
  };
  for (const Case c : {Case{"reading the stream", false}, Case{"replaying", true}}) {
    SCOPED_TRACE(c.what);
    input::ReplaySource source(std::make_unique<Stream>(bytes), "PIPE", 2, 64);
    std::string read = read_some(source, 1000, 128);
    if (c.rewound_first) {
      source.seek_to_start();
      read = read_some(source, 200, 128);
      source.stop_keeping();
      source.seek_to_start();  // the kept bytes are still there
      read = read_some(source, 1500, 128);
      EXPECT_EQ(read, bytes.substr(0, 1500));
    } else {
      source.stop_keeping();
    }
    EXPECT_THROW(source.seek_to_start(), base::Failure);
    read += read_some(source, 5000, 128);
    EXPECT_EQ(read, bytes);
  }
}

}  // namespace
