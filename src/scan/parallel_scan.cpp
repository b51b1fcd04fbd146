#include "scan/parallel_scan.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "scan/segments.hpp"

namespace scan {

namespace {

// Past this many search threads the scan goes no faster: framing and the
// committing thread are the wall (bench/RESULTS.md).
constexpr int useful_search_threads = 8;
// A batch also closes at this many messages, so that a capture of tiny
// messages keeps its records small.
constexpr std::size_t batch_messages = 4096;
// A run of this many polls without a message is handed over on its own, so
// that the committing thread (and an Esc) keeps up with a long stretch of
// lines that no message starts in.
constexpr std::uint64_t poll_run_limit = std::uint64_t{1} << 16;
// Segments are framed on at most this many threads.
constexpr int most_framing_threads = 4;
// A file is cut into segments when it holds at least this many.
constexpr std::uint64_t fewest_segments = 3;

long long number_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  return *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

int default_search_threads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(processors), 1, useful_search_threads);
}

ScanThreads scan_threads_from_environment(int share) {
  ScanThreads threads;
  const long long asked = number_from_environment("WORDSNIP_THREADS");
  const int otherwise = share > 0 ? share : default_search_threads();
  threads.threads = asked > 0 ? static_cast<int>(std::min<long long>(asked, 256)) : otherwise;
  const long long batch = number_from_environment("WORDSNIP_BATCH_BYTES");
  if (batch > 0) threads.batch_bytes = static_cast<std::size_t>(batch);
  const long long segment = number_from_environment("WORDSNIP_SEGMENT_BYTES");
  if (segment > 0) threads.segment_bytes = static_cast<std::size_t>(segment);
  return threads;
}

namespace {

// Polls that framing made in a row, and how many of the first of them came
// while the reader still had something to read (it stays at its end once
// there).
struct PollRun {
  std::uint64_t count = 0;
  std::uint64_t before_end = 0;
  // At the last of them the reader could not tell whether it was at its
  // end: the read to find out failed.
  bool last_unknown = false;
};

// One step of the scan as framing saw it: polls while a start line was
// sought, maybe the over-long flag and the polls past line 240, then what
// came of it.
struct Record {
  enum class Kind : std::uint8_t {
    polls,      // polls alone; the step goes on in the next record
    message,    // a message is ready
    end,        // no further message starts
    error_box,  // the first message ran past the buffer to the end
    failure,    // framing failed (the batch holds the failure)
  };
  Kind kind = Kind::polls;
  bool over_long = false;
  // A message that ran past the buffer to the end, the first of its
  // segment: the error box when no message came before it.
  bool error_box_if_first = false;
  bool last = false;    // the input ended within this message
  bool at_end = false;  // the reader was at its end once framing was done
  // Framing could not tell whether the reader was at its end after the
  // message: the read to find out failed.
  bool end_unknown = false;
  // The failure of that read, where the reader could not tell. The
  // one-by-one pass meets it where an Esc makes it ask; and reading on, so
  // does framing.
  std::exception_ptr end_failure;
  int n = 0;
  int percent = -1;
  PollRun seek;
  PollRun past_limit;
  std::size_t text_begin = 0;
  std::size_t starts_begin = 0;
};

struct Batch {
  std::string text;
  std::vector<std::uint32_t> starts;
  std::vector<Record> records;
  std::exception_ptr framing_failure;
  // Filled by a search thread: per record, the hits of its message.
  std::vector<MessageHits> hits;
  std::vector<std::exception_ptr> search_failures;
  bool searched = false;
  std::size_t held = 0;  // bytes counted against the limit
  std::size_t segment = 0;
  // The segment's last batch, and the lines the segment holds.
  bool closes_segment = false;
  std::uint64_t segment_lines = 0;

