// A base's text rendered a window of its bytes at a time, on a thread of its
// own a few windows ahead of the reader: reading, rendering and scanning
// overlap, and memory stays a few windows whatever the base's size.
//
// The invariant: the blocks given, joined, are the text that reading the
// whole bytes at once renders (read_qwk, read_pkt), and a damaged base's
// last read fails with the same damage. Each block is the whole messages of
// one window; the bytes of a message that a window holds only the start of
// are carried to the front of the next. The rule of what a window gives is
// the readers' (their window form); this file only reads and hands over.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/threads.hpp"
#include "input/bases.hpp"

namespace input {
namespace {

class AheadSource final : public ByteSource {
 public:
  static constexpr std::size_t blocks_ahead = 4;
  static constexpr std::chrono::milliseconds signal_look{20};

  AheadSource(std::unique_ptr<ByteSource> raw, std::string head, base::BaseFormat format, bool kludges,
              std::string name, std::size_t window)
      : raw_(std::move(raw)),
        format_(format),
        kludges_(kludges),
        name_(std::move(name)),
        window_(std::max<std::size_t>(window, 1)),
        total_(raw_->size()) {
    carry_ = std::move(head);
    start();
  }
  ~AheadSource() override { stop(); }
  AheadSource(const AheadSource&) = delete;
  AheadSource& operator=(const AheadSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (!front_ && !take_front(done == 0)) break;
      const std::size_t n = std::min(size - done, front_->text.size() - front_at_);
      std::memcpy(buffer + done, front_->text.data() + front_at_, n);
      done += n;
      front_at_ += n;
      if (front_at_ == front_->text.size()) {
        // The first block stays for a rewind that comes while it is read.
        give_back(std::move(front_));
      }
      if (done > 0 && !front_) break;  // give what there is; the next block may take time
    }
    return done;
  }

  // A rewind before the second block is taken reads the first again (a
  // learning pass reads a few lines); a later one renders the base again
  // from its first byte.
  void seek_to_start() override {
    if (first_) {
      if (front_) give_back(std::move(front_));
      front_ = std::make_unique<Block>(*first_);
      front_at_ = 0;
      return;
    }
    stop();
    raw_->seek_to_start();
    reset();
    start();
  }

  base::FileIdentity identity() const override { return raw_->identity(); }
  // The share of the base's bytes whose text the reader has taken.
  int percent_taken() const override {
    if (total_ == 0) return -1;
    const std::uint64_t taken = std::min(taken_.load(std::memory_order_relaxed), total_);
    return static_cast<int>(taken * 100 / total_);
  }

 private:
  struct Block {
    std::string text;
    std::uint64_t read_to = 0;  // the base's bytes read when it was rendered
  };
  using BlockPtr = std::unique_ptr<Block>;

  void start() {
    // A base of one window is rendered here: a thread would cost more than
    // the overlap saves.
    if (total_ > 0 && total_ <= window_) return;
    worker_ = base::start_quiet_thread([this] { render_ahead(); }, "render");
  }

  // Ends the worker (a rewind or the end of the source).
  void stop() {
    if (!worker_.joinable()) return;
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
      while (!changed_.wait_for(lock, signal_look, [this] { return finished_; })) {
        if (base::pending_signal() != 0) base::break_off_blocking_call(worker_);
      }
    }
    worker_.join();
  }

  // Sets back what a rewind starts again, the worker stopped.
  void reset() {
    carry_.clear();
    cursor_ = {};
    read_to_ = 0;
    at_end_ = false;
    full_.clear();
    spare_.clear();
    made_ = 0;
    front_.reset();
    first_.reset();
    front_at_ = 0;
    blocks_taken_ = 0;
    finished_ = false;
    stopping_ = false;
    failure_ = nullptr;
    taken_.store(0, std::memory_order_relaxed);
  }

