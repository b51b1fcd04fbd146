#include "scan/match/multi_literal.hpp"

#include <hs.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/large_table.hpp"

namespace scan {

// ---- PatternSet

PatternSet::PatternSet(const std::vector<std::string>& names, const base::Fold* fold) : name_count_(names.size()) {
  if (fold == nullptr) {
    place(names);
    return;
  }
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names) folded.push_back(fold->folded(name));
  place(folded);
}

void PatternSet::place(const std::vector<std::string>& names) {
  // Each name's pattern (or none), then the names placed by pattern: no
  // allocation a name, as a list of a million names needs.
  // Patterns are found by their text in an open table (at most half full)
  // of pattern numbers beside the high half of their text's hash, which
  // allocates nothing a name: only a text of the same hash is compared.
  // The hashes are made a few names ahead, and their places fetched into
  // the cache meanwhile (a long list's table is far larger than it).
  constexpr std::uint32_t none = ~std::uint32_t{0};
  constexpr std::size_t ahead = 16;
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, names.size() * 2));
  const std::size_t mask = capacity - 1;
  struct Entry {
    std::uint32_t pattern = none;
    std::uint32_t tag = 0;
  };
  std::vector<Entry, base::TableAllocator<Entry>> index(capacity);
  std::vector<std::uint32_t> pattern_of(names.size(), none);
  std::vector<std::uint32_t> count;
  texts_.reserve(names.size());
  count.reserve(names.size());
  const std::hash<std::string_view> hash;
  std::array<std::size_t, ahead> hashes{};
  auto hash_ahead = [&](std::size_t k) {
    if (k >= names.size()) return;
    const std::size_t h = hash(names[k]);
    hashes[k % ahead] = h;
    __builtin_prefetch(&index[h & mask]);
  };
  for (std::size_t k = 0; k < std::min(ahead, names.size()); ++k) hash_ahead(k);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::size_t h = hashes[k % ahead];
    hash_ahead(k + ahead);
    const std::string& name = names[k];
    if (name.empty()) continue;
    if (std::any_of(name.begin(), name.end(), [](char c) { return base::is_small(static_cast<unsigned char>(c)); })) {
      continue;
    }
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t at = h & mask;
    while (index[at].pattern != none && (index[at].tag != tag || texts_[index[at].pattern] != name)) {
      at = (at + 1) & mask;
    }
    if (index[at].pattern == none) {
      index[at] = Entry{static_cast<std::uint32_t>(texts_.size()), tag};
      texts_.push_back(name);
      count.push_back(0);
    }
    pattern_of[k] = index[at].pattern;
    ++count[index[at].pattern];
  }
  first_.resize(texts_.size() + 1);
  std::uint32_t total = 0;
  for (std::size_t p = 0; p < texts_.size(); ++p) {
    first_[p] = total;
    total += count[p];
  }
  first_.back() = total;
  members_.resize(total);
  std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (pattern_of[k] != none) members_[next[pattern_of[k]]++] = static_cast<std::uint32_t>(k);
  }
}

// ---- CandidateSink

CandidateSink::CandidateSink(const PatternSet& patterns, const base::Fold* fold)
    : patterns_(patterns), fold_(fold), stamp_(patterns.name_count(), 0), slot_(patterns.name_count(), 0) {}

void CandidateSink::begin(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  if (++epoch_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    epoch_ = 1;
  }
  text_ = as_read;
  case_check_ = case_check;
  first_only_ = first_only;
  hits_ = &hits;
  hits.clear();
}

// The engines need not deliver occurrences in text order, so a name keeps
// its lowest accepted position rather than its first reported one.
void CandidateSink::candidate(std::uint32_t p, std::size_t start, std::size_t length) {
  const std::uint32_t* begin = patterns_.names_begin(p);
  const std::uint32_t* end = patterns_.names_end(p);
  const bool known = stamp_[*begin] == epoch_;  // the names of a pattern are found together
  if (known && (*hits_)[slot_[*begin]].position <= start) return;
  if (start + length > text_.size()) return;  // runs into the blank a bare text is padded with
  if (!accepted_occurrence(fold_, text_, start, length, case_check_)) return;
  for (const std::uint32_t* k = begin; k != end; ++k) {
    if (known) {
      (*hits_)[slot_[*k]].position = static_cast<std::uint32_t>(start);
      continue;
    }
    stamp_[*k] = epoch_;
    slot_[*k] = static_cast<std::uint32_t>(hits_->size());
    hits_->push_back(Hit{*k, static_cast<std::uint32_t>(start)});
  }
}

void CandidateSink::finish() { in_list_order(*hits_, first_only_); }

// ---- VectorscanMatcher

// The patterns and their compiled database: built once, then only read, by
// any number of threads.
struct VectorscanMatcher::Set {
  Set(const std::vector<std::string>& names, const base::Fold* folding) : patterns(names, folding), fold(folding) {}
  ~Set() {
    if (database != nullptr) hs_free_database(database);
  }
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  PatternSet patterns;
  const base::Fold* fold;
  hs_database_t* database = nullptr;
  std::vector<unsigned> lengths;  // of every pattern, by its number
  // The patterns that begin with a NUL byte, which the library takes for
  // empty ones: no line holds one, and they are looked for byte by byte.
  std::vector<std::uint32_t> unlisted;
};

