// The scan on several threads. Framing threads frame the messages into
// jobs of some hundred kilobytes (one thread over the whole input, or, in
// a file large enough, a few threads over its segments: segments.hpp; or
// over the pieces of whole messages that a base read ahead gives, each a
// segment with no cut to find: input/byte_source.hpp),
// search threads find each message's hits, and
// the calling thread commits the messages strictly in their order: what the
// screen, the bell, the keyboard and the report files see is the one-by-one
// pass, poll for poll. Framing only counts its keyboard polls (and notes,
// for each, whether the reader was at its end then); the committing thread
// makes them at the message's turn, so that a key typed ahead abandons the
// same message (framing_logger.hpp, commit_replay.hpp). Nothing of a message framed ahead is committed once Esc, the
// error box or a failure has ended the run: framing and search failures
// travel with their message and are thrown when its turn comes.
//
// The data in flight is bounded: a fixed pool of jobs, and a limit on the
// bytes that they hold together. A segment framed ahead of the lowest one
// still being framed takes a job only while some stay free and the bytes
// held are below half the limit, so that the segment whose messages are
// committed next always gets one (job_pool.hpp).
#pragma once

#include "scan/scan_types.hpp"

namespace scan {

// The scan with `plan.threads` search threads (at least 2), for run_scan:
// `not_started` when no framing thread could start. The scan runs on the
// threads that the system lets start, fewer than asked for when it refuses
// some: with no search thread the committing thread searches.
ScanResult run_parallel_scan(FramingInput in, const MessageBuffer& buffer, const ScanPlan& plan,
                             const MakeSearchers& make_searchers, MessageCommitter& committer);

}  // namespace scan