  // Makes `front_` the next block; false at the end. Throws the damage or
  // the failure met once every block before it was given (`first_read`:
  // nothing was given by this read yet).
  bool take_front(bool first_read) {
    BlockPtr block;
    if (!worker_.joinable()) {
      if (!failure_) block = render_next(std::move(spare_block_));
    } else {
      std::unique_lock lock(mutex_);
      // A signal ends the wait for a block that may never come (a stalled pipe).
      while (!changed_.wait_for(lock, signal_look, [this] { return !full_.empty() || finished_; })) {
        if (base::pending_signal() != 0) {
          lock.unlock();
          base::check_signal();
          lock.lock();
        }
      }
      if (!full_.empty()) {
        block = std::move(full_.front());
        full_.pop_front();
      }
    }
    if (!block) {
      if (failure_ && first_read) std::rethrow_exception(failure_);
      return false;
    }
    ++blocks_taken_;
    taken_.store(block->read_to, std::memory_order_relaxed);
    if (blocks_taken_ == 1) {
      first_ = std::make_unique<Block>(*block);
    } else {
      first_.reset();
    }
    front_ = std::move(block);
    front_at_ = 0;
    return true;
  }

  void give_back(BlockPtr block) {
    if (!worker_.joinable()) {
      spare_block_ = std::move(block);
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(block));
    }
    changed_.notify_all();
  }

  // The next block rendered into `block` (a new one when empty), or none at
  // the end; the damage or a failed read is kept in failure_ for the reader,
  // after the messages before it.
  BlockPtr render_next(BlockPtr block) {
    if (at_end_) return nullptr;
    if (!block) {
      // The text of a window is about its size: a block grows once, if at all.
      block = std::make_unique<Block>();
      block->text.reserve(window_ + window_ / 8);
    }
    block->text.clear();
    BaseText out;
    out.text = std::move(block->text);
    try {
      while (out.text.empty() && !at_end_) {
        bool last = false;
        const std::size_t had = carry_.size();
        carry_.resize(had + window_);
        std::size_t got = 0;
        while (got < window_) {
          const std::size_t n = raw_->read(carry_.data() + had + got, window_ - got);
          if (n == 0) {
            last = true;
            break;
          }
          got += n;
        }
        carry_.resize(had + got);
        read_to_ += got;
        const std::size_t used = format_ == base::BaseFormat::qwk
                                     ? read_qwk(carry_, last, kludges_, cursor_, out)
                                     : read_pkt(carry_, last, kludges_, cursor_, out);
        carry_.erase(0, used);
        if (!out.damage.empty()) failure_ = std::make_exception_ptr(base::Failure(out.damage, "reading " + name_));
        at_end_ = last || cursor_.ended;
      }
    } catch (...) {
      failure_ = std::current_exception();
      at_end_ = true;
    }
    block->text = std::move(out.text);
    block->read_to = read_to_;
    if (block->text.empty()) return nullptr;
    return block;
  }

  void render_ahead() {
    for (;;) {
      BlockPtr block;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !spare_.empty() || made_ < blocks_ahead; });
        if (stopping_) break;
        if (!spare_.empty()) {
          block = std::move(spare_.back());
          spare_.pop_back();
        } else {
          ++made_;
        }
      }
      block = render_next(std::move(block));
      if (!block) break;
      {
        const std::lock_guard lock(mutex_);
        full_.push_back(std::move(block));
      }
      changed_.notify_all();
    }
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  std::unique_ptr<ByteSource> raw_;
  base::BaseFormat format_;
  bool kludges_;
  std::string name_;
  std::size_t window_;
  std::uint64_t total_;

  // The worker's (the reader's without one).
  std::string carry_;  // the base's bytes read and not rendered yet
  BaseCursor cursor_;
  std::uint64_t read_to_ = 0;
  bool at_end_ = false;
  std::size_t made_ = 0;

  // Shared, under the mutex; failure_ is the worker's until it finishes.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<BlockPtr> full_;
  std::vector<BlockPtr> spare_;
  bool finished_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;

  // The reader's.
  BlockPtr front_;
  BlockPtr first_;  // a copy of the first block until the second is taken
  BlockPtr spare_block_;
  std::size_t front_at_ = 0;
  std::uint64_t blocks_taken_ = 0;
  std::atomic<std::uint64_t> taken_{0};
  std::thread worker_;
};

}  // namespace

std::unique_ptr<ByteSource> render_ahead(std::unique_ptr<ByteSource> raw, std::string head,
                                         base::BaseFormat format, bool kludges, std::string name,
                                         std::size_t window) {
  return std::make_unique<AheadSource>(std::move(raw), std::move(head), format, kludges, std::move(name), window);
}

}  // namespace input
