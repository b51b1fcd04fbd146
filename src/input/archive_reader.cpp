#include "input/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/threads.hpp"

namespace input {

struct ArchiveReader::State {
  datafile::ByteSource& source;
  std::string name;
  archive* handle = nullptr;
  std::vector<char> input_block = std::vector<char>(std::size_t{1} << 18);
  // A failure of the source inside a callback, thrown again once libarchive
  // has returned.
  std::exception_ptr source_failure;
  archive_entry* first_entry = nullptr;  // the entry read at opening, until `next` gives it
  // A regular file is read at this offset, so that libarchive may seek in
  // it (a 7z archive has its index at the end).
  bool seekable = false;
  std::uint64_t position = 0;
  // The bytes handed to libarchive, for the share read.
  std::atomic<std::uint64_t> taken{0};

  State(datafile::ByteSource& s, std::string n) : source(s), name(std::move(n)) {}

  // Throws what went wrong: the source's failure, else libarchive's words.
  [[noreturn]] void fail(const char* doing) {
    if (source_failure) std::rethrow_exception(std::exchange(source_failure, nullptr));
    const char* words = handle != nullptr ? archive_error_string(handle) : nullptr;
    throw base::Failure(words != nullptr && words[0] != '\0' ? words : "Damaged compressed file", doing + name);
  }
};

namespace {

la_ssize_t read_callback(archive* /*handle*/, void* client, const void** buffer) {
  auto& state = *static_cast<ArchiveReader::State*>(client);
  try {
    std::size_t got = 0;
    if (state.seekable) {
      got = state.source.read_at(state.position, state.input_block.data(), state.input_block.size());
      state.position += got;
    } else {
      got = state.source.read(state.input_block.data(), state.input_block.size());
    }
    *buffer = state.input_block.data();
    state.taken.fetch_add(got, std::memory_order_relaxed);
    return static_cast<la_ssize_t>(got);
  } catch (...) {
    state.source_failure = std::current_exception();
    return -1;
  }
}

la_int64_t seek_callback(archive* /*handle*/, void* client, la_int64_t offset, int whence) {
  auto& state = *static_cast<ArchiveReader::State*>(client);
  const auto size = static_cast<la_int64_t>(state.source.size());
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(state.position);
  if (whence == SEEK_END) base = size;
  const la_int64_t to = base + offset;
  if (to < 0) return ARCHIVE_FATAL;
  state.position = static_cast<std::uint64_t>(to);
  return to;
}

// The bytes of one entry, decompressed on a thread of their own into a few
// blocks that the reader takes in turn.
class EntrySource final : public datafile::ByteSource {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 18;
  static constexpr std::size_t blocks_ahead = 4;
  // How often a wait looks for a terminating signal, which wakes no wait on
  // a condition.
  static constexpr std::chrono::milliseconds signal_look{20};

