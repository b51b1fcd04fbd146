#include "scan/parallel_scan.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/signals.hpp"
#include "base/threads.hpp"
#include "scan/commit_replay.hpp"
#include "scan/framing_logger.hpp"
#include "scan/job_pool.hpp"
#include "scan/segments.hpp"

namespace scan {

namespace {

// A job also closes at this many messages, so that a capture of tiny
// messages keeps its entries small.
constexpr std::size_t job_messages = 4096;
// Segments are framed on at most this many threads (and no more than
// there are search threads): framing a results-only run costs two to four
// times what searching it does; more than six were slower again, with
// more memory held ahead and more page faults (bench/RESULTS.md).
constexpr int most_framing_threads = 6;
// A file is cut into segments when it holds at least this many.
constexpr std::uint64_t fewest_segments = 3;
// The room for pieces framed ahead is counted as for segments of this
// size: a base's window of text (input/bases.hpp).
constexpr std::size_t piece_bytes = std::size_t{256} << 10;

}  // namespace

namespace {

// How long each thread worked and waited, for the plan's statistics: adds
// the time from its making to its end to `total`, when on.
class ScopedTimer {
 public:
  ScopedTimer(bool on, double& total) : total_(on ? &total : nullptr) {
    if (total_ != nullptr) from_ = std::chrono::steady_clock::now();
  }
  ~ScopedTimer() {
    if (total_ != nullptr) *total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - from_).count();
  }
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

 private:
  double* total_;
  std::chrono::steady_clock::time_point from_;
};

// While the scan runs, the reader's block-read hook only notes the share
// read: the framing thread calls it, and only the committing thread draws.
class PercentHook {
 public:
  PercentHook(datafile::LineReader& reader, std::atomic<int>& percent)
      : reader_(reader),
        previous_(reader_.on_block_read(
            [&reader, &percent] { percent.store(reader.percent_read(), std::memory_order_relaxed); })) {}
  // The hook goes back to its owner.
  ~PercentHook() { reader_.on_block_read(std::move(previous_)); }
  PercentHook(const PercentHook&) = delete;
  PercentHook& operator=(const PercentHook&) = delete;

