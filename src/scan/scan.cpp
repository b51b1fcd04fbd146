#include "scan/scan.hpp"

#include <algorithm>

#include "base/threads.hpp"
#include "scan/parallel_scan.hpp"

namespace scan {
namespace {

// Past this many search threads the scan goes no faster: framing and the
// committing thread are the wall (bench/RESULTS.md).
constexpr int useful_search_threads = 8;

// Framing's polls and flag go to the committing side, with the share read.
class OneThreadEvents final : public ScanEvents {
 public:
  OneThreadEvents(const datafile::LineReader& reader, MessageCommitter& committer)
      : reader_(reader), committer_(committer) {}
  bool poll_esc() override { return committer_.poll_esc(reader_.percent_read()); }
  void show_over_long() override { committer_.show_over_long(); }

 private:
  const datafile::LineReader& reader_;
  MessageCommitter& committer_;
};

// The scan on the calling thread: a message is framed, searched, committed,
// and the keyboard polled, one after another.
ScanResult scan_on_one_thread(FramingInput in, MessageBuffer& buffer, const MakeSearchers& make_searchers,
                              MessageCommitter& committer) {
  std::unique_ptr<MessageSearcher> searcher;
  if (make_searchers) searcher = std::move(make_searchers(1).front());
  OneThreadEvents events(in.reader, committer);
  MessageHits hits;
  long long committed = 0;
  ScanResult result;
  for (;;) {
    result.last = frame_next_message(in, buffer, events, committed == 0);
    const Flow flow = result.last.flow;
    if (flow == Flow::error_box) {
      result.end = ScanEnd::error_box;
      return result;
    }
    if (flow == Flow::end || flow == Flow::esc) break;
    if (searcher) {
      searcher->search(buffer, hits);
    } else {
      hits.clear();
    }
    if (committer.commit(buffer, result.last, hits) == AfterCommit::stop) {
      result.end = ScanEnd::stopped;
      return result;
    }
    ++committed;
    if (committer.poll_esc(in.reader.percent_read()) || flow == Flow::last) break;
  }
  result.end = in.reader.at_end() ? ScanEnd::completed : ScanEnd::abandoned;
  return result;
}

}  // namespace

int default_search_threads() { return std::clamp(base::available_processors(), 1, useful_search_threads); }

ScanResult run_scan(FramingInput in, MessageBuffer& buffer, const ScanPlan& plan, const MakeSearchers& make_searchers,
                    MessageCommitter& committer) {
  // A pipe or a device is read as it comes, one message at a time; a base
  // read ahead from a file is framed in pieces.
  const input::ByteSource* source = in.reader.source();
  const bool pieces = source != nullptr && source->gives_pieces();
  if (plan.threads > 1 && (in.reader.size_known() || pieces)) {
    ScanResult result = run_parallel_scan(in, buffer, plan, make_searchers, committer);
    // When no thread could start, nothing has been read.
    if (result.end != ScanEnd::not_started) return result;
  }
  return scan_on_one_thread(in, buffer, make_searchers, committer);
}

}  // namespace scan
