#include "scan/job_pool.hpp"

#include <algorithm>
#include <stdexcept>

namespace scan {

namespace {

// The jobs held for the segments framed ahead are at most this many.
constexpr std::size_t most_jobs_ahead = 1024;

}  // namespace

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
  if (text.capacity() > 4 * job_bytes) std::string().swap(text);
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
  // And as many jobs as those segments take (tiny jobs in tests: a bounded
  // number).
  const std::size_t job_size = std::max<std::size_t>(job_bytes_, 1);
  const std::size_t jobs_ahead = stretches > 1 ? std::min(ahead / job_size + 2 * framers, most_jobs_ahead) : 0;
  pool_.resize(2 * workers + 2 + framers + jobs_ahead);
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
  return job;
}

void JobPool::publish(Job* job) {
  bytes_held_ += job->held;
  order_[job->segment].push_back(job);
  ++published_;
}

void JobPool::segment_framed(std::size_t segment, bool ends_input) {
  framed_[segment] = true;
  while (lowest_unframed_ < framed_.size() && framed_[lowest_unframed_]) ++lowest_unframed_;
  if (ends_input) input_end_ = std::min(input_end_, segment);
}

const std::deque<Job*>& JobPool::committing() const {
  if (commit_segment_ >= order_.size()) throw std::logic_error("the scan went past its last segment");
  return order_[commit_segment_];
}

void JobPool::recycle(Job* job) {
  order_[job->segment].pop_front();
  if (job->closes_segment) ++commit_segment_;
  bytes_held_ -= job->held;
  job->reset(job_bytes_);
  free_.push_back(job);
}

}  // namespace scan