 private:
  datafile::LineReader& reader_;
  std::function<void()> previous_;
};

// A stretch of the input that one framing thread frames at a time: the
// whole input through the run's reader, or one segment of the file.
struct Segment {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;  // the last one's lies past the end of the file
};

// The segments of the run's file, or none when it is framed as one stretch:
// a pipe or a device, or a file of only a few segments.
std::vector<Segment> cut_into_segments(const FramingInput& in, const ScanPlan& plan) {
  const input::ByteSource* source = in.reader.source();
  if (source == nullptr || !source->reads_at() || source->first_offset() != 0) return {};
  const std::uint64_t size = source->size();
  const std::size_t segment_bytes = std::max<std::size_t>(plan.segment_bytes, 1);
  if (size / fewest_segments < segment_bytes) return {};
  const std::vector<std::uint64_t> cuts = find_segment_cuts(*source, size, segment_bytes, in.setup, in.reader.lf_ends_lines());
  if (cuts.empty()) return {};
  std::vector<Segment> segments;
  std::uint64_t begin = 0;
  for (const std::uint64_t cut : cuts) {
    segments.push_back({begin, cut});
    begin = cut;
  }
  segments.push_back({begin, std::numeric_limits<std::uint64_t>::max()});
  return segments;
}

// Whether the run's input comes in pieces of whole messages that framing
// threads frame apart, as segments with no cut to find (a base read ahead:
// input/byte_source.hpp).
bool takes_pieces(const FramingInput& in) {
  const input::ByteSource* source = in.reader.source();
  return source != nullptr && source->gives_pieces();
}

// A scan without a search: no message has a hit.
class NoSearch final : public MessageSearcher {
 public:
  void search(const MessageView& /*message*/, MessageHits& hits) override { hits.clear(); }
};

class Pipeline final : private JobSink {
 public:
  Pipeline(FramingInput in, const MessageBuffer& buffer, const ScanPlan& plan,
           const MakeSearchers& make_searchers, MessageCommitter& committer)
      : in_(in),
        percent_hook_(in.reader, framing_percent_),
        subject_position_(buffer.subject_position),
        job_bytes_(std::max<std::size_t>(plan.job_bytes, 1)),
        committer_(committer),
        stats_(plan.statistics),
        pieces_(takes_pieces(in)),
        segments_(pieces_ ? std::vector<Segment>() : cut_into_segments(in, plan)),
        replay_(committer, subject_position_) {
    const auto workers = static_cast<std::size_t>(std::max(plan.threads, 1));
    std::size_t framers =
        segments_.empty() ? 1
                          : std::min({static_cast<std::size_t>(most_framing_threads), workers, segments_.size()});
    std::size_t stretches = std::max<std::size_t>(segments_.size(), 1);
    if (pieces_) {
      // The pieces are counted as they come; the room is that of segments
      // framed ahead.
      framers = std::min(static_cast<std::size_t>(most_framing_threads), workers);
      stretches = 2;
    }
    pool_.emplace(workers, framers, stretches, job_bytes_, pieces_ ? piece_bytes : plan.segment_bytes);
    worker_busy_.assign(workers, 0.0);
    worker_wait_.assign(workers, 0.0);
    framer_busy_.assign(framers, 0.0);
    framer_waits_for_.assign(framers, std::nullopt);
    framer_wait_.assign(framers, 0.0);
    // Framing starts at once; the searchers are made meanwhile (building
    // the name set can take a while), and the search threads start with
    // them. A searcher that cannot be made fails before any message is
    // committed, as the one-by-one pass fails before its first message.
    // The scan goes on with the threads that the system lets start: with
    // no search thread the committing thread searches, and with no framing
    // thread nothing has been read, and the one-by-one pass runs instead.
    framers_running_ = framers;
    try {
      while (framing_ < framers && start_thread([this, i = framing_] { frame_stretches(i); }, "wordsnip-frame")) {
        ++framing_;
      }
      if (framing_ < framers) {
        std::lock_guard lock(mutex_);
        framers_running_ -= framers - framing_;
        pool_->set_reserve(framing_);
      }
      if (framing_ == 0) return;
      if (make_searchers) {
        searchers_ = make_searchers(static_cast<int>(workers));
      } else {
        for (std::size_t i = 0; i < workers; ++i) searchers_.push_back(std::make_unique<NoSearch>());
      }
      while (searching_ < workers && start_thread([this, i = searching_] { search_jobs(i); }, "wordsnip-search")) {
        ++searching_;
      }
    } catch (...) {
      stop_threads();
      throw;
    }
  }

  ~Pipeline() {
    stop_threads();
    if (stats_) print_stats();
  }

  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // False when no framing thread could start: nothing has been read.
  bool started() const { return framing_ > 0; }
  ScanResult run();

 private:
  // Starts a thread with its name (for profilers and debuggers); false
  // when the system does not let it start.
  bool start_thread(std::function<void()> body, const char* name);
  void stop_threads();
  // A framing thread: the whole input, or segments one after another.
  void frame_stretches(std::size_t framer);
  // A framing thread over an input in pieces: the next piece, one after
  // another.
  void frame_pieces(std::size_t framer);
  // Frames one stretch; false when the scan stops.
  bool frame_stretch(std::size_t segment, datafile::LineReader& reader, std::string& current_line, bool last,
                     std::size_t framer);
  void search_jobs(std::size_t worker);
  void search_job(Job& job, MessageSearcher& searcher) const;
  Job* take_free_job(std::size_t segment, std::size_t framer) override;
  void publish(Job* job) override;
  void segment_framed(std::size_t segment, bool ends_input) override;
  Job* next_searched();
  void recycle(Job* job);
  void note_percent(int percent);
  void print_stats() const;

  FramingInput in_;
  std::atomic<int> framing_percent_{-1};
  PercentHook percent_hook_;
  long long subject_position_;
  std::size_t job_bytes_;
  MessageCommitter& committer_;
  std::vector<std::unique_ptr<MessageSearcher>> searchers_;
  bool stats_;
  const bool pieces_;
  const std::vector<Segment> segments_;

