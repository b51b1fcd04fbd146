// The line reader alone: every line of a generated 16 MB capture, read from
// memory at the default block size, as the scan reads them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "capture_gen.hpp"
#include "datafile/line_reader.hpp"

namespace {

const std::string& capture() {
  static const std::string bytes = [] {
    std::string out;
    const auto pool = benchgen::make_names(1, 1000);
    benchgen::write_capture(1, 16 << 20, pool, [&](std::string_view piece) { out.append(piece); });
    return out;
  }();
  return bytes;
}

void BM_ReadEveryLine(benchmark::State& state) {
  const std::string& bytes = capture();
  std::string line;
  for (auto _ : state) {
    datafile::LineReader reader;
    reader.open_source(std::make_unique<datafile::MemorySource>(bytes), "BENCH.CAP");
    std::size_t lines = 0;
    while (reader.read_line(line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadEveryLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
