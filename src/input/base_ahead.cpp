// A base's text rendered a window of its bytes at a time, a few windows
// ahead of the reader: reading, rendering and scanning overlap, and memory
// stays a few windows whatever the base's size.
//
// The invariant: the blocks given, joined, are the text that reading the
// whole bytes at once renders (read_qwk, read_pkt), and a damaged base's
// last read fails with the same damage. Each block is the whole messages of
// one window; the bytes of a message that a window holds only the start of
// are carried to the front of the next. The rule of what a window gives is
// the readers' (their window form); this file only reads and hands over.
//
// On threads, one thread reads the windows and finds the extent of each
// (the readers with no text: their count and their damage), which needs
// only the headers' fields, and several threads render the windows found,
// each from the cursor that its window begins at. The reader takes the
// blocks in the order of their windows, so their bytes are those of one
// thread. Without threads (a base of one window, or none allowed), the
// reader renders each window as it needs it. Read in pieces, each window's
// text is one piece, given with the share read while a reader of the whole
// reads it and with what follows it (the next text is taken ahead for that).
#include <algorithm>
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
  // The rendering threads, and the windows found and not yet taken by the
  // reader: memory stays about `windows_ahead` windows (8 MiB of bytes
  // ahead in windows of 256 KiB: less in flight starves the framing
  // threads, bench/RESULTS.md).
  static constexpr int most_renderers = 4;
  static constexpr std::size_t windows_ahead = 32;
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
      given_ += n;
      if (front_at_ == front_->text.size()) give_back(std::move(front_));
      if (done > 0 && !front_) break;  // give what there is; the next block may take time
    }
    return done;
  }

  // A rewind before the second text is taken reads the first again (a
  // learning pass reads a few lines); a later one renders the base again
  // from its first byte.
  void seek_to_start() override {
    given_ = 0;
    pieces_over_ = false;
    if (ahead_) give_back(std::move(ahead_));
    if (first_) {
      if (front_) give_back(std::move(front_));
      front_ = std::make_unique<Window>(*first_);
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
  int percent_taken() const override { return percent_of(taken_.load(std::memory_order_relaxed)); }

  // Each window's text is whole messages of the built-in section: a piece.
  // From a file only, where the windows always come (a framing thread
  // waiting for one always ends its wait), and before anything is read.
  bool gives_pieces() const override { return total_ > 0 && given_ == 0 && !pieces_over_; }

  // The next window's text, with what follows it: the next text is taken
  // ahead (and held for the next piece) to tell whether this one is the last,
  // and so is a damage that no text comes before.
  bool next_piece(TextPiece& piece) override {
    if (pieces_over_) return false;
    // A rewind after the pieces reads the base again from its first byte.
    first_.reset();
    texts_taken_ = std::max<std::uint64_t>(texts_taken_, 2);
    WindowPtr w = std::move(ahead_);
    if (!w && front_ && front_at_ == 0) w = std::move(front_);  // the first text, read again after a rewind
    if (!w) w = take_text();
    piece.text.clear();
    piece.failure = nullptr;
    piece.offset = given_;
    piece.percent = percent_taken();
    if (w) {
      piece.percent = percent_of(w->read_to);
      piece.text.swap(w->text);
      given_ += piece.text.size();
      give_back(std::move(w));
      // The damage after this text ends the base; else the next text tells.
      if (!failure_) ahead_ = take_text();
    }
    piece.last = !ahead_;
    piece.failure = piece.last ? failure_ : nullptr;
    pieces_over_ = piece.last;
    return true;
  }

 private:
  int percent_of(std::uint64_t read_to) const {
    if (total_ == 0) return -1;
    return static_cast<int>(std::min(read_to, total_) * 100 / total_);
  }

  // One window: its bytes and the cursor they begin at, then its text.
  struct Window {
    std::string bytes;
    BaseCursor cursor;
    bool last = false;
    std::string text;
    std::exception_ptr failure;  // the damage or the failed read after its text
    std::uint64_t read_to = 0;   // the base's bytes read when it was found
    bool rendered = false;
  };
  using WindowPtr = std::unique_ptr<Window>;

  void start() {
    // A base of one window is rendered here: threads would cost more than
    // the overlap saves.
    if (total_ > 0 && total_ <= window_) return;
    // Rendering is most of the work once the scan frames the texts on
    // threads of its own: a third of the processors, up to four, were the
    // fastest (bench/RESULTS.md).
    const int renderers = std::clamp(base::available_processors() / 3, 1, most_renderers);
    for (int i = 0; i < renderers; ++i) {
      std::thread t = base::start_quiet_thread([this] { render_found(); }, "render");
      if (!t.joinable()) break;
      renderers_.push_back(std::move(t));
    }
    if (renderers_.empty()) return;
    finder_ = base::start_quiet_thread([this] { find_ahead(); }, "read base");
    if (!finder_.joinable()) stop();  // rendered here, then
  }

  // Ends the threads (a rewind or the end of the source).
  void stop() {
    if (renderers_.empty()) return;
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
      // The finder may wait in a read of a pipe that gives nothing more.
      while (!changed_.wait_for(lock, signal_look, [this] { return finder_done_ || !finder_.joinable(); })) {
        if (base::pending_signal() != 0) base::break_off_blocking_call(finder_);
      }
    }
    if (finder_.joinable()) finder_.join();
    for (std::thread& t : renderers_) t.join();
    renderers_.clear();
  }

  // Sets back what a rewind starts again, the threads stopped.
  void reset() {
    carry_.clear();
    cursor_ = {};
    read_to_ = 0;
    at_end_ = false;
    order_.clear();
    to_render_.clear();
    spare_.clear();
    finder_done_ = false;
    stopping_ = false;
    front_.reset();
    first_.reset();
    front_at_ = 0;
    texts_taken_ = 0;
    failure_ = nullptr;
    ahead_.reset();
    given_ = 0;
    pieces_over_ = false;
    taken_.store(0, std::memory_order_relaxed);
  }

  // The next window's bytes from carry_ and the base, and how far its whole
  // messages reach; none at the end. The window is rendered when `render`
  // (else its extent only is found, by the readers with no text).
  WindowPtr find_next(WindowPtr w, bool render) {
    if (at_end_) return nullptr;
    if (!w) w = std::make_unique<Window>();
    // The text of a window is about its size: it grows once, if at all (a
    // text given away as a piece left no room).
    if (render && w->text.capacity() < window_) w->text.reserve(window_ + window_ / 8);
    w->text.clear();
    w->failure = nullptr;
    w->rendered = false;
    BaseText out;
    out.rendered = render;
    if (render) out.text = std::move(w->text);
    try {
      for (;;) {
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
        w->cursor = cursor_;
        w->last = last;
        const std::size_t used = read_window(carry_, last, cursor_, out);
        // The window's bytes move to it; only the start of a message that
        // it holds no more of is copied, to begin the next.
        w->bytes.swap(carry_);
        carry_.assign(w->bytes, used, std::string::npos);
        w->bytes.resize(used);
        at_end_ = last || cursor_.ended;
        if (!out.damage.empty()) w->failure = std::make_exception_ptr(base::Failure(out.damage, "reading " + name_));
        if (used > 0 || at_end_) break;  // else its first message is longer than the window
      }
    } catch (...) {
      w->failure = std::current_exception();
      w->bytes.clear();
      at_end_ = true;
    }
    if (render) {
      w->text = std::move(out.text);
      w->rendered = true;
    }
    w->read_to = read_to_;
    return w;
  }

  std::size_t read_window(std::string_view bytes, bool last, BaseCursor& cursor, BaseText& out) const {
    return format_ == base::BaseFormat::qwk ? read_qwk(bytes, last, kludges_, cursor, out)
                                            : read_pkt(bytes, last, kludges_, cursor, out);
  }

  // The text of a window found: its bytes read again from its cursor, with
  // the readers' rule of the last window.
  void render(Window& w) const {
    BaseCursor cursor = w.cursor;
    BaseText out;
    out.text = std::move(w.text);
    // A text given away as a piece left no room.
    if (out.text.capacity() < window_) out.text.reserve(window_ + window_ / 8);
    if (!w.bytes.empty() || w.last) (void)read_window(w.bytes, w.last, cursor, out);
    w.text = std::move(out.text);
  }

  // The finder's thread: windows found, in order, a few ahead of the reader.
  void find_ahead() {
    for (;;) {
      WindowPtr w;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || order_.size() < windows_ahead; });
        if (stopping_) break;
        if (!spare_.empty()) {
          w = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      w = find_next(std::move(w), false);
      if (!w) break;
      {
        const std::lock_guard lock(mutex_);
        to_render_.push_back(w.get());
        order_.push_back(std::move(w));
      }
      changed_.notify_all();
    }
    {
      const std::lock_guard lock(mutex_);
      finder_done_ = true;
    }
    changed_.notify_all();
  }

  // A rendering thread: the windows found, any of them, one at a time.
  void render_found() {
    for (;;) {
      Window* w = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !to_render_.empty() || finder_done_; });
        if (stopping_ || to_render_.empty()) break;
        w = to_render_.front();
        to_render_.pop_front();
      }
      render(*w);
      {
        const std::lock_guard lock(mutex_);
        w->rendered = true;
      }
      changed_.notify_all();
    }
  }

  // The next window with a text, taken in the base's order; none at the
  // end, or once the damage or a failure is met (failure_ then holds it).
  WindowPtr take_text() {
    for (;;) {
      if (failure_) return nullptr;
      WindowPtr w;
      if (renderers_.empty()) {
        w = find_next(std::move(spare_window_), true);
      } else {
        std::unique_lock lock(mutex_);
        // A signal ends the wait for a window that may never come (a stalled pipe).
        const auto ready = [this] { return (!order_.empty() && order_.front()->rendered) || (order_.empty() && finder_done_); };
        while (!changed_.wait_for(lock, signal_look, ready)) {
          if (base::pending_signal() != 0) {
            lock.unlock();
            base::check_signal();
            lock.lock();
          }
        }
        if (!order_.empty()) {
          w = std::move(order_.front());
          order_.pop_front();
        }
      }
      if (!w) return nullptr;
      if (!renderers_.empty()) changed_.notify_all();  // room for the finder
      failure_ = w->failure;
      taken_.store(w->read_to, std::memory_order_relaxed);
      if (w->text.empty()) {
        give_back(std::move(w));
        continue;
      }
      return w;
    }
  }

  // Makes `front_` the next window with a text; false at the end. Throws
  // the damage or the failure met once every text before it was given
  // (`first_read`: nothing was given by this read yet).
  bool take_front(bool first_read) {
    WindowPtr w = take_text();
    if (!w) {
      if (failure_ && first_read) std::rethrow_exception(failure_);
      return false;
    }
    ++texts_taken_;
    first_ = texts_taken_ == 1 ? std::make_unique<Window>(*w) : nullptr;
    front_ = std::move(w);
    front_at_ = 0;
    return true;
  }

  void give_back(WindowPtr w) {
    if (renderers_.empty()) {
      spare_window_ = std::move(w);
      return;
    }
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(w));
  }

  std::unique_ptr<ByteSource> raw_;
  base::BaseFormat format_;
  bool kludges_;
  std::string name_;
  std::size_t window_;
  std::uint64_t total_;

  // The finder's (the reader's without threads).
  std::string carry_;  // the base's bytes read and not yet in a window
  BaseCursor cursor_;
  std::uint64_t read_to_ = 0;
  bool at_end_ = false;

  // Shared, under the mutex; a window's fields are its finder's until it is
  // in order_, then its renderer's until it is rendered, then the reader's.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WindowPtr> order_;    // found and not taken, in the base's order
  std::deque<Window*> to_render_;  // those of order_ not rendered yet
  std::vector<WindowPtr> spare_;
  bool finder_done_ = false;
  bool stopping_ = false;

  // The reader's.
  WindowPtr front_;
  WindowPtr first_;  // a copy of the first text's window until the second is taken
  WindowPtr spare_window_;
  std::size_t front_at_ = 0;
  std::uint64_t texts_taken_ = 0;
  std::exception_ptr failure_;  // met after the last text taken
  std::uint64_t given_ = 0;     // the text given since the start, read or in pieces
  WindowPtr ahead_;             // the next piece's window, taken to look ahead
  bool pieces_over_ = false;    // the last piece was given
  std::atomic<std::uint64_t> taken_{0};
  std::thread finder_;
  std::vector<std::thread> renderers_;
};

}  // namespace

std::unique_ptr<ByteSource> render_ahead(std::unique_ptr<ByteSource> raw, std::string head,
                                         base::BaseFormat format, bool kludges, std::string name,
                                         std::size_t window) {
  return std::make_unique<AheadSource>(std::move(raw), std::move(head), format, kludges, std::move(name), window);
}

}  // namespace input