  std::mutex mutex_;
  std::condition_variable framer_cv_;  // a job came free, a segment was framed, or stop
  // Per framing thread, the segment it waits for a free job for, or none:
  // a job that comes free wakes only the threads that may take it now.
  std::vector<std::optional<std::size_t>> framer_waits_for_;
  std::condition_variable worker_cv_;  // a job to search, or stop
  std::condition_variable commit_cv_;  // a job was searched
  // Made once the framing threads are counted; guarded by mutex_.
  std::optional<JobPool> pool_;
  std::deque<Job*> work_;
  bool stop_ = false;
  std::size_t framers_running_ = 0;
  std::size_t framing_ = 0;    // the framing threads that started
  std::size_t searching_ = 0;  // the search threads that started
  std::exception_ptr lost_;
  std::size_t next_segment_ = 0;
  // Held while a framing thread takes the next piece and its number, so
  // that the pieces are numbered in their order.
  std::mutex piece_mutex_;
  bool pieces_over_ = false;  // under piece_mutex_
  std::vector<std::thread> threads_;

  // The committing thread's own.
  CommitReplay replay_;

  std::vector<double> framer_busy_, framer_wait_;
  double commit_busy_ = 0, commit_wait_ = 0;
  std::vector<double> worker_busy_, worker_wait_;
};

bool Pipeline::start_thread(std::function<void()> body, const char* name) {
  // The search threads and the framing threads take no terminating signal:
  // the committing thread sees it, at a poll or while it waits.
  std::thread thread = base::start_quiet_thread(std::move(body), name);
  if (!thread.joinable()) return false;
  threads_.push_back(std::move(thread));
  return true;
}

void Pipeline::stop_threads() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  framer_cv_.notify_all();
  worker_cv_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

Job* Pipeline::take_free_job(std::size_t segment, std::size_t framer) {
  std::unique_lock lock(mutex_);
  auto stopped = [&] { return stop_ || lost_ != nullptr || segment > pool_->input_end(); };
  {
    const ScopedTimer waiting(stats_, framer_wait_[framer]);
    framer_waits_for_[framer] = segment;
    framer_cv_.wait(lock, [&] { return stopped() || pool_->may_take(segment); });
    framer_waits_for_[framer].reset();
  }
  if (stopped()) return nullptr;
  return pool_->take();
}

void Pipeline::publish(Job* job) {
  job->held = job->bytes();
  {
    std::lock_guard lock(mutex_);
    pool_->publish(job);
    work_.push_back(job);
  }
  worker_cv_.notify_one();
}

void Pipeline::segment_framed(std::size_t segment, bool ends_input) {
  {
    std::lock_guard lock(mutex_);
    pool_->segment_framed(segment, ends_input);
  }
  framer_cv_.notify_all();
}

void Pipeline::note_percent(int percent) {
  int seen = framing_percent_.load(std::memory_order_relaxed);
  while (percent > seen && !framing_percent_.compare_exchange_weak(seen, percent, std::memory_order_relaxed)) {
  }
}

void Pipeline::frame_stretches(std::size_t framer) {
  double whole = 0;
  try {
    const ScopedTimer working(stats_, whole);
    if (pieces_) {
      frame_pieces(framer);
    } else if (segments_.empty()) {
      frame_stretch(0, in_.reader, in_.current_line, true, framer);
    } else {
      // Each segment is read by a reader of its own bytes; the run's reader
      // stays where the learning pass left it.
      datafile::LineReader reader;
      reader.set_lf_ends_lines(in_.reader.lf_ends_lines());
      std::string current_line;
      reader.on_block_read([this, &reader] { note_percent(reader.percent_read()); });
      for (;;) {
        std::size_t segment = 0;
        {
          std::lock_guard lock(mutex_);
          if (stop_ || lost_ || next_segment_ >= segments_.size() || next_segment_ > pool_->input_end()) break;
          segment = next_segment_++;
        }
        const Segment& stretch = segments_[segment];
        reader.open_source(std::make_unique<input::RangeSource>(*in_.reader.source(), stretch.begin, stretch.end),
                           in_.reader.name());
        if (!frame_stretch(segment, reader, current_line, segment + 1 == segments_.size(), framer)) break;
      }
    }
  } catch (...) {
    // Running out of memory outside framing itself: the committing thread
    // finds the failure once every job handed over before is committed,
    // and the other framing threads stop.
    std::lock_guard lock(mutex_);
    if (!lost_) lost_ = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    --framers_running_;
  }
  framer_cv_.notify_all();
  commit_cv_.notify_one();
  framer_busy_[framer] = whole - framer_wait_[framer];
}

void Pipeline::frame_pieces(std::size_t framer) {
  // The piece being framed (the next takes its room once it is framed),
  // read by a reader of its own bytes, as a segment is.
  input::TextPiece piece;
  datafile::LineReader reader;
  reader.set_lf_ends_lines(in_.reader.lf_ends_lines());
  std::string current_line;
  reader.on_block_read([this, &reader] { note_percent(reader.percent_read()); });
  input::ByteSource& source = *in_.reader.source();
  for (;;) {
    std::size_t segment = 0;
    {
      std::lock_guard take(piece_mutex_);
      {
        std::lock_guard lock(mutex_);
        if (stop_ || lost_ || next_segment_ > pool_->input_end()) break;
      }
      if (pieces_over_ || !source.next_piece(piece)) break;
      pieces_over_ = piece.last;
      std::lock_guard lock(mutex_);
      segment = next_segment_++;
      pool_->open_stretch(segment);
    }
    reader.open_source(std::make_unique<input::PieceSource>(piece), in_.reader.name());
    if (!frame_stretch(segment, reader, current_line, piece.last, framer)) break;
  }
}

bool Pipeline::frame_stretch(std::size_t segment, datafile::LineReader& reader, std::string& current_line,
                             bool last, std::size_t framer) {
  FramingLogger logger(*this, reader, segment, last, framer);
  MessageBuffer& buffer = logger.buffer;
  buffer.text.reserve(text_room(job_bytes_));  // not grown by doubling
  const FramingInput in{reader, in_.setup, current_line};
  if (!logger.begin_job()) return false;
  for (;;) {
    Flow framed = Flow::go_on;
    try {
      logger.entry.framed = frame_next_message(in, buffer, logger, logger.framed == 0);
      framed = logger.entry.framed.flow;
    } catch (...) {
      logger.job->framing_failure = std::current_exception();
      logger.close_entry(LogEntry::Kind::failure);
      logger.finish(true);
      return true;
    }
    if (logger.stopped()) return false;
    if (framed == Flow::error_box) {
      if (segment == 0) {
        logger.close_entry(LogEntry::Kind::error_box);
        logger.finish(true);
        return true;
      }
      // The first message of a later segment: whether a message came before
      // it is the committing thread's to tell.
      logger.entry.error_box_if_first = true;
      framed = Flow::last;
    }
    if (framed != Flow::go_on && framed != Flow::last) {  // the end: Esc is never read here
      if (!logger.last_stretch() && !logger.input_at_end()) {
        // Only the segment's end: the step goes on in the next one.
        logger.close_entry(LogEntry::Kind::polls);
        logger.finish(false);
        return true;
      }
      logger.entry.at_end = logger.input_at_end();
      logger.close_entry(LogEntry::Kind::end);
      logger.finish(true);
      return true;
    }
    const bool last_message = framed == Flow::last;
    Job& job = *logger.job;
    LogEntry& r = logger.entry;
    r.n = buffer.n;
    r.gap = buffer.gap;
    r.last = last_message;
    r.at_end = last_message || (logger.peek_end(r.end_unknown) && logger.input_at_end());
    // The message stays where it was framed; its line starts count from
    // its first byte.
    r.text_begin = buffer.origin;
    r.starts_begin = job.starts.size();
    const auto origin = static_cast<std::uint32_t>(buffer.origin);
    for (int i = 0; i <= buffer.n; ++i) job.starts.push_back(buffer.start[static_cast<std::size_t>(i)] - origin);
    buffer.origin = buffer.text.size();
    logger.close_entry(LogEntry::Kind::message);
    ++logger.framed;
    if (last_message) {
      logger.finish(true);
      return true;
    }
    if (buffer.text.size() >= job_bytes_ || job.entries.size() >= job_messages) {
      if (!logger.hand_over()) return false;
    }
  }
}

void Pipeline::search_jobs(std::size_t worker) {
  MessageSearcher& searcher = *searchers_[worker];
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      {
        const ScopedTimer waiting(stats_, worker_wait_[worker]);
        worker_cv_.wait(lock, [&] { return stop_ || !work_.empty(); });
      }
      if (stop_) return;
      // The lowest segment's first: its messages are committed next.
      auto next = std::min_element(work_.begin(), work_.end(),
                                   [](const Job* a, const Job* b) { return a->segment < b->segment; });
      job = *next;
      work_.erase(next);
    }
    {
      const ScopedTimer working(stats_, worker_busy_[worker]);
      search_job(*job, searcher);
    }
    {
      std::lock_guard lock(mutex_);
      job->searched = true;
    }
    commit_cv_.notify_one();
  }
}

