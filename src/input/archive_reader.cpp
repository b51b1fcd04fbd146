#include "input/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/threads.hpp"

namespace input {

namespace {

// The compressions whose decoders libarchive may hold, by the names it gives
// them, and the start of each one's stream. A filter is taken only when its
// decoder is built in: libarchive would otherwise run a program of that name
// from PATH, and no program is ever started here. gzip is decoded here (see
// State).
struct Compression {
  std::string_view name;
  std::string_view magic;
  int (*support)(archive*);  // nullptr: never taken
};
constexpr std::string_view bytes_of(const char* text, std::size_t size) { return {text, size}; }
const std::array<Compression, 10> compressions{{
    {"bzip2", "BZh", archive_read_support_filter_bzip2},
    {"xz", bytes_of("\xfd" "7zXZ\0", 6), archive_read_support_filter_xz},
    {"lzma", bytes_of("\x5d\0\0", 3), archive_read_support_filter_lzma},
    {"lzip", "LZIP", archive_read_support_filter_lzip},
    {"zstd", "\x28\xb5\x2f\xfd", archive_read_support_filter_zstd},
    {"lz4", "\x04\x22\x4d\x18", archive_read_support_filter_lz4},
    {"compress", "\x1f\x9d", archive_read_support_filter_compress},
    // Only ever through a program of that name.
    {"lzop", bytes_of("\x89LZO\0\r\n\x1a\n", 9), nullptr},
    {"lrzip", bytes_of("LRZI\0", 5), nullptr},
    {"grzip", bytes_of("GRZipII\0", 8), nullptr},
}};
// A gzip member starts with its magic, the method deflate and flags whose
// reserved bits are clear.
bool starts_as_gzip(std::string_view head) {
  return head.size() >= 4 && head.starts_with("\x1f\x8b\x08") && (static_cast<unsigned char>(head[3]) & 0xe0) == 0;
}

// The filters whose decoders are built into this libarchive, asked once.
const std::vector<const Compression*>& built_in_filters() {
  static const std::vector<const Compression*> filters = [] {
    std::vector<const Compression*> found;
    for (const Compression& c : compressions) {
      if (c.support == nullptr) continue;
      archive* probe = archive_read_new();
      if (probe == nullptr) continue;
      if (c.support(probe) == ARCHIVE_OK) found.push_back(&c);  // ARCHIVE_WARN: through a program
      archive_read_free(probe);
    }
    return found;
  }();
  return filters;
}

// The archive handles in being, for the tests.
std::atomic<int> live_handles{0};

// A buffer of bytes that are always written before they are read: not
// filled with zeros first.
struct Buffer {
  explicit Buffer(std::size_t n) : bytes(std::make_unique_for_overwrite<char[]>(n)), size(n) {}
  char* data() { return bytes.get(); }
  std::unique_ptr<char[]> bytes;
  std::size_t size;
};

// The buffers of a file of `file_size` bytes (0: not known): a small file
// takes no more room than it needs.
std::size_t buffer_for(std::uint64_t file_size) {
  constexpr std::size_t most = std::size_t{1} << 18;
  if (file_size == 0 || file_size >= most) return most;
  return std::max<std::size_t>(static_cast<std::size_t>(file_size), 4096);
}

}  // namespace

struct ArchiveReader::State {
  input::ByteSource& source;
  std::string name;
  archive* handle = nullptr;
  Buffer input_block{std::size_t{1} << 18};
  // A failure of the source inside a callback, thrown again once libarchive
  // has returned.
  std::exception_ptr source_failure;
  archive_entry* first_entry = nullptr;  // the entry read at opening, until `next` gives it
  // A regular file is read at this offset, so that libarchive may seek in
  // it (a 7z archive has its index at the end).
  bool seekable = false;
  std::uint64_t position = 0;
  // The first bytes of a stream, read to tell its compression, until they
  // are given to whoever reads on.
  std::string head;
  std::size_t head_at = 0;
  // A gzip stream is decompressed here, so that the CRC and the length that
  // end each of its members are checked (libarchive checks neither), and
  // libarchive reads what it holds.
  bool gzip = false;
  z_stream inflater{};
  bool inflater_ready = false;
  bool in_member = false;
  bool gzip_done = false;
  Buffer compressed{buffer_for(source.size())};
  // The file's own bytes read so far (compressed, where it is), for the share read.
  std::atomic<std::uint64_t> taken{0};

