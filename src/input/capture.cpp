#include "input/capture.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "base/input_file.hpp"
#include "input/compression_suffixes.hpp"
#include "input/replay_source.hpp"

namespace input {
namespace {

// A file read by its descriptor; a regular one also from any offset.
class FileSource final : public input::ByteSource {
 public:
  explicit FileSource(std::unique_ptr<base::InputFile> file) : file_(std::move(file)) {}
  std::size_t read(char* buffer, std::size_t size) override { return file_->read(buffer, size); }
  void seek_to_start() override { file_->seek_to_start(); }
  std::uint64_t size() const override { return file_->size(); }
  base::FileIdentity identity() const override { return file_->identity(); }
  bool reads_at() const override { return file_->is_regular(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    return file_->read_at(offset, buffer, size);
  }

 private:
  std::unique_ptr<base::InputFile> file_;
};

// A source that holds what another's bytes come from, and reads that other.
class Holder final : public input::ByteSource {
 public:
  Holder(std::unique_ptr<Archive> archive, std::unique_ptr<input::ByteSource> bytes)
      : archive_(std::move(archive)), bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override { return bytes_->read(buffer, size); }
  void seek_to_start() override { bytes_->seek_to_start(); }
  base::FileIdentity identity() const override { return archive_->file->identity(); }
  // A compressed file: how much of it the decompressor took.
  int percent_taken() const override { return archive_->reader ? archive_->reader->percent_taken() : -1; }

 private:
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<input::ByteSource> bytes_;  // goes before the archive it reads
};

}  // namespace

std::unique_ptr<input::ByteSource> Archive::entry_for_run(const std::string& name) {
  return std::make_unique<ReplaySource>(reader->entry_bytes(), name);
}

Capture open_capture(std::string_view name, std::string_view path, bool decompress) {
  auto file = std::make_unique<base::InputFile>();
  if (path == standard_input) {
    const int fd = ::dup(0);
    file->adopt(fd, std::string(name));
  } else {
    file->open(name, path);
  }
  return open_source(std::make_unique<FileSource>(std::move(file)), name, decompress);
}

Capture open_source(std::unique_ptr<input::ByteSource> source, std::string_view name, bool decompress) {
  const bool regular = source->reads_at();
  Capture capture;
  if (!decompress) {
    capture.bytes = regular ? std::unique_ptr<input::ByteSource>(std::move(source))
                            : std::make_unique<ReplaySource>(std::move(source), std::string(name));
    return capture;
  }
  // A stream is kept for the look at its start and for the learning pass,
  // unless it proves compressed: then only the decompressed bytes are kept.
  std::unique_ptr<input::ByteSource> bytes;
  ReplaySource* replay = nullptr;
  if (regular) {
    bytes = std::move(source);
  } else {
    auto kept = std::make_unique<ReplaySource>(std::move(source), std::string(name), 2);
    replay = kept.get();
    bytes = std::move(kept);
  }
  auto archive = std::make_unique<Archive>();
  archive->reader = std::make_unique<ArchiveReader>(*bytes, std::string(name));
  capture.kind = archive->reader->kind();
  if (capture.kind == CaptureKind::plain) {
    archive->reader.reset();
    bytes->seek_to_start();
    capture.bytes = std::move(bytes);
    return capture;
  }
  if (replay != nullptr) replay->stop_keeping();
  archive->file = std::move(bytes);
  if (capture.kind == CaptureKind::archive) {
    capture.archive = std::move(archive);
    return capture;
  }
  ArchiveEntry entry;
  std::unique_ptr<input::ByteSource> entry_bytes;
  if (archive->reader->next(entry)) {
    entry_bytes = archive->entry_for_run(std::string(name));
  } else {
    entry_bytes = std::make_unique<input::MemorySource>(std::string());
  }
  capture.bytes = std::make_unique<Holder>(std::move(archive), std::move(entry_bytes));
  return capture;
}

std::string without_compression_suffix(std::string_view name) {
  const std::string upper = base::upper_cased(name);
  for (const std::string_view suffix : input::compression_suffixes) {
    const std::size_t cut = upper.size() - std::min(upper.size(), suffix.size() + 1);
    if (cut > 0 && upper.ends_with(suffix) && upper[cut] == '.') return std::string(name.substr(0, cut));
  }
  return std::string(name);
}

}  // namespace input