  void reset(std::size_t batch_bytes) {
    text.clear();
    starts.clear();
    records.clear();
    framing_failure = nullptr;
    searched = false;
    held = 0;
    segment = 0;
    closes_segment = false;
    segment_lines = 0;
    // A batch that once took a huge message gives its room back.
    if (text.capacity() > 4 * batch_bytes) std::string().swap(text);
  }
  MessageView view(const Record& r, long long subject_position) const {
    return {text.data() + r.text_begin, starts.data() + r.starts_begin, r.n, subject_position};
  }
};

// How long each thread worked and waited, for WORDSNIP_SCAN_STATS.
struct Clock {
  using Time = std::chrono::steady_clock::time_point;
  static Time now() { return std::chrono::steady_clock::now(); }
  static double seconds(Time from, Time to) { return std::chrono::duration<double>(to - from).count(); }
};

// While the scan runs, the reader's block-read hook only notes the share
// read: the framing thread calls it, and only the committing thread draws.
class PercentHook {
 public:
  PercentHook(datafile::LineReader& reader, std::atomic<int>& percent) : reader_(reader) {
    reader_.on_block_read([&reader, &percent] { percent.store(reader.percent_read(), std::memory_order_relaxed); });
  }
  ~PercentHook() { reader_.on_block_read(nullptr); }
  PercentHook(const PercentHook&) = delete;
  PercentHook& operator=(const PercentHook&) = delete;

