// The scanning pass over the message file after the learning pass: the one
// loop over messages. Each message is framed into the buffer, searched (its
// hits are a value) and committed, and the keyboard is polled after it. The
// scan runs on one thread, or, when a plan asks for several search threads
// and the input's size is known, on several (parallel_scan.hpp), which the
// committing side cannot tell apart: the same polls, in the same order, with
// the same messages between them.
#pragma once

#include <cstddef>
#include <cstdint>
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
  static constexpr std::size_t default_segment_bytes = std::size_t{4} << 20;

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
};

// The search threads used when none are asked for: the processors this
// process may run on, up to the number past which more stop helping.
int default_search_threads();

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
  virtual void commit(const MessageView& message, const Framed& framing, const MessageHits& hits) = 0;
};

enum class [[nodiscard]] ScanEnd {
  completed,  // the reader was at its end where the scan stopped
  abandoned,  // Esc, with something left to read
  error_box,  // the first message runs past the buffer to the end of the input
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

// The scan after the learning pass, which left the subject-line position in
// `buffer`. On one thread the messages are framed into `buffer`; on several
// the buffer is left as it is, and when no thread can start the scan runs on
// one. A failure is thrown after the messages before it are committed.
// While the scan runs on several threads the reader's block-read hook only
// notes the share read, and it is given back at the end.
ScanResult run_scan(FramingInput in, MessageBuffer& buffer, const ScanPlan& plan, const MakeSearchers& make_searchers,
                    MessageCommitter& committer);

}  // namespace scan
