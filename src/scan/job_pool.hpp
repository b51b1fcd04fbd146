// The jobs that carry framed messages from framing through search to the
// committing thread, and the bounds on them. The pool holds a fixed number
// of jobs, and the bytes that the jobs handed over hold together stay below
// a limit: room for a few jobs beyond one per thread, and at least one
// message of any size. Each stretch (the whole input, or one segment of the
// file) keeps its jobs in the order they were handed over, and the
// committing thread takes them stretch by stretch in that order. A segment
// framed ahead of the lowest one still being framed takes a job only while
// more than a reserve stay free and the bytes held are below half the
// limit, so that the segment whose messages are committed next always gets
// one; past the limit, the lowest segment still takes one when nothing
// before it is left to commit, so that one message of any size goes
// through. All but the making of the pool is done under the pipeline's
// lock.
//
// The bytes that count are the room a job's storage takes, used or not:
// its text, line starts, entries and hits. A free job keeps its room for
// the next (a fresh one would be allocated and paged in again), so the
// number of jobs is what the limit holds, each of about `job_bytes`; and a
// job given back while the room of the jobs handed over and the free ones
// together passes the limit gives its room back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scan/framing_log.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"

namespace scan {

// The room a job's text is given: its bytes, and the message that takes it
// past them.
std::size_t text_room(std::size_t job_bytes);

struct Job {
  std::string text;
  std::vector<std::uint32_t> starts;
  std::vector<LogEntry> entries;
  std::exception_ptr framing_failure;
  // Filled by a search thread: per entry, the hits of its message.
  std::vector<MessageHits> hits;
  std::vector<std::exception_ptr> search_failures;
  bool searched = false;
  // Bytes counted against the limit: the job's room when it was handed
  // over, and while it is free.
  std::size_t held = 0;
  std::size_t segment = 0;
  // The segment's last job, and the lines the segment holds.
  bool closes_segment = false;
  std::uint64_t segment_lines = 0;

  // Empties the job for the next one, keeping its room up to about twice
  // `job_bytes`; a text with no room yet gets room for `job_bytes` and a
  // little beyond, so that a job's text is not grown by doubling.
  void reset(std::size_t job_bytes);
  // Gives all of the job's room back.
  void release();
  // The room that the job's storage takes.
  std::size_t bytes() const;
  MessageView view(const LogEntry& r, long long subject_position) const {
    return {text.data() + r.text_begin, starts.data() + r.starts_begin, r.n, subject_position, r.gap};
  }
};

class JobPool {
 public:
  // The pool for `workers` search threads and `framers` framing threads
  // over `stretches` stretches of about `segment_bytes`, each job of about
  // `job_bytes`.
  JobPool(std::size_t workers, std::size_t framers, std::size_t stretches, std::size_t job_bytes,
          std::size_t segment_bytes);

  // As many free jobs as there are framing threads that started are kept
  // for the lowest segment.
  void set_reserve(std::size_t reserve) { reserve_ = reserve; }
  // Whether the segment may take a free job now.
  bool may_take(std::size_t segment) const;
  // A free job; may_take said yes.
  Job* take();
  // The number of jobs, and the limit on the bytes that they hold.
  std::size_t size() const { return pool_.size(); }
  std::size_t byte_limit() const { return byte_limit_; }
  // The job is handed over: its bytes count against the limit, and it
  // joins its stretch's order.
  void publish(Job* job);
  // Stretches counted as they come (an input in pieces, whose number is
  // not known ahead): `segment` is one of them. The committing thread may
  // then reach a stretch not yet opened, which has no jobs yet.
  void open_stretch(std::size_t segment);
  // The stretch is framed; `ends_input` when the input ends in it.
  void segment_framed(std::size_t segment, bool ends_input);
  // The jobs of the stretch being committed, in order; throws
  // std::logic_error past the last stretch.
  const std::deque<Job*>& committing() const;
  // The first job of the stretch being committed is committed and comes
  // free; a stretch's last job moves the commit on to the next.
  void recycle(Job* job);

  // The first stretch that ends the input (a Ctrl-Z, the last message, a
  // failure); the ones after it are never committed.
  std::size_t input_end() const { return input_end_; }
  long long published() const { return published_; }

 private:
  std::size_t job_bytes_;
  std::size_t byte_limit_ = 0;
  std::vector<std::unique_ptr<Job>> pool_;
  std::vector<Job*> free_;
  std::size_t reserve_ = 1;
  // Per stretch, the jobs handed over and not yet committed, in order.
  std::vector<std::deque<Job*>> order_;
  std::size_t bytes_held_ = 0;  // by the jobs handed over
  std::size_t bytes_free_ = 0;  // by the free jobs
  std::vector<bool> framed_;
  std::size_t lowest_unframed_ = 0;
  std::size_t input_end_ = std::numeric_limits<std::size_t>::max();
  std::size_t commit_segment_ = 0;
  long long published_ = 0;
  bool open_ended_ = false;
  std::deque<Job*> none_;  // the jobs of a stretch not yet opened
};

}  // namespace scan