  State(input::ByteSource& s, std::string n) : source(s), name(std::move(n)) {}
  ~State() {
    close_handle();
    if (inflater_ready) inflateEnd(&inflater);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void close_handle() {
    if (handle == nullptr) return;
    archive_read_free(handle);
    handle = nullptr;
    --live_handles;
  }

  // Throws what went wrong: the source's failure, else libarchive's words.
  [[noreturn]] void fail(const char* doing) {
    // The source's own failure goes first, as libarchive saw no more of it than a -1. The exchange
    // empties the slot, so the same failure is not thrown twice.
    if (source_failure) std::rethrow_exception(std::exchange(source_failure, nullptr));
    const char* words = handle != nullptr ? archive_error_string(handle) : nullptr;
    throw base::Failure(words != nullptr && words[0] != '\0' ? words : "Damaged compressed file", doing + name);
  }

  // The bytes of the file as they stand, from the start on.
  std::size_t read_raw(char* buffer, std::size_t size) {
    std::size_t got = 0;
    if (head_at < head.size()) {
      got = std::min(size, head.size() - head_at);
      std::copy_n(head.data() + head_at, got, buffer);
      head_at += got;
    } else if (!seekable) {
      got = source.read(buffer, size);
    } else {
      got = source.read_at(position, buffer, size);
      position += got;
    }
    taken.fetch_add(got, std::memory_order_relaxed);
    return got;
  }

  // Reads the first bytes, to tell the compression by; a stream keeps them
  // for the first reads.
  void read_head() {
    constexpr std::size_t wanted = 16;
    std::array<char, wanted> bytes{};
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t n = seekable ? source.read_at(got, bytes.data() + got, wanted - got)
                                     : source.read(bytes.data() + got, wanted - got);
      if (n == 0) break;
      got += n;
    }
    head.assign(bytes.data(), got);
    head_at = seekable ? head.size() : 0;  // a file is read again from its first byte
    position = 0;
  }

  // Back to the first byte, for another look with other formats.
  void start_over() {
    close_handle();
    if (seekable) {
      position = 0;
    } else {
      source.seek_to_start();
      head_at = head.size();  // the source gives them again
    }
    in_member = gzip_done = false;
    taken.store(0, std::memory_order_relaxed);
  }

  [[noreturn]] void gzip_damaged(const std::string& what) const {
    throw base::Failure(what, "reading " + name);
  }

  // Up to `size` decompressed bytes of the gzip stream; 0 at its end.
  std::size_t inflate_some(char* buffer, std::size_t size) {
    if (!inflater_ready) {
      if (inflateInit2(&inflater, 16 + MAX_WBITS) != Z_OK) throw base::Failure("Out of memory", "reading " + name);
      inflater_ready = true;
      inflater.avail_in = 0;
    }
    inflater.next_out = reinterpret_cast<Bytef*>(buffer);
    inflater.avail_out = static_cast<uInt>(std::min<std::size_t>(size, std::size_t{1} << 30));
    const uInt room = inflater.avail_out;
    while (inflater.avail_out == room && !gzip_done) {
      if (inflater.avail_in == 0) {
        const std::size_t n = read_raw(compressed.data(), compressed.size);
        if (n == 0) {
          if (in_member) gzip_damaged("truncated gzip input");
          gzip_done = true;
          break;
        }
        inflater.next_in = reinterpret_cast<Bytef*>(compressed.data());
        inflater.avail_in = static_cast<uInt>(n);
      }
      if (!in_member) {
        // Between members: NUL bytes pad a stream to its blocks; anything
        // else must be the start of another member.
        while (inflater.avail_in > 0 && *inflater.next_in == 0) {
          ++inflater.next_in;
          --inflater.avail_in;
        }
        if (inflater.avail_in == 0) continue;
        if (*inflater.next_in != 0x1f) gzip_damaged("damaged gzip input (bytes after its end)");
        inflateReset(&inflater);
        in_member = true;
      }
      const int done = inflate(&inflater, Z_NO_FLUSH);
      if (done == Z_STREAM_END) {
        in_member = false;
      } else if (done == Z_MEM_ERROR) {
        throw base::Failure("Out of memory", "reading " + name);
      } else if (done != Z_OK && !(done == Z_BUF_ERROR && inflater.avail_in == 0)) {
        gzip_damaged(std::string("damaged gzip input (") + (inflater.msg != nullptr ? inflater.msg : "bad data") + ")");
      }
    }
    return room - inflater.avail_out;
  }

  // Reads what is left of a gzip stream, for its last member's check.
  void finish_gzip() {
    if (!gzip) return;
    while (inflate_some(input_block.data(), input_block.size) > 0) {
    }
  }
};

namespace {

la_ssize_t read_callback(archive* /*handle*/, void* client, const void** buffer) {
  auto& state = *static_cast<ArchiveReader::State*>(client);
  try {
    const std::size_t got = state.gzip ? state.inflate_some(state.input_block.data(), state.input_block.size)
                                       : state.read_raw(state.input_block.data(), state.input_block.size);
    *buffer = state.input_block.data();
    return static_cast<la_ssize_t>(got);
  } catch (...) {
    state.source_failure = std::current_exception();
    return -1;
  }
}

// Moves the offset for the next read callback without touching the source. SEEK_SET leaves the
// base at 0; with 1000 bytes, SEEK_END and -32 give 968. A target before the first byte is
// refused.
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
class EntrySource final : public input::ByteSource {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 18;
  static constexpr std::size_t blocks_ahead = 4;
  // How often a wait looks for a terminating signal, which wakes no wait on
  // a condition.
  static constexpr std::chrono::milliseconds signal_look{20};

  // A file smaller than this is decompressed on the thread that reads it:
  // starting a thread would cost more than the overlap saves.
  static constexpr std::uint64_t fewest_bytes_for_a_thread = block_size;