struct VectorscanMatcher::Engine {
  hs_database_t* database = nullptr;
  hs_scratch_t* scratch = nullptr;
  const std::vector<unsigned>* lengths = nullptr;
  CandidateSink* sink = nullptr;

  ~Engine() {
    if (scratch != nullptr) hs_free_scratch(scratch);
  }

  static int on_match(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/,
                      void* context) {
    auto* engine = static_cast<Engine*>(context);
    if (id >= engine->lengths->size()) return 0;  // a padding literal
    const unsigned length = (*engine->lengths)[id];
    engine->sink->candidate(id, static_cast<std::size_t>(to) - length, length);
    return 0;
  }
};

VectorscanMatcher::VectorscanMatcher(const std::vector<std::string>& names, Padding padding,
                                     const base::Fold* fold)
    : VectorscanMatcher(compile(names, padding, fold), nullptr) {}

VectorscanMatcher::VectorscanMatcher(std::shared_ptr<const Set> set, const VectorscanMatcher* prototype)
    : set_(std::move(set)), patterns_(set_->patterns), sink_(patterns_, set_->fold), engine_(std::make_unique<Engine>()) {
  engine_->database = set_->database;
  engine_->lengths = &set_->lengths;
  engine_->sink = &sink_;
  if (engine_->database == nullptr) return;
  const hs_error_t made = prototype != nullptr ? hs_clone_scratch(prototype->engine_->scratch, &engine_->scratch)
                                                : hs_alloc_scratch(engine_->database, &engine_->scratch);
  if (made != HS_SUCCESS) throw base::Failure("Out of memory", "allocating the name search space");
}

std::unique_ptr<NameMatcher> VectorscanMatcher::clone() const {
  return std::unique_ptr<NameMatcher>(new VectorscanMatcher(set_, this));
}

namespace {

// The padding of a set: the sizes it applies to and the size it fills up to.
constexpr std::size_t pad_from = 97;
constexpr std::size_t pad_below = 224;
constexpr std::size_t padded_size = 300;

// Padding literal i of a set: four control bytes with a NUL second (the
// library takes a literal that begins with a NUL for an empty one), all of them
// different.
std::string padding_literal(std::size_t i) {
  return {'\x01', '\0', static_cast<char>(1 + i % 31), static_cast<char>(1 + i / 31 % 31)};
}

}  // namespace

std::shared_ptr<const VectorscanMatcher::Set> VectorscanMatcher::compile(const std::vector<std::string>& names,
                                                                         Padding padding, const base::Fold* fold) {
  auto set = std::make_shared<VectorscanMatcher::Set>(names, fold);
  const PatternSet& patterns = set->patterns;
  const std::size_t count = patterns.size();
  set->lengths.resize(count);
  std::vector<std::uint32_t> listed;
  listed.reserve(count);
  for (std::size_t p = 0; p < count; ++p) {
    set->lengths[p] = static_cast<unsigned>(patterns.text(p).size());
    (patterns.text(p).front() == '\0' ? set->unlisted : listed).push_back(static_cast<std::uint32_t>(p));
  }
  if (listed.empty()) return set;
  const bool pad = padding == Padding::always ||
                   (padding == Padding::by_size && listed.size() >= pad_from && listed.size() < pad_below);
  const std::size_t total = pad ? std::max(listed.size(), padded_size) : listed.size();
  std::vector<std::string> fillers;
  for (std::size_t i = listed.size(); i < total; ++i) fillers.push_back(padding_literal(i - listed.size()));
  std::vector<const char*> texts(total);
  std::vector<std::size_t> lengths(total);
  // A folded text holds capitals alone, as the folded names do.
  std::vector<unsigned> flags(total, fold != nullptr ? 0u : unsigned{HS_FLAG_CASELESS});
  std::vector<unsigned> ids(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::string& text = i < listed.size() ? patterns.text(listed[i]) : fillers[i - listed.size()];
    texts[i] = text.data();
    lengths[i] = text.size();
    // A padding literal's id lies past the patterns.
    ids[i] = static_cast<unsigned>(i < listed.size() ? listed[i] : count + i);
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(), static_cast<unsigned>(total),
                           HS_MODE_BLOCK, nullptr, &set->database, &error) != HS_SUCCESS) {
    const std::string message = error != nullptr && error->message != nullptr ? error->message : "compile failed";
    hs_free_compile_error(error);
    throw base::Failure("Out of memory", "compiling the name list: " + message);
  }
  return set;
}

VectorscanMatcher::~VectorscanMatcher() = default;

