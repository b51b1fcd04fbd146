// What the scan on one thread and the scan on several share: the plan,
// the searchers, the committing side and the result (scan.hpp runs the one,
// parallel_scan.hpp the other).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "scan/framer.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"

namespace scan {

// How the scan is to run: plain data that the command line and the
// environment fill.
struct ScanPlan {
  static constexpr std::size_t default_job_bytes = std::size_t{512} << 10;
  static constexpr std::size_t default_segment_bytes = std::size_t{2} << 20;

  // Search threads; 1 is the scan on the calling thread alone.
  int threads = 1;
  // On several threads, a job of framed messages is handed over once its
  // messages hold this many bytes.
  std::size_t job_bytes = default_job_bytes;
  // A file that reads at offsets and holds a few segments of this many
  // bytes is framed by several threads, a segment each (segments.hpp).
  std::size_t segment_bytes = default_segment_bytes;
  // Each thread's busy and waiting time goes to standard error at the end.
  bool statistics = false;
  // -u in a batch: how long a file read where it stands waits for one
  // identity from the files before it before it goes on guessing
  // (unique.hpp); copies searched side by side come well within it.
  int guess_after_ms = 20;
};

// What a search does with one message: its hits, as a value. Each search
// thread has its own.
class MessageSearcher {
 public:
  virtual ~MessageSearcher() = default;
  virtual void search(const MessageView& message, MessageHits& hits) = 0;
};

// Makes `count` searchers, one for each search thread; called once, on the
// calling thread (on several threads while framing already reads ahead).
// An empty function is a scan without a search: no message has a hit.
using MakeSearchers = std::function<std::vector<std::unique_ptr<MessageSearcher>>(int count)>;

// What the committing side answers after a message: go on with the scan, or
// stop it there (the scan then ends as `ScanEnd::stopped`).
enum class [[nodiscard]] AfterCommit { go_on, stop };

// What the committing side does, in message order, on the calling thread.
class MessageCommitter {
 public:
  virtual ~MessageCommitter() = default;
  // Polls the keyboard once; `percent` is the share of the file read when
  // the poll's line was read. True when the key was Esc.
  virtual bool poll_esc(int percent) = 0;
  // On several threads, called now and then while the next message is not
  // yet searched (one long line is being read, say); `percent` is the share
  // of the file that framing has read.
  virtual void show_waiting(int /*percent*/) {}
  virtual void show_over_long() = 0;
  // A message with what framing found (its start and end lines, the
  // reader's numbers from the input's first line) and its hits.
  // The answer says whether the scan goes on.
  virtual AfterCommit commit(const MessageView& message, const Framed& framing, const MessageHits& hits) = 0;
};

enum class [[nodiscard]] ScanEnd {
  completed,  // the reader was at its end where the scan stopped
  abandoned,  // Esc, with something left to read
  error_box,  // the first message runs past the buffer to the end of the input
  stopped,    // the committing side answered stop after a message
  // On several threads only: no framing thread could start, and nothing
  // was read.
  not_started,
};

struct ScanResult {
  ScanEnd end = ScanEnd::completed;
  // The last step of framing: for the error box, the message that never ends.
  Framed last;
  bool on_threads = false;  // the scan ran on several threads
};

}  // namespace scan
