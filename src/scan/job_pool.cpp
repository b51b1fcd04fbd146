#include "scan/job_pool.hpp"

#include <algorithm>
#include <stdexcept>

namespace scan {

namespace {

// The jobs held for the segments framed ahead are at most this many.
constexpr std::size_t most_jobs_ahead = 1024;

}  // namespace

std::size_t text_room(std::size_t job_bytes) { return job_bytes + job_bytes / 8; }

void Job::reset(std::size_t job_bytes) {
  text.clear();
  starts.clear();
  entries.clear();
  framing_failure = nullptr;
  searched = false;
  held = 0;
  segment = 0;
  closes_segment = false;
  segment_lines = 0;
  // A job that once took a huge message gives its room back.
  if (text.capacity() > 2 * text_room(job_bytes)) std::string().swap(text);
  if (starts.capacity() * sizeof(std::uint32_t) > text_room(job_bytes)) std::vector<std::uint32_t>().swap(starts);
}

void Job::release() {
  std::string().swap(text);
  std::vector<std::uint32_t>().swap(starts);
  std::vector<LogEntry>().swap(entries);
  std::vector<MessageHits>().swap(hits);
  std::vector<std::exception_ptr>().swap(search_failures);
}

std::size_t Job::bytes() const {
  std::size_t n = text.capacity() + starts.capacity() * sizeof(std::uint32_t) + entries.capacity() * sizeof(LogEntry) +
                  hits.capacity() * sizeof(MessageHits) + search_failures.capacity() * sizeof(std::exception_ptr);
  for (const MessageHits& h : hits) n += (h.found.capacity() + h.every.capacity()) * sizeof(Hit);
  return n;
}

JobPool::JobPool(std::size_t workers, std::size_t framers, std::size_t stretches, std::size_t job_bytes,
                 std::size_t segment_bytes)
    : job_bytes_(job_bytes) {
  order_.resize(stretches);
  framed_.assign(stretches, false);
  // A job in the making for each framing thread; of the free ones, as
  // many as there are framing threads are kept for the lowest segment.
  reserve_ = framers;
  // Room for a job in search on each search thread and a few beyond, and
  // at least one message of any size; the segments framed ahead of the one
  // committed next are held whole until it is, in the half of the room
  // that they may take: one a framing thread.
  const std::size_t ahead = stretches > 1 ? framers * segment_bytes : 0;
  byte_limit_ = std::max({job_bytes_ * (workers + 4), 2 * ahead, std::size_t{16} << 20});
  // As many jobs as that room holds, one in the making for each framing
  // thread beyond it, and at least enough to keep every thread busy (tiny
  // jobs in tests: a bounded number).
  const std::size_t job_size = std::max<std::size_t>(job_bytes_, 1);
  const std::size_t jobs_ahead = stretches > 1 ? std::min(ahead / job_size + 2 * framers, most_jobs_ahead) : 0;
  const std::size_t by_copies = 2 * workers + 2 + framers + jobs_ahead;
  const std::size_t by_bytes = std::max(byte_limit_ / (text_room(job_size) + text_room(job_size) / 8), workers + 2);
  pool_.resize(std::min(by_copies, by_bytes + 2 * framers));
  for (auto& job : pool_) {
    job = std::make_unique<Job>();
    free_.push_back(job.get());
  }
}

bool JobPool::may_take(std::size_t segment) const {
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

Job* JobPool::take() {
  Job* job = free_.back();
  free_.pop_back();
  bytes_free_ -= job->held;
  job->held = 0;
  // A text with no room yet gets its room at once, not by doubling.
  if (job->text.capacity() < text_room(job_bytes_)) job->text.reserve(text_room(job_bytes_));
  return job;
}

void JobPool::publish(Job* job) {
  bytes_held_ += job->held;
  order_[job->segment].push_back(job);
  ++published_;
}

void JobPool::open_stretch(std::size_t segment) {
  open_ended_ = true;
  if (segment < order_.size()) return;
  order_.resize(segment + 1);
  framed_.resize(segment + 1, false);
}

void JobPool::segment_framed(std::size_t segment, bool ends_input) {
  framed_[segment] = true;
  while (lowest_unframed_ < framed_.size() && framed_[lowest_unframed_]) ++lowest_unframed_;
  if (ends_input) input_end_ = std::min(input_end_, segment);
}

const std::deque<Job*>& JobPool::committing() const {
  if (commit_segment_ >= order_.size() && open_ended_ && commit_segment_ <= input_end_) return none_;
  if (commit_segment_ >= order_.size()) throw std::logic_error("the scan went past its last segment");
  return order_[commit_segment_];
}

void JobPool::recycle(Job* job) {
  order_[job->segment].pop_front();
  if (job->closes_segment) ++commit_segment_;
  bytes_held_ -= job->held;
  job->reset(job_bytes_);
  // A free job keeps its room while the jobs' room stays within the limit.
  std::size_t kept = job->bytes();
  if (bytes_held_ + bytes_free_ + kept > byte_limit_) {
    job->release();
    kept = job->bytes();
  }
  job->held = kept;
  bytes_free_ += kept;
  free_.push_back(job);
}

}  // namespace scan
