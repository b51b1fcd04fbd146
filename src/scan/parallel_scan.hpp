// The scan on several threads. Framing threads frame the messages into
// batches of some hundred kilobytes (one thread over the whole input, or, in
// a file large enough, a few threads over its segments: segments.hpp),
// search threads find each message's hits, and
// the calling thread commits the messages strictly in their order: what the
// screen, the bell, the keyboard and the report files see is the one-by-one
// pass, poll for poll. Framing only counts its keyboard polls (and notes,
// for each, whether the reader was at its end then); the committing thread
// makes them at the message's turn, so that a key typed ahead abandons the
// same message. Nothing of a message framed ahead is committed once Esc, the
// error box or a failure has ended the run: framing and search failures
// travel with their message and are thrown when its turn comes.
//
// The data in flight is bounded: a fixed pool of batches, and a limit on the
// bytes that they hold together. A segment framed ahead of the lowest one
// still being framed takes a batch only while some stay free and the bytes
// held are below half the limit, so that the segment whose messages are
// committed next always gets one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "scan/framer.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"

namespace scan {

struct ScanThreads {
  static constexpr std::size_t default_batch_bytes = std::size_t{512} << 10;
  static constexpr std::size_t default_segment_bytes = std::size_t{4} << 20;

  // Search threads; 1 is the one-by-one pass on the calling thread alone.
  int threads = 1;
  // A batch is handed over once its messages hold this many bytes.
  std::size_t batch_bytes = default_batch_bytes;
  // A file that reads at offsets and holds a few segments of this many
  // bytes is framed by several threads, a segment each (segments.hpp).
  std::size_t segment_bytes = default_segment_bytes;
};

// The search threads used when none are asked for: the machine's
// processors, up to the number past which more stop helping.
int default_search_threads();

// WORDSNIP_THREADS (search threads; 1: the one-by-one pass),
// WORDSNIP_BATCH_BYTES and WORDSNIP_SEGMENT_BYTES (testing knobs: small
// batches, small segments), else the defaults:
// `share` search threads when it is above 0, else default_search_threads().
ScanThreads scan_threads_from_environment(int share = 0);

// What a search thread does with one message: its hits, as a value. Each
// search thread has its own.
class MessageSearcher {
 public:
  virtual ~MessageSearcher() = default;
  virtual void search(const MessageView& message, MessageHits& hits) = 0;
};

// What the committing thread does, in message order.
class MessageCommitter {
 public:
  virtual ~MessageCommitter() = default;
  // Polls the keyboard once; `percent` is the share of the file read when
  // the poll's line was framed. True when the key was Esc.
  virtual bool poll_esc(int percent) = 0;
  // Called now and then while the next message is not yet searched (one
  // long line is being read, say); `percent` is the share of the file that
  // framing has read.
  virtual void show_waiting(int /*percent*/) {}
  virtual void show_over_long() = 0;
  // The message's marks, hit header text, count, subject line and copy.
  virtual void commit(const MessageView& message, const MessageHits& hits) = 0;
};

enum class [[nodiscard]] ScanEnd {
  completed,  // the reader was at its end where the scan stopped
  abandoned,  // Esc, with something left to read
  error_box,  // the first message runs past the buffer to the end of the input
  // No framing thread could start, and nothing was read: the one-by-one
  // pass is to run instead.
  not_started,
};

// The scanning loop after the learning pass, with `threads.threads` search
// threads (at least 2); `make_searcher` is called once for each, on the
// calling thread, while the framing thread already reads ahead. `buffer` holds the subject-line
// position. A failure is thrown after the messages before it are committed.
// The scan runs on the threads that the system lets start, fewer than asked
// for when it refuses some.
// The reader's block-read hook is the scan's while it runs: the framing
// thread reads, and only the calling thread may draw.
ScanEnd run_parallel_scan(FramingInput in, const MessageBuffer& buffer, const ScanThreads& threads,
                          const std::function<std::unique_ptr<MessageSearcher>()>& make_searcher,
                          MessageCommitter& committer);

}  // namespace scan
