#include "scan/commit_replay.hpp"

#include <exception>

#include "datafile/line_reader.hpp"

namespace scan {

bool CommitReplay::replay_job(const Job& job, ScanResult& result) {
  for (std::size_t i = 0; i < job.entries.size(); ++i) {
    const LogEntry& r = job.entries[i];
    if (replay(r, r.seek, result.end)) return true;
    if (r.over_long) committer_.show_over_long();
    if (replay(r, r.past_limit, result.end)) return true;
    switch (r.kind) {
      case LogEntry::Kind::polls:
        continue;
      case LogEntry::Kind::end:
        result.end = r.at_end ? ScanEnd::completed : ScanEnd::abandoned;
        return true;
      case LogEntry::Kind::error_box:
        result.end = ScanEnd::error_box;
        result.last = in_the_input(r);
        return true;
      case LogEntry::Kind::failure:
        rethrow_framing_failure(job);
      case LogEntry::Kind::message:
        break;
    }
    result.last = in_the_input(r);
    if (r.error_box_if_first && committed_ == 0) {
      result.last.flow = Flow::error_box;
      result.end = ScanEnd::error_box;
      return true;
    }
    result.last.flow = r.last ? Flow::last : Flow::go_on;
    if (job.search_failures[i]) std::rethrow_exception(job.search_failures[i]);
    if (committer_.commit(job.view(r, subject_position_), result.last, job.hits[i]) == AfterCommit::stop) {
      result.end = ScanEnd::stopped;
      return true;
    }
    ++committed_;
    polls_ = 0;
    const bool esc = committer_.poll_esc(r.percent);
    if (esc && r.end_unknown) std::rethrow_exception(r.end_failure);
    if (esc || r.last) {
      result.end = r.at_end ? ScanEnd::completed : ScanEnd::abandoned;
      return true;
    }
  }
  return false;
}

void CommitReplay::committed(const Job& job) {
  if (job.closes_segment) line_base_ += job.segment_lines;
}

bool CommitReplay::replay(const LogEntry& r, const PollRun& run, ScanEnd& end) {
  for (std::uint64_t i = 0; i < run.count; ++i) {
    ++polls_;
    if (committer_.poll_esc(r.percent)) {
      if (run.last_unknown && i + 1 == run.count) std::rethrow_exception(r.end_failure);
      end = i >= run.before_end ? ScanEnd::completed : ScanEnd::abandoned;
      return true;
    }
  }
  return false;
}

void CommitReplay::rethrow_framing_failure(const Job& job) const {
  try {
    std::rethrow_exception(job.framing_failure);
  } catch (const datafile::LineTooLong& too_long) {
    // A segment's reader counts its lines from its first.
    if (line_base_ == 0) throw;
    throw too_long.after(line_base_);
  }
}

Framed CommitReplay::in_the_input(const LogEntry& r) const {
  Framed framed = r.framed;
  // A segment's reader counts its lines from its first.
  if (framed.start_line > 0) framed.start_line += line_base_;
  framed.end_line += line_base_;
  framed.polls = polls_;
  return framed;
}

}  // namespace scan
