// The line reader alone: every line of a generated 16 MB capture, read from
// memory at the default block size, as the scan reads them.
//
// BM_ReadEveryLine opens a new reader on a new source each time; the copy of
// the 16 MB into the source is made with the clock stopped, so that only the
// reader is timed. BM_ReadEveryLineRewound opens the source once and rewinds
// it. BM_AppendEveryLine reads the lines onto the end of one text as framing
// fills the message buffer: a blank behind each line, the text emptied every
// 30 lines. BM_ReadNulBlock reads 16 MB of NUL bytes, which vanish: one empty
// line.
//
// BM_ReadEveryLineLf and BM_AppendEveryLineLf read as the rewound and the
// appending ones do with LF ending lines too (--lf): of the same capture
// (argument 0, CR LF ends) and of it with LF ends alone (argument 1).
//
// BM_CensusEveryBlock hands the same bytes to the byte census that --check runs
// beside the reader, in the reader's blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "capture_gen.hpp"
#include "datafile/byte_census.hpp"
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

datafile::LineReader open_capture(const std::string& bytes = capture()) {
  datafile::LineReader reader;
  reader.open_source(std::make_unique<input::MemorySource>(bytes), "BENCH.CAP");
  return reader;
}

void set_bytes(benchmark::State& state, const std::string& bytes = capture()) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

std::size_t count_lines(datafile::LineReader& reader, std::string& line) {
  std::size_t lines = 0;
  while (reader.read_line(line)) ++lines;
  return lines;
}

void BM_ReadEveryLine(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    state.PauseTiming();
    auto source = std::make_unique<input::MemorySource>(capture());
    state.ResumeTiming();
    datafile::LineReader reader;
    reader.open_source(std::move(source), "BENCH.CAP");
    benchmark::DoNotOptimize(count_lines(reader, line));
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadEveryLine)->Unit(benchmark::kMillisecond);

void BM_ReadEveryLineRewound(benchmark::State& state) {
  datafile::LineReader reader = open_capture();
  std::string line;
  for (auto _ : state) {
    reader.rewind();
    benchmark::DoNotOptimize(count_lines(reader, line));
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadEveryLineRewound)->Unit(benchmark::kMillisecond);

void BM_AppendEveryLine(benchmark::State& state) {
  datafile::LineReader reader = open_capture();
  std::string text;
  for (auto _ : state) {
    reader.rewind();
    std::size_t lines = 0;
    while (reader.append_line(text)) {
      text += ' ';
      if (++lines % 30 == 0) text.clear();
    }
    benchmark::DoNotOptimize(lines);
  }
  set_bytes(state);
}
BENCHMARK(BM_AppendEveryLine)->Unit(benchmark::kMillisecond);

// The capture with LF line ends alone.
const std::string& lf_capture() {
  static const std::string bytes = [] {
    std::string out;
    out.reserve(capture().size());
    const std::string& from = capture();
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (from[i] == '\r' && i + 1 < from.size() && from[i + 1] == '\n') continue;
      out += from[i] == '\r' ? '\n' : from[i];
    }
    return out;
  }();
  return bytes;
}

const std::string& lf_bench_bytes(const benchmark::State& state) {
  return state.range(0) == 0 ? capture() : lf_capture();
}

void BM_ReadEveryLineLf(benchmark::State& state) {
  datafile::LineReader reader;
  reader.set_lf_ends_lines(true);
  reader.open_source(std::make_unique<input::MemorySource>(lf_bench_bytes(state)), "BENCH.CAP");
  std::string line;
  for (auto _ : state) {
    reader.rewind();
    benchmark::DoNotOptimize(count_lines(reader, line));
  }
  set_bytes(state, lf_bench_bytes(state));
}
BENCHMARK(BM_ReadEveryLineLf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AppendEveryLineLf(benchmark::State& state) {
  datafile::LineReader reader;
  reader.set_lf_ends_lines(true);
  reader.open_source(std::make_unique<input::MemorySource>(lf_bench_bytes(state)), "BENCH.CAP");
  std::string text;
  for (auto _ : state) {
    reader.rewind();
    std::size_t lines = 0;
    while (reader.append_line(text)) {
      text += ' ';
      if (++lines % 30 == 0) text.clear();
    }
    benchmark::DoNotOptimize(lines);
  }
  set_bytes(state, lf_bench_bytes(state));
}
BENCHMARK(BM_AppendEveryLineLf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CensusEveryBlock(benchmark::State& state) {
  const std::string_view bytes = capture();
  const std::size_t block = datafile::LineReader::default_block;
  for (auto _ : state) {
    datafile::ByteCensus census;
    for (std::size_t at = 0; at < bytes.size(); at += block) census.take(bytes.substr(at, block));
    benchmark::DoNotOptimize(census.lines);
  }
  set_bytes(state);
}
BENCHMARK(BM_CensusEveryBlock)->Unit(benchmark::kMillisecond);

void BM_ReadNulBlock(benchmark::State& state) {
  static const std::string nuls(16 << 20, '\0');
  datafile::LineReader reader = open_capture(nuls);
  std::string line;
  for (auto _ : state) {
    reader.rewind();
    benchmark::DoNotOptimize(count_lines(reader, line));
  }
  set_bytes(state, nuls);
}
BENCHMARK(BM_ReadNulBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
