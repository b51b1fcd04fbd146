// The committing thread's replay of the entries that framing noted
// (framing_log.hpp): for each entry, in order, it makes the polls that
// framing counted, shows the over-long flag where framing met it, then
// commits the message or ends the run as the one-by-one pass would. An Esc
// at a poll ends the run there, completed when the poll came once the
// reader was at its end, abandoned otherwise; nothing after it is
// committed. Line numbers that framing counted in a segment are counted in
// the whole input by adding the lines of the segments committed before.
// Framing and search failures are thrown when their message's turn comes.
#pragma once

#include <cstdint>

#include "scan/framing_log.hpp"
#include "scan/job_pool.hpp"
#include "scan/scan_types.hpp"

namespace scan {

class CommitReplay {
 public:
  CommitReplay(MessageCommitter& committer, long long subject_position)
      : committer_(committer), subject_position_(subject_position) {}

  // Replays the job's entries; true when the run ends within them, with
  // its outcome in `result`.
  bool replay_job(const Job& job, ScanResult& result);
  // The job is committed: a segment's last job adds the segment's lines.
  void committed(const Job& job);

 private:
  // Makes the polls of one of the entry's runs; true on Esc, with the
  // outcome in `end`.
  bool replay(const LogEntry& r, const PollRun& run, ScanEnd& end);
  [[noreturn]] void rethrow_framing_failure(const Job& job) const;
  // What framing told of the message, its lines counted in the input.
  Framed in_the_input(const LogEntry& r) const;

  MessageCommitter& committer_;
  long long subject_position_;
  std::uint64_t line_base_ = 0;  // the lines of the segments committed
  long long committed_ = 0;
  std::uint64_t polls_ = 0;  // the polls made since the last message
};

}  // namespace scan