void Pipeline::search_job(Job& job, MessageSearcher& searcher) const {
  const std::size_t count = job.entries.size();
  if (job.hits.size() < count) job.hits.resize(count);
  job.search_failures.assign(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const LogEntry& r = job.entries[i];
    if (r.kind != LogEntry::Kind::message) continue;
    try {
      searcher.search(job.view(r, subject_position_), job.hits[i]);
    } catch (...) {
      job.search_failures[i] = std::current_exception();
    }
  }
}

Job* Pipeline::next_searched() {
  const ScopedTimer waiting(stats_, commit_wait_);
  std::unique_lock lock(mutex_);
  for (;;) {
    const std::deque<Job*>& order = pool_->committing();
    if (!order.empty() && order.front()->searched) break;
    if (!order.empty() && searching_ == 0) {
      // No search thread runs: the job is searched here.
      Job* job = order.front();
      work_.erase(std::find(work_.begin(), work_.end(), job));
      lock.unlock();
      search_job(*job, *searchers_.front());
      lock.lock();
      job->searched = true;
      break;
    }
    if (order.empty() && framers_running_ == 0) {
      // Framing ended without a last entry: it ran out of memory.
      const std::exception_ptr lost = lost_;
      lock.unlock();
      if (lost) std::rethrow_exception(lost);
      throw std::logic_error("the scan ended without its last step");
    }
    // A terminating signal is seen here too, not only at a poll.
    if (commit_cv_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
      lock.unlock();
      committer_.show_waiting(framing_percent_.load(std::memory_order_relaxed));
      lock.lock();
    }
    base::check_signal();
  }
  return pool_->committing().front();
}

