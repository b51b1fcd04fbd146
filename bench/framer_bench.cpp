// Framing alone, the single thread that feeds the scan on several threads:
// every message of a generated 16 MB capture framed from memory. Set it
// against BM_AppendEveryLine of reader_bench, the line reader reading the
// same lines onto one text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "capture_gen.hpp"
#include "datafile/line_reader.hpp"
#include "scan/events.hpp"
#include "scan/framer.hpp"

namespace {

const std::string& capture() {
  static const std::string bytes = benchgen::capture_text(1, 16 << 20);
  return bytes;
}

class NoKeys final : public scan::ScanEvents {
 public:
  bool poll_esc() override { return false; }
  void show_over_long() override {}
};

void BM_FrameEveryMessage(benchmark::State& state) {
  const std::string& bytes = capture();
  datafile::SearchSetup setup;
  setup.first_line = benchgen::first_line_entry;
  setup.subject = benchgen::subject_entry;
  setup.last_line = benchgen::last_line_entry;
  NoKeys keys;
  std::string current;
  scan::MessageBuffer buffer;
  for (auto _ : state) {
    datafile::LineReader reader;
    reader.open_source(std::make_unique<input::MemorySource>(bytes), "BENCH.CAP");
    const scan::FramingInput in{reader, setup, current};
    std::size_t messages = 0;
    for (;;) {
      const scan::Flow framed = scan::frame_next_message(in, buffer, keys, messages == 0).flow;
      if (framed != scan::Flow::go_on && framed != scan::Flow::last) break;
      ++messages;
      if (framed == scan::Flow::last) break;
    }
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FrameEveryMessage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