 private:
  datafile::LineReader& reader_;
};

// A stretch of the input that one framing thread frames at a time: the
// whole input through the run's reader, or one segment of the file.
struct Segment {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;  // the last one's lies past the end of the file
};

// The segments of the run's file, or none when it is framed as one stretch:
// a pipe or a device, or a file of only a few segments.
std::vector<Segment> cut_into_segments(const FramingInput& in, const ScanThreads& threads) {
  const datafile::ByteSource* source = in.reader.source();
  if (source == nullptr || !source->reads_at() || source->first_offset() != 0) return {};
  const std::uint64_t size = source->size();
  const std::size_t segment_bytes = std::max<std::size_t>(threads.segment_bytes, 1);
  if (size / fewest_segments < segment_bytes) return {};
  const std::vector<std::uint64_t> cuts = find_segment_cuts(*source, size, segment_bytes, in.setup);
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

class Pipeline {
 public:
  Pipeline(FramingInput in, const MessageBuffer& buffer, const ScanThreads& threads,
           const std::function<std::unique_ptr<MessageSearcher>()>& make_searcher, MessageCommitter& committer)
      : in_(in),
        percent_hook_(in.reader, framing_percent_),
        subject_position_(buffer.subject_position),
        batch_bytes_(std::max<std::size_t>(threads.batch_bytes, 1)),
        committer_(committer),
        stats_(std::getenv("WORDSNIP_SCAN_STATS") != nullptr),
        segments_(cut_into_segments(in, threads)) {
    const auto workers = static_cast<std::size_t>(std::max(threads.threads, 1));
    const std::size_t framers =
        segments_.empty() ? 1
                          : std::min({static_cast<std::size_t>(most_framing_threads), workers, segments_.size()});
    const std::size_t stretches = std::max<std::size_t>(segments_.size(), 1);
    order_.resize(stretches);
    framed_.assign(stretches, false);
    // A batch in the making for each framing thread; of the free ones, as
    // many as there are framing threads are kept for the lowest segment.
    reserve_ = framers;
    pool_.resize(2 * workers + 2 + framers);
    for (auto& batch : pool_) {
      batch = std::make_unique<Batch>();
      free_.push_back(batch.get());
    }
    // Room for a few batches beyond one per thread, and at least one
    // message of any size.
    byte_limit_ = std::max<std::size_t>(batch_bytes_ * (workers + 4), std::size_t{16} << 20);
    worker_busy_.assign(workers, 0.0);
    worker_wait_.assign(workers, 0.0);
    framer_busy_.assign(framers, 0.0);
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
        reserve_ = framing_;
      }
      if (framing_ == 0) return;
      for (std::size_t i = 0; i < workers; ++i) searchers_.push_back(make_searcher());
      while (searching_ < workers && start_thread([this, i = searching_] { search_batches(i); }, "wordsnip-search")) {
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
  ScanEnd run();

 private:
  class Recorder;

  // Starts a thread with its name (for profilers and debuggers); false
  // when the system does not let it start.
  bool start_thread(std::function<void()> body, const char* name);
  void stop_threads();
  // A framing thread: the whole input, or segments one after another.
  void frame_stretches(std::size_t framer);
  // Frames one stretch; false when the scan stops.
  bool frame_stretch(std::size_t segment, datafile::LineReader& reader, std::string& current_line, bool last,
                     std::size_t framer);
  void segment_framed(std::size_t segment, bool ends_input);
  void search_batches(std::size_t worker);
  void search_batch(Batch& batch, MessageSearcher& searcher) const;
  Batch* take_free_batch(std::size_t segment, std::size_t framer);
  bool may_take_batch(std::size_t segment) const;
  void publish(Batch* batch);
  Batch* next_searched();
  void recycle(Batch* batch);
  // Makes the polls of one of the record's runs; true on Esc, with the
  // outcome in `end`.
  bool replay(const Record& r, const PollRun& run, ScanEnd& end);
  [[noreturn]] void rethrow_framing_failure(const Batch& batch) const;
  void note_percent(int percent);
  void print_stats() const;

  FramingInput in_;
  std::atomic<int> framing_percent_{-1};
  PercentHook percent_hook_;
  long long subject_position_;
  std::size_t batch_bytes_;
  std::size_t byte_limit_ = 0;
  MessageCommitter& committer_;
  std::vector<std::unique_ptr<MessageSearcher>> searchers_;
  bool stats_;
  const std::vector<Segment> segments_;

  std::mutex mutex_;
  std::condition_variable framer_cv_;  // a batch came free, a segment was framed, or stop
  std::condition_variable worker_cv_;  // a batch to search, or stop
  std::condition_variable commit_cv_;  // a batch was searched
  std::vector<std::unique_ptr<Batch>> pool_;
  std::vector<Batch*> free_;
  std::size_t reserve_ = 1;
  std::deque<Batch*> work_;
  // Per stretch, the batches handed over and not yet committed, in order.
  std::vector<std::deque<Batch*>> order_;
  std::size_t bytes_held_ = 0;
  bool stop_ = false;
  std::size_t framers_running_ = 0;
  std::size_t framing_ = 0;    // the framing threads that started
  std::size_t searching_ = 0;  // the search threads that started
  std::exception_ptr lost_;
  std::vector<bool> framed_;
  std::size_t lowest_unframed_ = 0;
  std::size_t next_segment_ = 0;
  // The first segment that ends the input (a Ctrl-Z, the last message, a
  // failure); the ones after it are never committed.
  std::size_t input_end_ = std::numeric_limits<std::size_t>::max();
  std::size_t commit_segment_ = 0;
  std::vector<std::thread> threads_;

  // The committing thread's own.
  std::uint64_t line_base_ = 0;  // the lines of the segments committed
  long long committed_ = 0;

  std::vector<double> framer_busy_, framer_wait_;
  double commit_busy_ = 0, commit_wait_ = 0;
  std::vector<double> worker_busy_, worker_wait_;
  long long batches_ = 0;
};

// The framing thread's view of the screen and keyboard: every poll is
// counted into the record under way, and the over-long flag noted.
class Pipeline::Recorder final : public ScanEvents {
 public:
  struct Stopped {};

  Recorder(Pipeline& pipeline, datafile::LineReader& reader, std::size_t segment, bool last, std::size_t framer)
      : pipeline_(pipeline), reader_(reader), segment_(segment), last_(last), framer_(framer) {}

  bool poll_esc() override {
    // Once a segment's reader has nothing left, the framer reads nothing
    // more and polls: the whole pass goes on reading the next segment
    // instead, and makes that poll after its first line.
    bool unknown = false;
    const bool reader_ended = peek_end(unknown);
    const bool input_ended = reader_ended && (last_ || reader_.stopped_at_mark());
    if (!last_ && reader_.lines_read() == lines_polled_ && reader_ended && !input_ended) return false;
    lines_polled_ = reader_.lines_read();
    PollRun& run = past_limit_ ? record.past_limit : record.seek;
    ++run.count;
    if (!input_ended) ++run.before_end;
    run.last_unknown = unknown;
    if (record.seek.count + record.past_limit.count >= poll_run_limit) {
      // A long run of polls goes ahead on its own; the polls that follow
      // still count where they did.
      const bool past_limit = past_limit_;
      close_record(Record::Kind::polls);
      past_limit_ = past_limit;
      if (!hand_over()) throw Stopped{};
    }
    return false;
  }
  void show_over_long() override {
    record.over_long = true;
    past_limit_ = true;
  }
  void count_message() override {}
  void mark_hit(int) override {}

  // True when the whole input is at its end: the last stretch's reader at
  // its end, or any reader at a Ctrl-Z.
  bool input_at_end() { return reader_.at_end() && (last_ || reader_.stopped_at_mark()); }
  // Whether the reader is at its end, when that takes a read: one that
  // fails answers no and sets `unknown`, with the failure in the record.
  // The reader stays as it was; the next line read meets the failure.
  bool peek_end(bool& unknown) {
    try {
      return reader_.at_end();
    } catch (const base::Failure&) {
      record.end_failure = std::current_exception();
      unknown = true;
      return false;
    }
  }
  bool last_stretch() const { return last_; }

  // Takes a free batch; false when the scan stops.
  bool begin_batch() {
    batch = pipeline_.take_free_batch(segment_, framer_);
    if (batch == nullptr) return false;
    batch->segment = segment_;
    return true;
  }
  // Ends the record under way as `kind`; the next one starts afresh.
  void close_record(Record::Kind kind) {
    record.kind = kind;
    record.percent = reader_.percent_read();
    batch->records.push_back(record);
    record = Record{};
    past_limit_ = false;
    if (kind == Record::Kind::message) lines_polled_ = reader_.lines_read();
  }
  // Hands the batch over and takes the next; false when the scan stops.
  bool hand_over() {
    hand_over_last();
    return begin_batch();
  }
  // Hands the batch over with the messages framed into the buffer; a
  // message under way stays in the buffer.
  void hand_over_last() {
    if (buffer.n > 0 && buffer.origin < buffer.text.size() && past_limit_) {
      batch->text.assign(buffer.text, 0, buffer.origin);
    } else {
      batch->text.swap(buffer.text);
      buffer.text.clear();
      buffer.origin = 0;
    }
    pipeline_.publish(batch);
    batch = nullptr;
  }
  // Hands the stretch's last batch over, with the lines the stretch holds.
  void finish(bool ends_input) {
    batch->closes_segment = true;
    batch->segment_lines = reader_.lines_read();
    hand_over_last();
    pipeline_.segment_framed(segment_, ends_input);
  }

  Record record;
  Batch* batch = nullptr;
  MessageBuffer buffer;  // the batch's messages so far, one after another
  long long framed = 0;

 private:
  Pipeline& pipeline_;
  datafile::LineReader& reader_;
  std::size_t segment_;
  bool last_;
  std::size_t framer_;
  bool past_limit_ = false;         // polls now count past line 240
  std::uint64_t lines_polled_ = 0;  // the lines read at the last poll or message
};

bool Pipeline::start_thread(std::function<void()> body, const char* name) {
  // The search threads and the framing threads take no terminating signal:
  // the committing thread sees it, at a poll or while it waits.
  const sigset_t signals = base::terminating_signals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  try {
    threads_.emplace_back(std::move(body));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_setname_np(threads_.back().native_handle(), name);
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

bool Pipeline::may_take_batch(std::size_t segment) const {
  if (free_.empty()) return false;
  if (segment == lowest_unframed_) {
    if (bytes_held_ < byte_limit_) return true;
    // Past the limit while nothing before is left to commit: one message
    // of any size still goes through.
    for (std::size_t s = commit_segment_; s <= segment; ++s) {
      if (!order_[s].empty()) return false;
    }
    return true;
  }
  return free_.size() > reserve_ && bytes_held_ < byte_limit_ / 2;
}

Batch* Pipeline::take_free_batch(std::size_t segment, std::size_t framer) {
  const Clock::Time from = stats_ ? Clock::now() : Clock::Time{};
  std::unique_lock lock(mutex_);
  auto stopped = [&] { return stop_ || lost_ != nullptr || segment > input_end_; };
  framer_cv_.wait(lock, [&] { return stopped() || may_take_batch(segment); });
  if (stats_) framer_wait_[framer] += Clock::seconds(from, Clock::now());
  if (stopped()) return nullptr;
  Batch* batch = free_.back();
  free_.pop_back();
  return batch;
}

void Pipeline::publish(Batch* batch) {
  batch->held = batch->text.size() + batch->starts.size() * sizeof(std::uint32_t);
  {
    std::lock_guard lock(mutex_);
    bytes_held_ += batch->held;
    order_[batch->segment].push_back(batch);
    work_.push_back(batch);
    ++batches_;
  }
  worker_cv_.notify_one();
}

void Pipeline::segment_framed(std::size_t segment, bool ends_input) {
  {
    std::lock_guard lock(mutex_);
    framed_[segment] = true;
    while (lowest_unframed_ < framed_.size() && framed_[lowest_unframed_]) ++lowest_unframed_;
    if (ends_input) input_end_ = std::min(input_end_, segment);
  }
  framer_cv_.notify_all();
}

void Pipeline::note_percent(int percent) {
  int seen = framing_percent_.load(std::memory_order_relaxed);
  while (percent > seen && !framing_percent_.compare_exchange_weak(seen, percent, std::memory_order_relaxed)) {
  }
}

void Pipeline::frame_stretches(std::size_t framer) {
  const Clock::Time started = stats_ ? Clock::now() : Clock::Time{};
  try {
    if (segments_.empty()) {
      frame_stretch(0, in_.reader, in_.current_line, true, framer);
    } else {
      // Each segment is read by a reader of its own bytes; the run's reader
      // stays where the learning pass left it.
      datafile::LineReader reader;
      std::string current_line;
      reader.on_block_read([this, &reader] { note_percent(reader.percent_read()); });
      for (;;) {
        std::size_t segment = 0;
        {
          std::lock_guard lock(mutex_);
          if (stop_ || lost_ || next_segment_ >= segments_.size() || next_segment_ > input_end_) break;
          segment = next_segment_++;
        }
        const Segment& stretch = segments_[segment];
        reader.open_source(std::make_unique<datafile::RangeSource>(*in_.reader.source(), stretch.begin, stretch.end),
                           in_.reader.name());
        if (!frame_stretch(segment, reader, current_line, segment + 1 == segments_.size(), framer)) break;
      }
    }
  } catch (...) {
    // Running out of memory outside framing itself: the committing thread
    // finds the failure once every batch handed over before is committed,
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
  if (stats_) framer_busy_[framer] = Clock::seconds(started, Clock::now()) - framer_wait_[framer];
}

bool Pipeline::frame_stretch(std::size_t segment, datafile::LineReader& reader, std::string& current_line,
                             bool last, std::size_t framer) {
  Recorder recorder(*this, reader, segment, last, framer);
  MessageBuffer& buffer = recorder.buffer;
  const FramingInput in{reader, in_.setup, current_line};
  if (!recorder.begin_batch()) return false;
  for (;;) {
    Flow framed = Flow::go_on;
    try {
      framed = frame_next_message(in, buffer, recorder, recorder.framed == 0);
    } catch (const Recorder::Stopped&) {
      return false;
    } catch (...) {
      recorder.batch->framing_failure = std::current_exception();
      recorder.close_record(Record::Kind::failure);
      recorder.finish(true);
      return true;
    }
    if (framed == Flow::error_box) {
      if (segment == 0) {
        recorder.close_record(Record::Kind::error_box);
        recorder.finish(true);
        return true;
      }
      // The first message of a later segment: whether a message came before
      // it is the committing thread's to tell.
      recorder.record.error_box_if_first = true;
      framed = Flow::last;
    }
    if (framed != Flow::go_on && framed != Flow::last) {  // the end: Esc is never read here
      if (!recorder.last_stretch() && !recorder.input_at_end()) {
        // Only the segment's end: the step goes on in the next one.
        recorder.close_record(Record::Kind::polls);
        recorder.finish(false);
        return true;
      }
      recorder.record.at_end = recorder.input_at_end();
      recorder.close_record(Record::Kind::end);
      recorder.finish(true);
      return true;
    }
    const bool last_message = framed == Flow::last;
    Batch& batch = *recorder.batch;
    Record& r = recorder.record;
    r.n = buffer.n;
    r.last = last_message;
    r.at_end = last_message || (recorder.peek_end(r.end_unknown) && recorder.input_at_end());
    // The message stays where it was framed; its line starts count from
    // its first byte.
    r.text_begin = buffer.origin;
    r.starts_begin = batch.starts.size();
    const auto origin = static_cast<std::uint32_t>(buffer.origin);
    for (int i = 1; i <= buffer.n + 1; ++i) batch.starts.push_back(buffer.start[static_cast<std::size_t>(i)] - origin);
    buffer.origin = buffer.text.size();
    recorder.close_record(Record::Kind::message);
    ++recorder.framed;
    if (last_message) {
      recorder.finish(true);
      return true;
    }
    if (buffer.text.size() >= batch_bytes_ || batch.records.size() >= batch_messages) {
      if (!recorder.hand_over()) return false;
    }
  }
}

void Pipeline::search_batches(std::size_t worker) {
  MessageSearcher& searcher = *searchers_[worker];
  for (;;) {
    Batch* batch = nullptr;
    {
      const Clock::Time from = stats_ ? Clock::now() : Clock::Time{};
      std::unique_lock lock(mutex_);
      worker_cv_.wait(lock, [&] { return stop_ || !work_.empty(); });
      if (stats_) worker_wait_[worker] += Clock::seconds(from, Clock::now());
      if (stop_) return;
      // The lowest segment's first: its messages are committed next.
      auto next = std::min_element(work_.begin(), work_.end(),
                                   [](const Batch* a, const Batch* b) { return a->segment < b->segment; });
      batch = *next;
      work_.erase(next);
    }
    const Clock::Time from = stats_ ? Clock::now() : Clock::Time{};
    search_batch(*batch, searcher);
    if (stats_) worker_busy_[worker] += Clock::seconds(from, Clock::now());
    {
      std::lock_guard lock(mutex_);
      batch->searched = true;
    }
    commit_cv_.notify_one();
  }
}

void Pipeline::search_batch(Batch& batch, MessageSearcher& searcher) const {
  const std::size_t count = batch.records.size();
  if (batch.hits.size() < count) batch.hits.resize(count);
  batch.search_failures.assign(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const Record& r = batch.records[i];
    if (r.kind != Record::Kind::message) continue;
    try {
      searcher.search(batch.view(r, subject_position_), batch.hits[i]);
    } catch (...) {
      batch.search_failures[i] = std::current_exception();
    }
  }
}

Batch* Pipeline::next_searched() {
  const Clock::Time from = stats_ ? Clock::now() : Clock::Time{};
  std::unique_lock lock(mutex_);
  for (;;) {
    if (commit_segment_ >= order_.size()) throw std::logic_error("the scan went past its last segment");
    const std::deque<Batch*>& order = order_[commit_segment_];
    if (!order.empty() && order.front()->searched) break;
    if (!order.empty() && searching_ == 0) {
      // No search thread runs: the batch is searched here.
      Batch* batch = order.front();
      work_.erase(std::find(work_.begin(), work_.end(), batch));
      lock.unlock();
      search_batch(*batch, *searchers_.front());
      lock.lock();
      batch->searched = true;
      break;
    }
    if (order.empty() && framers_running_ == 0) {
      // Framing ended without a last record: it ran out of memory.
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
  if (stats_) commit_wait_ += Clock::seconds(from, Clock::now());
  return order_[commit_segment_].front();
}

void Pipeline::recycle(Batch* batch) {
  if (batch->closes_segment) line_base_ += batch->segment_lines;
  {
    std::lock_guard lock(mutex_);
    order_[batch->segment].pop_front();
    if (batch->closes_segment) ++commit_segment_;
    bytes_held_ -= batch->held;
    batch->reset(batch_bytes_);
    free_.push_back(batch);
  }
  framer_cv_.notify_all();
}

bool Pipeline::replay(const Record& r, const PollRun& run, ScanEnd& end) {
  for (std::uint64_t i = 0; i < run.count; ++i) {
    if (committer_.poll_esc(r.percent)) {
      if (run.last_unknown && i + 1 == run.count) std::rethrow_exception(r.end_failure);
      end = i >= run.before_end ? ScanEnd::completed : ScanEnd::abandoned;
      return true;
    }
  }
  return false;
}

void Pipeline::rethrow_framing_failure(const Batch& batch) const {
  try {
    std::rethrow_exception(batch.framing_failure);
  } catch (const datafile::LineTooLong& too_long) {
    // A segment's reader counts its lines from its first.
    if (line_base_ == 0) throw;
    throw too_long.after(line_base_);
  }
}

ScanEnd Pipeline::run() {
  for (;;) {
    Batch* batch = next_searched();
    const Clock::Time from = stats_ ? Clock::now() : Clock::Time{};
    for (std::size_t i = 0; i < batch->records.size(); ++i) {
      const Record& r = batch->records[i];
      ScanEnd end = ScanEnd::completed;
      if (replay(r, r.seek, end)) return end;
      if (r.over_long) committer_.show_over_long();
      if (replay(r, r.past_limit, end)) return end;
      switch (r.kind) {
        case Record::Kind::polls:
          continue;
        case Record::Kind::end:
          return r.at_end ? ScanEnd::completed : ScanEnd::abandoned;
        case Record::Kind::error_box:
          return ScanEnd::error_box;
        case Record::Kind::failure:
          rethrow_framing_failure(*batch);
        case Record::Kind::message:
          break;
      }
      if (r.error_box_if_first && committed_ == 0) return ScanEnd::error_box;
      if (batch->search_failures[i]) std::rethrow_exception(batch->search_failures[i]);
      committer_.commit(batch->view(r, subject_position_), batch->hits[i]);
      ++committed_;
      const bool esc = committer_.poll_esc(r.percent);
      if (esc && r.end_unknown) std::rethrow_exception(r.end_failure);
      if (esc || r.last) return r.at_end ? ScanEnd::completed : ScanEnd::abandoned;
    }
    if (stats_) commit_busy_ += Clock::seconds(from, Clock::now());
    recycle(batch);
  }
}

void Pipeline::print_stats() const {
  std::fprintf(stderr, "scan: %lld batches of %zu bytes, %zu search threads, %zu segments\n", batches_, batch_bytes_,
               searching_, std::max<std::size_t>(segments_.size(), 1));
  if (framing_ < framer_busy_.size() || searching_ < worker_busy_.size()) {
    std::fprintf(stderr, "scan: %zu of %zu framing threads and %zu of %zu search threads started\n", framing_,
                 framer_busy_.size(), searching_, worker_busy_.size());
  }
  for (std::size_t i = 0; i < framer_busy_.size(); ++i) {
    std::fprintf(stderr, "scan: framing %zu busy %.3f s, waited %.3f s for a free batch\n", i, framer_busy_[i],
                 framer_wait_[i]);
  }
  for (std::size_t i = 0; i < worker_busy_.size(); ++i) {
    std::fprintf(stderr, "scan: search %zu busy %.3f s, waited %.3f s for a batch\n", i, worker_busy_[i],
                 worker_wait_[i]);
  }
  std::fprintf(stderr, "scan: commit    busy %.3f s, waited %.3f s for a searched batch\n", commit_busy_,
               commit_wait_);
}

}  // namespace

ScanEnd run_parallel_scan(FramingInput in, const MessageBuffer& buffer, const ScanThreads& threads,
                          const std::function<std::unique_ptr<MessageSearcher>()>& make_searcher,
                          MessageCommitter& committer) {
  Pipeline pipeline(in, buffer, threads, make_searcher, committer);
  if (!pipeline.started()) return ScanEnd::not_started;
  return pipeline.run();
}

}  // namespace scan