void Pipeline::recycle(Job* job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    pool_->recycle(job);
    // The framing threads share one condition; it is told only when one
    // of them may now go on (a wake costs the committing thread a system
    // call for each thread woken).
    for (const std::optional<std::size_t>& segment : framer_waits_for_) {
      if (segment && pool_->may_take(*segment)) wake = true;
    }
  }
  if (wake) framer_cv_.notify_all();
}

ScanResult Pipeline::run() {
  ScanResult result;
  result.on_threads = true;
  for (;;) {
    Job* job = next_searched();
    const ScopedTimer working(stats_, commit_busy_);
    if (replay_.replay_job(*job, result)) return result;
    replay_.committed(*job);
    recycle(job);
  }
}

void Pipeline::print_stats() const {
  std::fprintf(stderr, "scan: %lld jobs of %zu bytes, %zu search threads, %zu segments\n", pool_->published(), job_bytes_,
               searching_, pieces_ ? next_segment_ : std::max<std::size_t>(segments_.size(), 1));
  if (framing_ < framer_busy_.size() || searching_ < worker_busy_.size()) {
    std::fprintf(stderr, "scan: %zu of %zu framing threads and %zu of %zu search threads started\n", framing_,
                 framer_busy_.size(), searching_, worker_busy_.size());
  }
  for (std::size_t i = 0; i < framer_busy_.size(); ++i) {
    std::fprintf(stderr, "scan: framing %zu busy %.3f s, waited %.3f s for a free job\n", i, framer_busy_[i],
                 framer_wait_[i]);
  }
  for (std::size_t i = 0; i < worker_busy_.size(); ++i) {
    std::fprintf(stderr, "scan: search %zu busy %.3f s, waited %.3f s for a job\n", i, worker_busy_[i],
                 worker_wait_[i]);
  }
  std::fprintf(stderr, "scan: commit    busy %.3f s, waited %.3f s for a searched job\n", commit_busy_,
               commit_wait_);
}

}  // namespace

ScanResult run_parallel_scan(FramingInput in, const MessageBuffer& buffer, const ScanPlan& plan,
                             const MakeSearchers& make_searchers, MessageCommitter& committer) {
  Pipeline pipeline(in, buffer, plan, make_searchers, committer);
  if (!pipeline.started()) return {ScanEnd::not_started, {}, false};
  return pipeline.run();
}

}  // namespace scan
