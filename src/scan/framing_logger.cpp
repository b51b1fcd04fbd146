#include "scan/framing_logger.hpp"

#include "base/failure.hpp"

namespace scan {

namespace {

// A run of this many polls without a message is handed over on its own, so
// that the committing thread (and an Esc) keeps up with a long stretch of
// lines that no message starts in.
constexpr std::uint64_t poll_run_limit = std::uint64_t{1} << 16;

}  // namespace

bool FramingLogger::poll_esc() {
  // Once a segment's reader has nothing left, the framer reads nothing
  // more and polls: the whole pass goes on reading the next segment
  // instead, and makes that poll after its first line.
  bool unknown = false;
  const bool reader_ended = peek_end(unknown);
  const bool input_ended = reader_ended && (last_ || reader_.stopped_at_mark());
  if (!last_ && reader_.lines_read() == lines_polled_ && reader_ended && !input_ended) return false;
  lines_polled_ = reader_.lines_read();
  PollRun& run = past_limit_ ? entry.past_limit : entry.seek;
  ++run.count;
  if (!input_ended) ++run.before_end;
  run.last_unknown = unknown;
  if (entry.seek.count + entry.past_limit.count >= poll_run_limit) {
    // A long run of polls goes ahead on its own; the polls that follow
    // still count where they did.
    const bool past_limit = past_limit_;
    close_entry(LogEntry::Kind::polls);
    past_limit_ = past_limit;
    // The scan stops: framing is told so as by an Esc.
    if (!hand_over()) {
      stopped_ = true;
      return true;
    }
  }
  return false;
}

void FramingLogger::show_over_long() {
  entry.over_long = true;
  past_limit_ = true;
}

bool FramingLogger::input_at_end() { return reader_.at_end() && (last_ || reader_.stopped_at_mark()); }

bool FramingLogger::peek_end(bool& unknown) {
  try {
    return reader_.at_end();
  } catch (const base::Failure&) {
    entry.end_failure = std::current_exception();
    unknown = true;
    return false;
  }
}

bool FramingLogger::begin_job() {
  job = sink_.take_free_job(segment_, framer_);
  if (job == nullptr) return false;
  job->segment = segment_;
  return true;
}

void FramingLogger::close_entry(LogEntry::Kind kind) {
  entry.kind = kind;
  entry.percent = reader_.percent_read();
  job->entries.push_back(entry);
  entry = LogEntry{};
  past_limit_ = false;
  if (kind == LogEntry::Kind::message) lines_polled_ = reader_.lines_read();
}

bool FramingLogger::hand_over() {
  hand_over_last();
  return begin_job();
}

void FramingLogger::hand_over_last() {
  if (buffer.n > 0 && buffer.origin < buffer.text.size() && past_limit_) {
    job->text.assign(buffer.text, 0, buffer.origin);
  } else {
    job->text.swap(buffer.text);
    buffer.text.clear();
    buffer.origin = 0;
  }
  sink_.publish(job);
  job = nullptr;
}

void FramingLogger::finish(bool ends_input) {
  job->closes_segment = true;
  job->segment_lines = reader_.lines_read();
  hand_over_last();
  sink_.segment_framed(segment_, ends_input);
}

}  // namespace scan
