// How the library's literal set scans at each list size, against the own
// automaton: the scan alone (a match only counted), over the messages of a
// generated capture as ALL mode gives them, for
//  - caseless: the set as the program compiles it (hs_compile_lit_multi,
//    caseless), over the text as read;
//  - upper: the same names case-sensitive, over an upper-cased copy (the
//    copy is timed too);
//  - split2 / split4: the caseless set cut into 2 or 4 sets, each scanned;
//  - regex: the names as escaped patterns through hs_compile_multi;
//  - padded: the caseless set filled up to 300 literals with ones that no
//    text holds (control bytes), so that the library takes the engine it
//    takes for larger sets;
//  - automaton: AutomatonMatcher::search, candidates and word test included,
//    and vectorscan: VectorscanMatcher::search, the same work through the
//    library (these two are the whole search, the others the scan alone).
// BM_Build* time the building of a set and report its bytes; run one at a
// time (--benchmark_filter) under /usr/bin/time -v for the peak memory.
#include <benchmark/benchmark.h>
#include <hs.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automaton_matcher.hpp"
#include "base/bytes.hpp"
#include "capture_gen.hpp"
#include "scan/match/multi_literal.hpp"

namespace {

const std::vector<std::string>& messages() {
  static const std::vector<std::string> out = [] {
    const auto pool = benchgen::make_names(1, 10000);
    std::string capture;
    benchgen::write_capture(1, 4 << 20, pool, [&](std::string_view piece) { capture.append(piece); });
    return benchgen::split_messages(capture, base::max_text_length).messages;
  }();
  return out;
}

std::vector<std::string> upper_names(std::size_t count) { return benchgen::make_upper_names(1, count); }

std::string escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) out += '\\';
    out += c;
  }
  return out;
}

struct Database {
  hs_database_t* db = nullptr;
  hs_scratch_t* scratch = nullptr;
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept : db(other.db), scratch(other.scratch) { other.db = nullptr, other.scratch = nullptr; }
  ~Database() {
    if (scratch != nullptr) hs_free_scratch(scratch);
    if (db != nullptr) hs_free_database(db);
  }
  std::size_t bytes() const {
    std::size_t a = 0, b = 0;
    hs_database_size(db, &a);
    hs_scratch_size(scratch, &b);
    return a + b;
  }
};

enum class Kind { caseless, upper, regex };

Database compile(const std::vector<std::string>& names, Kind kind) {
  Database out;
  std::vector<const char*> texts;
  std::vector<std::size_t> lengths;
  std::vector<std::string> patterns;
  std::vector<unsigned> flags(names.size(), kind == Kind::upper ? 0u : unsigned{HS_FLAG_CASELESS});
  std::vector<unsigned> ids(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) ids[i] = static_cast<unsigned>(i);
  if (kind == Kind::regex) {
    for (const auto& n : names) patterns.push_back(escaped(n));
    for (const auto& p : patterns) texts.push_back(p.c_str());
  } else {
    for (const auto& n : names) {
      texts.push_back(n.data());
      lengths.push_back(n.size());
    }
  }
  hs_compile_error_t* error = nullptr;
  const hs_error_t status =
      kind == Kind::regex
          ? hs_compile_multi(texts.data(), flags.data(), ids.data(), static_cast<unsigned>(names.size()),
                             HS_MODE_BLOCK, nullptr, &out.db, &error)
          : hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                                 static_cast<unsigned>(names.size()), HS_MODE_BLOCK, nullptr, &out.db, &error);
  if (status != HS_SUCCESS) {
    const std::string message = error != nullptr && error->message != nullptr ? error->message : "failed";
    hs_free_compile_error(error);
    throw std::runtime_error(message);
  }
  if (hs_alloc_scratch(out.db, &out.scratch) != HS_SUCCESS) throw std::runtime_error("scratch");
  return out;
}

int count_match(unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
  ++*static_cast<std::size_t*>(context);
  return 0;
}