  explicit EntrySource(ArchiveReader::State& state) : state_(state) {
    const std::uint64_t size = state.source.size();
    if (size > 0 && size < fewest_bytes_for_a_thread) return;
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
    if (!worker_.joinable()) return read_here(buffer, size);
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

  // Without a thread of its own (the system refused one), the entry is
  // decompressed here, as it is read.
  std::size_t read_here(char* buffer, std::size_t size) {
    if (finished_ || size == 0) return 0;
    const la_ssize_t got = archive_read_data(state_.handle, buffer, size);
    if (got < 0) state_.fail("reading ");
    if (got == 0) finished_ = true;
    return static_cast<std::size_t>(got);
  }

  // The worker's loop: take a spare block or make one while fewer than four exist, fill it, queue
  // it. The lock is not held while libarchive decompresses, so the reader can drain blocks
  // meanwhile. End, stop and failure all lead to `finished_`, without which a waiting reader would
  // never wake.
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
        // A spare block still has the length of its last filling, so it is stretched to full size
        // before the call and cut to what came after it.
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
  // The front block and its offset belong to the reading thread and need no lock; a block changes
  // hands through the two queues.
  Block front_;
  std::size_t front_at_ = 0;
  bool finished_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace

ArchiveReader::ArchiveReader(input::ByteSource& source, std::string name)
    : state_(std::make_unique<State>(source, std::move(name))) {
  State& s = *state_;
  s.seekable = source.reads_at();
  s.read_head();
  s.gzip = starts_as_gzip(s.head);
  // A compression with no decoder here is refused by its name, never read
  // as a capture nor given to a program.
  const std::vector<const Compression*>& built_in = built_in_filters();
  for (const Compression& c : compressions) {
    if (std::find(built_in.begin(), built_in.end(), &c) != built_in.end()) continue;
    if (s.head.starts_with(c.magic)) {
      throw base::Failure(std::string(c.name) + " compression is not supported", "opening " + s.name);
    }
  }
  if (look(true)) return;
  // The bytes only looked like an archive: they are one stream after all.
  s.start_over();
  look(false);
}

bool ArchiveReader::look(bool archives) {
  State& s = *state_;
  archive* a = archive_read_new();
  if (a == nullptr) throw base::Failure("Out of memory", "opening " + s.name);
  s.handle = a;
  ++live_handles;
  // Only the filters and formats the manual names: no guess from text (uu,
  // mtree), and nothing that runs a program.
  for (const Compression* c : built_in_filters()) c->support(a);
  if (archives) {
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_cpio(a);
  }
  archive_read_support_format_raw(a);
  archive_read_set_callback_data(a, &s);
  archive_read_set_read_callback(a, read_callback);
  if (s.seekable && !s.gzip) archive_read_set_seek_callback(a, seek_callback);
  if (archive_read_open1(a) != ARCHIVE_OK) s.fail("opening ");
  archive_entry* entry = nullptr;
  const int got = archive_read_next_header(a, &entry);
  const bool filtered = s.gzip || archive_filter_count(a) > 1 || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
  compression_ = s.gzip ? std::string("gzip") : filtered ? std::string(archive_filter_name(a, 0)) : std::string();
  const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  const bool raw = format == 0 || format == ARCHIVE_FORMAT_RAW;
  const bool header = got == ARCHIVE_OK || got == ARCHIVE_WARN;
  // A tar's end block with no entry before it is 512 NUL bytes, and a cpio
  // header begins with six digits: bytes that start so, and give no entry,
  // are no archive.
  if (archives && !raw && !header && !s.source_failure &&
      (format == ARCHIVE_FORMAT_TAR || format == ARCHIVE_FORMAT_CPIO)) {
    if (filtered) return false;
    kind_ = CaptureKind::plain;
    at_end_ = true;
    return true;
  }
  if (!header) {
    // A damaged compressed file or archive fails; bytes that are neither
    // are a capture as it stands.
    if (got != ARCHIVE_EOF && (s.source_failure || filtered || !raw)) s.fail("reading ");
    kind_ = filtered ? CaptureKind::compressed : raw ? CaptureKind::plain : CaptureKind::archive;
    at_end_ = true;
    if (kind_ == CaptureKind::archive) s.finish_gzip();
    return true;
  }
  kind_ = !raw ? CaptureKind::archive : filtered ? CaptureKind::compressed : CaptureKind::plain;
  s.first_entry = entry;
  return true;
}

ArchiveReader::~ArchiveReader() = default;

int ArchiveReader::handles_in_being() { return live_handles.load(); }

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
      state_->finish_gzip();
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

std::unique_ptr<input::ByteSource> ArchiveReader::entry_bytes() { return std::make_unique<EntrySource>(*state_); }

int ArchiveReader::percent_taken() const {
  const std::uint64_t size = state_->source.size();
  if (size == 0) return -1;
  return static_cast<int>(std::min(state_->taken.load(std::memory_order_relaxed), size) * 100 / size);
}

}  // namespace input
