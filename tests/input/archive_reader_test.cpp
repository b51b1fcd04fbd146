// The reader of compressed files and archives on bytes in memory: whatever
// way opening fails, no libarchive handle stays behind.
#include "input/archive_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.hpp"
#include "support/archives.hpp"

namespace {

using testing_support::pack;

// Bytes read once, a few at a time, as from a pipe.
class StreamSource final : public input::ByteSource {
 public:
  explicit StreamSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, bytes_.size() - at_, std::size_t{7}});
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }
  void seek_to_start() override { at_ = 0; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

TEST(ArchiveReader, AFileThatFailsAtOpeningLeavesNoHandle) {
  const std::string zip = pack("zip", "none", {{"a.cap", std::string(4000, 'a')}});
  const std::string xz = pack("raw", "xz", {{"data", std::string(4000, 'a')}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"gzip, bad block", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff\xff\xff", 14)},
      {"gzip, cut in its header", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03name", 14)},
      {"xz, cut", xz.substr(0, 20)},
      {"zip, damaged header", zip.substr(0, 4) + std::string(60, '\x7f')},
      {"lzop", std::string("\x89LZO\0\r\n\x1a\n", 9) + std::string(40, '\0')},
  };
  for (const auto& c : cases) {
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (stream ? ", stream" : ", file"));
      input::MemorySource file(c.bytes);
      StreamSource pipe(c.bytes);
      input::ByteSource& source = stream ? static_cast<input::ByteSource&>(pipe) : file;
      EXPECT_THROW(input::ArchiveReader(source, "bad.cap"), base::Failure);
      EXPECT_EQ(input::ArchiveReader::handles_in_being(), 0);
    }
  }
  {
    input::MemorySource file(zip);
    const input::ArchiveReader reader(file, "good.zip");
    EXPECT_EQ(input::ArchiveReader::handles_in_being(), 1);
  }
  EXPECT_EQ(input::ArchiveReader::handles_in_being(), 0);
}

}  // namespace