// The scan alone, by one or more sets.
void scan_sets(benchmark::State& state, Kind kind, std::size_t parts, std::size_t pad_to = 0) {
  auto names = upper_names(static_cast<std::size_t>(state.range(0)));
  const auto compile_start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; names.size() < pad_to; ++i) {
    names.push_back({'\x01', static_cast<char>(2 + i % 20), static_cast<char>(2 + i / 20 % 20), '\x01'});
  }
  std::vector<Database> sets;
  for (std::size_t part = 0; part < parts; ++part) {
    std::vector<std::string> share;
    for (std::size_t i = part; i < names.size(); i += parts) share.push_back(names[i]);
    sets.push_back(compile(share, kind));
  }
  const std::chrono::duration<double> compile_time = std::chrono::steady_clock::now() - compile_start;
  std::size_t set_bytes = 0;
  for (const Database& set : sets) set_bytes += set.bytes();
  const auto& texts = messages();
  std::string upper;
  std::size_t i = 0, bytes = 0, matches = 0;
  for (auto _ : state) {
    std::string_view text = texts[i];
    if (kind == Kind::upper) {
      upper.assign(text);
      base::upper_case(upper);
      text = upper;
    }
    for (const Database& set : sets) {
      hs_scan(set.db, text.data(), static_cast<unsigned>(text.size()), 0, set.scratch, count_match, &matches);
    }
    bytes += text.size();
    if (++i == texts.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["matches/text"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
  state.counters["compile_s"] = compile_time.count();
  state.counters["set_MB"] = static_cast<double>(set_bytes) / 1e6;
}

void BM_Caseless(benchmark::State& state) { scan_sets(state, Kind::caseless, 1); }
void BM_Upper(benchmark::State& state) { scan_sets(state, Kind::upper, 1); }
void BM_Split2(benchmark::State& state) { scan_sets(state, Kind::caseless, 2); }
void BM_Split4(benchmark::State& state) { scan_sets(state, Kind::caseless, 4); }
void BM_Regex(benchmark::State& state) { scan_sets(state, Kind::regex, 1); }
void BM_Padded(benchmark::State& state) { scan_sets(state, Kind::caseless, 1, 300); }

template <class Matcher>
void whole_search(benchmark::State& state) {
  Matcher matcher(upper_names(static_cast<std::size_t>(state.range(0))));
  const auto& texts = messages();
  std::vector<scan::Hit> hits;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    matcher.search(texts[i], true, false, hits);
    benchmark::DoNotOptimize(hits.data());
    bytes += texts[i].size();
    if (++i == texts.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
void BM_Automaton(benchmark::State& state) { whole_search<scan::AutomatonMatcher>(state); }
void BM_Vectorscan(benchmark::State& state) { whole_search<scan::VectorscanMatcher>(state); }

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 30, 50, 100, 150, 200, 250, 300, 500, 1000, 3000, 10000}) b->Arg(n);
}
BENCHMARK(BM_Caseless)->Apply(sizes);
// Long lists compiled in parts: 100,000 names as 1, 4 or 16 sets.
void BM_LongList(benchmark::State& state) { scan_sets(state, Kind::caseless, static_cast<std::size_t>(state.range(1))); }
BENCHMARK(BM_LongList)->Args({100000, 1})->Args({100000, 4})->Args({100000, 16});
BENCHMARK(BM_Upper)->Apply(sizes);
BENCHMARK(BM_Split2)->Apply(sizes);
BENCHMARK(BM_Split4)->Apply(sizes);
BENCHMARK(BM_Regex)->Apply(sizes);
BENCHMARK(BM_Padded)->Apply(sizes);
BENCHMARK(BM_Automaton)->Apply(sizes);
BENCHMARK(BM_Vectorscan)->Apply(sizes);

template <class Matcher>
void build(benchmark::State& state) {
  const auto names = upper_names(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Matcher matcher(names);
    bytes = matcher.memory_size();
  }
  state.counters["set_MB"] = static_cast<double>(bytes) / 1e6;
}
// The names alone, for the peak memory that the builds add to.
void BM_BuildNothing(benchmark::State& state) {
  const auto names = upper_names(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(names.data());
}
void BM_BuildVectorscan(benchmark::State& state) { build<scan::VectorscanMatcher>(state); }
void BM_BuildAutomaton(benchmark::State& state) { build<scan::AutomatonMatcher>(state); }
BENCHMARK(BM_BuildNothing)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVectorscan)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAutomaton)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
