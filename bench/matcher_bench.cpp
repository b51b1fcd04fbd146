// The name matchers alone: the per-name reference and the one-pass engines
// at 10, 1,000 and 100,000 names, on the messages of a generated capture
// searched as ALL mode does (each message as one text), line by line, and
// as FIRST mode does (each message at once, for its topmost hit).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "automaton_matcher.hpp"
#include "base/bytes.hpp"
#include "capture_gen.hpp"
#include "scan/match/multi_literal.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/match/word_set.hpp"

namespace {

// Search benchmarks build one matcher from an upper-case name list, whose length is the benchmark
// argument, then feed it texts from a shared generated capture, starting over when the texts run
// out. Both the capture and the matcher are ready before the timed loop, so only searching is
// measured; build times construction instead. The capture is made on first use and kept for the
// process, so the matchers are compared on the same texts. The registrations at the end pair each
// template with matchers and list sizes.
struct Corpus {
  std::vector<std::string> messages;  // lines joined, each followed by a blank
  // Runs parallel to messages: first_message uses one index for both, so the two must keep the
  // same order and length.
  std::vector<std::vector<std::uint32_t>> starts;  // per message: where its lines begin, and its size
  std::vector<std::string> lines;
  std::size_t message_bytes = 0;
  std::size_t line_bytes = 0;
};

const Corpus& corpus() {
  // The static initializer runs once, at the first call, which each search benchmark makes ahead
  // of its loop.
  static const Corpus c = [] {
    Corpus out;
    const auto pool = benchgen::make_names(1, 10000);
    std::string capture;
    // Asks for 4 << 20 = 4,194,304 bytes; the pieces are gathered into one string because the
    // splitter takes the capture whole.
    benchgen::write_capture(1, 4 << 20, pool, [&](std::string_view piece) { capture.append(piece); });
    benchgen::MessageTexts texts = benchgen::split_messages(capture, base::max_text_length);
    out.messages = std::move(texts.messages);
    out.starts = std::move(texts.starts);
    out.lines = std::move(texts.lines);
    for (const auto& m : out.messages) out.message_bytes += m.size();
    for (const auto& l : out.lines) out.line_bytes += l.size();
    return out;
  }();
  return c;
}

std::vector<std::string> upper_names(std::size_t count) { return benchgen::make_upper_names(1, count); }

// The flags true, false turn the case check on and ask for all hits, not just the first.
template <class Matcher>
void all_mode(benchmark::State& state) {
  const Corpus& c = corpus();
  Matcher matcher(upper_names(static_cast<std::size_t>(state.range(0))));
  // Declared outside the loop so that its storage can be reused from one text to the next.
  std::vector<scan::Hit> hits;
  std::size_t i = 0, bytes = 0, found = 0;
  for (auto _ : state) {
    const std::string& text = c.messages[i];
    matcher.search(text, true, false, hits);
    bytes += text.size();
    found += hits.size();
    // Wraps the index: with three messages it runs 0, 1, 2, 0. The corpus must hold at least one
    // message, as element 0 is read before this test.
    if (++i == c.messages.size()) i = 0;
  }
  // Texts differ in length, so the bytes are summed as searched, not derived from the iteration
  // count.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // An average that can exceed 1: 300 hits over 200 texts give 1.5.
  state.counters["hits/text"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

template <class Matcher>
void first_mode(benchmark::State& state) {
  const Corpus& c = corpus();
  Matcher matcher(upper_names(static_cast<std::size_t>(state.range(0))));
  std::vector<scan::Hit> hits;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& text = c.lines[i];
    matcher.search(text, true, true, hits);
    // No hit count is kept here, so this keeps the result observable to the optimizer.
    benchmark::DoNotOptimize(hits.data());
    bytes += text.size();
    if (++i == c.lines.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

template <class Matcher>
void first_message(benchmark::State& state) {
  const Corpus& c = corpus();
  Matcher matcher(upper_names(static_cast<std::size_t>(state.range(0))));
  scan::LineHit hit;
  std::size_t i = 0, bytes = 0, found = 0;
  for (auto _ : state) {
    const std::string& text = c.messages[i];
    if (matcher.first_line(text, c.starts[i], true, hit)) ++found;
    bytes += text.size();
    if (++i == c.messages.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // The share of messages with a hit, at most 1 because each adds one or nothing: 50 of 200 give
  // 0.25.
  state.counters["hit/text"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// The library's set as given, never padded, against the padding rule.
struct UnpaddedVectorscan : scan::VectorscanMatcher {
  // The benchmarks construct a matcher from names alone, so the padding choice has to be fixed in
  // the type.
  explicit UnpaddedVectorscan(const std::vector<std::string>& names)
      : VectorscanMatcher(names, scan::Padding::none) {}
};
struct PaddedVectorscan : scan::VectorscanMatcher {
  explicit PaddedVectorscan(const std::vector<std::string>& names) : VectorscanMatcher(names, scan::Padding::always) {}
};

// Shared by both padding variants, so their results pair up at each count.
void padding_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 30, 50, 90, 96, 97, 100, 150, 200, 220, 224, 250, 300}) b->Arg(n);
}

// The names are made before timing. The matcher is destroyed at the end of each pass, so its
// destructor is timed too.
template <class Matcher>
void build(benchmark::State& state) {
  const auto names = upper_names(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Matcher matcher(names);
    benchmark::DoNotOptimize(&matcher);
  }
}

// The reference takes one substring search per name: at 100,000 names it
// needs milliseconds per text, so it runs a fixed, small number of texts.
BENCHMARK_TEMPLATE(all_mode, scan::ReferenceMatcher)->Arg(10)->Arg(1000);
BENCHMARK_TEMPLATE(all_mode, scan::ReferenceMatcher)->Arg(100000)->Iterations(200);
BENCHMARK_TEMPLATE(all_mode, scan::VectorscanMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(all_mode, scan::AutomatonMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(first_mode, scan::ReferenceMatcher)->Arg(10)->Arg(1000);
BENCHMARK_TEMPLATE(first_mode, scan::ReferenceMatcher)->Arg(100000)->Iterations(2000);
BENCHMARK_TEMPLATE(first_mode, scan::VectorscanMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(first_mode, scan::AutomatonMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(first_message, scan::ReferenceMatcher)->Arg(10)->Arg(1000);
BENCHMARK_TEMPLATE(first_message, scan::VectorscanMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(first_message, scan::AutomatonMatcher)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(all_mode, UnpaddedVectorscan)->Apply(padding_sizes);
BENCHMARK_TEMPLATE(all_mode, PaddedVectorscan)->Apply(padding_sizes);
BENCHMARK_TEMPLATE(first_message, UnpaddedVectorscan)->Apply(padding_sizes);
BENCHMARK_TEMPLATE(first_message, PaddedVectorscan)->Apply(padding_sizes);
// The word set of long lists against the library's set where the choice
// between them is made.
void long_lists(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 20000, 30000, 50000, 100000}) b->Arg(n);
}
BENCHMARK_TEMPLATE(all_mode, scan::WordSetMatcher)->Arg(10)->Apply(long_lists);
BENCHMARK_TEMPLATE(all_mode, UnpaddedVectorscan)->Apply(long_lists);
BENCHMARK_TEMPLATE(first_message, scan::WordSetMatcher)->Arg(10)->Apply(long_lists);
BENCHMARK_TEMPLATE(first_message, UnpaddedVectorscan)->Apply(long_lists);
// With the case check on, the word set looks up only the runs that begin
// with a capital: where it overtakes the library's set on short lists.
void short_lists(benchmark::internal::Benchmark* b) {
  for (int n : {10, 20, 30, 50, 100, 200, 300}) b->Arg(n);
}
BENCHMARK_TEMPLATE(all_mode, scan::WordSetMatcher)->Apply(short_lists);
BENCHMARK_TEMPLATE(all_mode, scan::VectorscanMatcher)->Apply(short_lists);
BENCHMARK_TEMPLATE(first_message, scan::WordSetMatcher)->Apply(short_lists);
BENCHMARK_TEMPLATE(first_message, scan::VectorscanMatcher)->Apply(short_lists);
BENCHMARK_TEMPLATE(build, scan::VectorscanMatcher)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(build, UnpaddedVectorscan)->Apply(long_lists)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(build, scan::WordSetMatcher)->Apply(long_lists)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(build, scan::AutomatonMatcher)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
