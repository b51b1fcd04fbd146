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
#include "scan/scan_types.hpp"

namespace scan {

// The search threads used when none are asked for: the processors this
// process may run on, up to the number past which more stop helping.
int default_search_threads();

// The scan after the learning pass, which left the subject-line position in
// `buffer`. On one thread the messages are framed into `buffer`; on several
// the buffer is left as it is, and when no thread can start the scan runs on
// one. A failure is thrown after the messages before it are committed.
// While the scan runs on several threads the reader's block-read hook only
// notes the share read, and it is given back at the end.
ScanResult run_scan(FramingInput in, MessageBuffer& buffer, const ScanPlan& plan, const MakeSearchers& make_searchers,
                    MessageCommitter& committer);

}  // namespace scan