  explicit EntrySource(ArchiveReader::State& state) : state_(state) {
    worker_ = base::start_quiet_thread([this] { decompress(); }, "decompress");
  }
  ~EntrySource() override {
    if (!worker_.joinable()) return;
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
      // The worker may wait in a read of a pipe that gives nothing more. Once
      // a terminating signal has come, its read is broken off until it ends,
      // as the signal tells it to.
      while (!changed_.wait_for(lock, signal_look, [this] { return finished_; })) {
        if (base::pending_signal() != 0) base::break_off_blocking_call(worker_);
      }
    }
    worker_.join();
  }

  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (front_ == nullptr) {
        std::unique_lock lock(mutex_);
        // A signal ends the wait for a block that may never come (a stalled pipe).
        while (!changed_.wait_for(lock, signal_look, [this] { return !full_.empty() || finished_; })) {
          if (base::pending_signal() != 0) {
            lock.unlock();
            base::check_signal();
          }
        }
        if (full_.empty()) {
          if (failure_ && done == 0) std::rethrow_exception(std::exchange(failure_, nullptr));
          break;
        }
        front_ = std::move(full_.front());
        full_.pop_front();
        front_at_ = 0;
      }
      const std::size_t n = std::min(size - done, front_->size() - front_at_);
      std::copy_n(front_->data() + front_at_, n, buffer + done);
      done += n;
      front_at_ += n;
      if (front_at_ == front_->size()) {
        {
          const std::lock_guard lock(mutex_);
          spare_.push_back(std::move(front_));
        }
        front_.reset();
        changed_.notify_all();
      }
      if (done > 0 && front_ == nullptr) break;  // give what there is; the next block may take time
    }
    return done;
  }
  void seek_to_start() override { throw base::Failure("Illegal seek", "rewinding " + state_.name); }

 private:
  using Block = std::unique_ptr<std::vector<char>>;

  void decompress() {
    try {
      for (;;) {
        Block block;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [this] { return stopping_ || !spare_.empty() || made_ < blocks_ahead; });
          if (stopping_) break;
          if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        if (!block) {
          block = std::make_unique<std::vector<char>>();
          ++made_;
        }
        block->resize(block_size);
        const la_ssize_t got = archive_read_data(state_.handle, block->data(), block->size());
        if (got < 0) state_.fail("reading ");
        if (got == 0) break;
        block->resize(static_cast<std::size_t>(got));
        {
          const std::lock_guard lock(mutex_);
          full_.push_back(std::move(block));
        }
        changed_.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  ArchiveReader::State& state_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;
  std::vector<Block> spare_;
  std::size_t made_ = 0;  // blocks in being, touched by the worker only
  Block front_;
  std::size_t front_at_ = 0;
  bool finished_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace

ArchiveReader::ArchiveReader(datafile::ByteSource& source, std::string name)
    : state_(std::make_unique<State>(source, std::move(name))) {
  archive* a = archive_read_new();
  if (a == nullptr) throw base::Failure("Out of memory", "opening " + state_->name);
  state_->handle = a;
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  archive_read_support_format_raw(a);
  archive_read_support_format_empty(a);
  state_->seekable = source.reads_at();
  archive_read_set_callback_data(a, state_.get());
  archive_read_set_read_callback(a, read_callback);
  if (state_->seekable) archive_read_set_seek_callback(a, seek_callback);
  if (archive_read_open1(a) != ARCHIVE_OK) state_->fail("opening ");
  archive_entry* entry = nullptr;
  const int got = archive_read_next_header(a, &entry);
  const bool filtered = archive_filter_count(a) > 1 || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
  if (filtered) compression_ = archive_filter_name(a, 0);
  const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  const bool as_read = format == 0 || format == ARCHIVE_FORMAT_RAW || format == ARCHIVE_FORMAT_EMPTY;
  if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
    // A damaged compressed file or archive fails; bytes that libarchive does
    // not know at all are a capture as it stands.
    if (got != ARCHIVE_EOF && (state_->source_failure || filtered || !as_read)) state_->fail("reading ");
    kind_ = filtered ? CaptureKind::compressed : as_read ? CaptureKind::plain : CaptureKind::archive;
    at_end_ = true;
    return;
  }
  if (format == ARCHIVE_FORMAT_RAW || format == ARCHIVE_FORMAT_EMPTY) {
    kind_ = filtered ? CaptureKind::compressed : CaptureKind::plain;
    at_end_ = format == ARCHIVE_FORMAT_EMPTY;
  } else {
    kind_ = CaptureKind::archive;
  }
  state_->first_entry = entry;
}

ArchiveReader::~ArchiveReader() {
  if (state_->handle != nullptr) archive_read_free(state_->handle);
}

bool ArchiveReader::next(ArchiveEntry& out) {
  if (at_end_) return false;
  archive_entry* entry = nullptr;
  if (!first_given_) {
    entry = state_->first_entry;
    first_given_ = true;
  } else {
    const int got = archive_read_next_header(state_->handle, &entry);
    if (got == ARCHIVE_EOF) {
      at_end_ = true;
      return false;
    }
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) state_->fail("reading ");
  }
  const char* path = archive_entry_pathname(entry);
  out.path = path != nullptr ? path : "";
  out.regular = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
                archive_entry_symlink(entry) == nullptr;
  return true;
}

std::unique_ptr<datafile::ByteSource> ArchiveReader::entry_bytes() { return std::make_unique<EntrySource>(*state_); }

int ArchiveReader::percent_taken() const {
  const std::uint64_t size = state_->source.size();
  if (size == 0) return -1;
  return static_cast<int>(std::min(state_->taken.load(std::memory_order_relaxed), size) * 100 / size);
}

}  // namespace input