std::size_t VectorscanMatcher::memory_size() const {
  std::size_t total = 0;
  std::size_t size = 0;
  if (engine_->database != nullptr && hs_database_size(engine_->database, &size) == HS_SUCCESS) total += size;
  if (engine_->scratch != nullptr && hs_scratch_size(engine_->scratch, &size) == HS_SUCCESS) total += size;
  return total;
}

// The library (5.4.9, as tried on a processor with AVX-512) misses some
// occurrences that end in the last bytes of what it scans once that is
// longer than a vector of 64 bytes, for small sets whose literals share a
// byte (two names that begin with 144, two that end in K): a name on the
// last line of a long message was not found, and where the text lay in
// memory changed the outcome. One that ends exactly at the end of a short
// text can be missed too. So the library always scans a copy of the text
// with 64 NUL bytes behind it, a whole vector: no line holds a NUL, and an
// occurrence that runs into them is dropped, as one outside the text.
std::string_view VectorscanMatcher::guarded(std::string_view text) {
  if (set_->fold != nullptr) {
    set_->fold->fold_into(text, padded_);
  } else {
    padded_.assign(text);
  }
  padded_.append(guard_bytes, '\0');
  return padded_;
}

template <class Found>
void VectorscanMatcher::find_unlisted(std::string_view scanned, Found&& found) const {
  const auto* text = reinterpret_cast<const unsigned char*>(scanned.data());
  const bool folded = set_->fold != nullptr;
  for (const std::uint32_t p : set_->unlisted) {
    const std::string& name = patterns_.text(p);
    for (std::size_t at = 0; at + name.size() <= scanned.size(); ++at) {
      std::size_t i = 0;
      // Without a fold the text is as read, and a..z match their capitals.
      while (i < name.size() && (folded ? text[at + i] : base::capital_of[text[at + i]]) ==
                                    static_cast<unsigned char>(name[i])) {
        ++i;
      }
      if (i == name.size()) found(p, at + name.size());
    }
  }
}

void VectorscanMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  sink_.begin(as_read, case_check, first_only, hits);
  if (as_read.empty() || (engine_->database == nullptr && set_->unlisted.empty())) return;
  const std::string_view scanned = guarded(as_read);
  if (engine_->database != nullptr) {
    const hs_error_t result = hs_scan(engine_->database, scanned.data(), static_cast<unsigned>(scanned.size()), 0,
                                      engine_->scratch, &Engine::on_match, engine_.get());
    if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED) {
      throw base::Failure("Illegal function call", "searching for the names");
    }
  }
  find_unlisted(scanned.substr(0, as_read.size()), [this](std::uint32_t p, std::size_t end) {
    Engine::on_match(p, 0, end, 0, engine_.get());
  });
  sink_.finish();
}

namespace {

struct FirstLineScan {
  const PatternSet* patterns;
  const base::Fold* fold;
  const std::vector<unsigned>* lengths;
  std::string_view joined;
  std::span<const std::uint32_t> starts;
  bool case_check;
  FirstHit first;

  static int on_match(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/,
                      void* context) {
    auto& scan = *static_cast<FirstLineScan*>(context);
    if (id >= scan.lengths->size()) return 0;  // a padding literal
    const std::span<const std::uint32_t> starts = scan.starts;
    const auto end = static_cast<std::size_t>(to);
    const std::size_t length = (*scan.lengths)[id];
    const std::size_t start = end - length;
    // The line that holds the first byte; line i's text ends at its blank,
    // one byte before starts[i + 1].
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, static_cast<std::uint32_t>(start));
    const auto line = static_cast<std::size_t>(after - starts.begin()) - 1;
    if (end > starts[line + 1] - 1) return 0;  // not within one line
    const std::uint32_t name = *scan.patterns->names_begin(id);
    const auto position = static_cast<std::uint32_t>(start - starts[line]);
    if (!scan.first.beaten_by(line, name, position)) return 0;
    if (!accepted_occurrence(scan.fold, scan.joined, start, length, scan.case_check)) return 0;
    scan.first.take(line, Hit{name, position});
    return 0;
  }
};

}  // namespace

bool VectorscanMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts,
                                   bool case_check, LineHit& result) {
  if (joined.empty() || starts.size() < 2 || (engine_->database == nullptr && set_->unlisted.empty())) return false;
  FirstLineScan scan{&patterns_, set_->fold, engine_->lengths, joined, starts, case_check, {}};
  const std::string_view scanned = guarded(joined);
  if (engine_->database != nullptr) {
    const hs_error_t status = hs_scan(engine_->database, scanned.data(), static_cast<unsigned>(scanned.size()), 0,
                                      engine_->scratch, &FirstLineScan::on_match, &scan);
    if (status != HS_SUCCESS && status != HS_SCAN_TERMINATED) {
      throw base::Failure("Illegal function call", "searching for the names");
    }
  }
  find_unlisted(scanned.substr(0, joined.size()),
                [&scan](std::uint32_t p, std::size_t end) { FirstLineScan::on_match(p, 0, end, 0, &scan); });
  if (scan.first.found) result = scan.first.best;
  return scan.first.found;
}

}  // namespace scan
