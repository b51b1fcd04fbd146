/*
 * Finds many names in one pass over the text, either with the Hyperscan API's literal matcher or
 * with an Aho-Corasick automaton built here. Equal names are first merged into one pattern, and
 * the engines report pattern numbers and positions. For a search, the sink is opened with begin,
 * fed each occurrence through candidate and closed with finish, which puts the hits in list order;
 * first_line goes round the sink and keeps a single best hit. A search changes the matcher's own
 * sink and scratch space, so one matcher serves one search at a time.
 */
#include "scan/multi_literal.hpp"

#include <hs.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>

#include "base/bytes.hpp"
#include "base/failure.hpp"

namespace scan {

// ---- PatternSet

PatternSet::PatternSet(const std::vector<std::string>& names) : name_count_(names.size()) {
  // The keys are views into `names`, which outlives this map.
  std::unordered_map<std::string_view, std::uint32_t> index;
  std::vector<std::vector<std::uint32_t>> groups;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.empty()) continue;
    // Such a name cannot occur in upper-cased text, but a caseless engine would find it. Leaving
    // it out keeps the hits equal to those of a search over upper-cased text.
    if (std::any_of(name.begin(), name.end(), [](char c) { return base::is_small(static_cast<unsigned char>(c)); })) {
      continue;
    }
    auto [it, fresh] = index.try_emplace(name, static_cast<std::uint32_t>(groups.size()));
    if (fresh) {
      texts_.push_back(name);
      groups.emplace_back();
    }
    groups[it->second].push_back(static_cast<std::uint32_t>(k));
  }
  // Group p lies in members_ from first_[p] up to first_[p + 1], hence the one extra entry at the
  // end. The names A, B, A give members_ 0, 2, 1 and first_ 0, 2, 3.
  first_.reserve(groups.size() + 1);
  for (const auto& group : groups) {
    first_.push_back(static_cast<std::uint32_t>(members_.size()));
    members_.insert(members_.end(), group.begin(), group.end());
  }
  first_.push_back(static_cast<std::uint32_t>(members_.size()));
}

// ---- CandidateSink

CandidateSink::CandidateSink(const PatternSet& patterns)
    : patterns_(patterns), stamp_(patterns.name_count(), 0), slot_(patterns.name_count(), 0) {}

void CandidateSink::begin(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  // A name counts as found when its stamp equals the epoch, so a new epoch forgets the last search
  // without clearing the array. After a wrap to 0 old stamps could match again, so they are zeroed
  // and 0 stays the mark for never found.
  if (++epoch_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    epoch_ = 1;
  }
  text_ = as_read;
  case_check_ = case_check;
  first_only_ = first_only;
  // The sink writes through this pointer until finish, so the caller's vector must stay alive and
  // untouched until then.
  hits_ = &hits;
  hits.clear();
}

// The engines need not deliver occurrences in text order, so a name keeps
// its lowest accepted position rather than its first reported one.
void CandidateSink::candidate(std::uint32_t p, std::size_t start, std::size_t length) {
  const std::uint32_t* begin = patterns_.names_begin(p);
  const std::uint32_t* end = patterns_.names_end(p);
  const bool known = stamp_[*begin] == epoch_;  // the names of a pattern are found together
  // A later position cannot improve the hit, so the word and case tests are spared.
  if (known && (*hits_)[slot_[*begin]].position <= start) return;
  if (start + length > text_.size()) return;  // runs into the blank a bare text is padded with
  if (!accepted_occurrence(text_, start, length, case_check_)) return;
  for (const std::uint32_t* k = begin; k != end; ++k) {
    // The slot still points at the right hit because hits are only appended until finish reorders
    // them.
    if (known) {
      (*hits_)[slot_[*k]].position = static_cast<std::uint32_t>(start);
      continue;
    }
    stamp_[*k] = epoch_;
    slot_[*k] = static_cast<std::uint32_t>(hits_->size());
    hits_->push_back(Hit{*k, static_cast<std::uint32_t>(start)});
  }
}

void CandidateSink::finish() {
  std::vector<Hit>& hits = *hits_;
  if (hits.size() < 2) return;
  if (first_only_) {
    // FIRST asks for the name that is first in the list, not in the text, so it is known only
    // after the whole scan.
    const auto lowest =
        std::min_element(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.name < b.name; });
    const Hit keep = *lowest;
    hits.assign(1, keep);
    return;
  }
  // No two hits share a name, so the unstable sort still gives one definite order.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.name < b.name; });
}

// ---- VectorscanMatcher

struct VectorscanMatcher::Engine {
  hs_database_t* database = nullptr;
  hs_scratch_t* scratch = nullptr;
  std::vector<unsigned> lengths;
  CandidateSink* sink = nullptr;

  // Also runs when the matcher's constructor throws after the compile, as engine_ is a finished
  // member by then; hence the null tests.
  ~Engine() {
    if (scratch != nullptr) hs_free_scratch(scratch);
    if (database != nullptr) hs_free_database(database);
  }

  // The library is not asked for match starts, so the start comes from the end, one past the last
  // byte: end 9 and length 4 give 5. Returning 0 lets the scan go on.
  static int on_match(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/,
                      void* context) {
    auto* engine = static_cast<Engine*>(context);
    const unsigned length = engine->lengths[id];
    engine->sink->candidate(id, static_cast<std::size_t>(to) - length, length);
    return 0;
  }
};

VectorscanMatcher::VectorscanMatcher(const std::vector<std::string>& names)
    : patterns_(names), sink_(patterns_), engine_(std::make_unique<Engine>()) {
  // The engine holds the address of a member, so the matcher must stay where it was built.
  engine_->sink = &sink_;
  const std::size_t count = patterns_.size();
  // The database stays null, which search and first_line take to mean that nothing can be found.
  if (count == 0) return;
  std::vector<const char*> texts(count);
  std::vector<std::size_t> lengths(count);
  std::vector<unsigned> flags(count, HS_FLAG_CASELESS);
  std::vector<unsigned> ids(count);
  engine_->lengths.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    texts[p] = patterns_.text(p).data();
    lengths[p] = patterns_.text(p).size();
    // The id is the pattern's number, so the callbacks can index the lengths and the pattern set
    // with it.
    ids[p] = static_cast<unsigned>(p);
    engine_->lengths[p] = static_cast<unsigned>(lengths[p]);
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(), static_cast<unsigned>(count),
                           HS_MODE_BLOCK, nullptr, &engine_->database, &error) != HS_SUCCESS) {
    // Copy the text before the error that owns it is freed.
    const std::string message = error != nullptr && error->message != nullptr ? error->message : "compile failed";
    hs_free_compile_error(error);
    throw base::Failure("Out of memory", "compiling the name list: " + message);
  }
  if (hs_alloc_scratch(engine_->database, &engine_->scratch) != HS_SUCCESS) {
    throw base::Failure("Out of memory", "allocating the name search space");
  }
}

VectorscanMatcher::~VectorscanMatcher() = default;

std::size_t VectorscanMatcher::memory_size() const {
  std::size_t total = 0;
  std::size_t size = 0;
  if (engine_->database != nullptr && hs_database_size(engine_->database, &size) == HS_SUCCESS) total += size;
  if (engine_->scratch != nullptr && hs_scratch_size(engine_->scratch, &size) == HS_SUCCESS) total += size;
  return total;
}

void VectorscanMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  // This comes before the early return so that `hits` is emptied even when nothing is scanned.
  sink_.begin(as_read, case_check, first_only, hits);
  if (engine_->database == nullptr || as_read.empty()) return;
  // The library (5.4.9) can miss a caseless literal that ends exactly at the
  // end of a short text, so a text that does not end in a blank is scanned
  // with one appended; a candidate that runs into it is dropped, and the
  // others are tested against the text as given.
  std::string_view scanned = as_read;
  if (as_read.back() != ' ') {
    padded_.assign(as_read);
    padded_ += ' ';
    scanned = padded_;
  }
  const hs_error_t result = hs_scan(engine_->database, scanned.data(), static_cast<unsigned>(scanned.size()), 0,
                                    engine_->scratch, &Engine::on_match, engine_.get());
  if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED) {
    throw base::Failure("Illegal function call", "searching for the names");
  }
  sink_.finish();
}

namespace {

// Carries one query through the library's callback together with the best hit so far, which a
// better one replaces, so the order of the reports does not matter.
struct FirstLineScan {
  const PatternSet* patterns;
  const std::vector<unsigned>* lengths;
  std::string_view joined;
  std::span<const std::uint32_t> starts;
  bool case_check;
  bool found = false;
  FirstLineSearch::Result best;

  static int on_match(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/,
                      void* context) {
    auto& scan = *static_cast<FirstLineScan*>(context);
    const std::span<const std::uint32_t> starts = scan.starts;
    const auto end = static_cast<std::size_t>(to);
    const std::size_t length = (*scan.lengths)[id];
    const std::size_t start = end - length;
    // The line that holds the first byte; line i's text ends at its blank,
    // one byte before starts[i + 1].
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, static_cast<std::uint32_t>(start));
    const auto line = static_cast<std::size_t>(after - starts.begin()) - 1;
    if (end > starts[line + 1] - 1) return 0;  // not within one line
    // Groups are filled in list order, so this is the lowest index among equal names and the
    // others could not beat it.
    const std::uint32_t name = *scan.patterns->names_begin(id);
    const auto position = static_cast<std::uint32_t>(start - starts[line]);
    if (scan.found) {
      const FirstLineSearch::Result& b = scan.best;
      if (line != b.line ? line > b.line : name != b.hit.name ? name > b.hit.name : position >= b.hit.position) {
        return 0;
      }
    }
    if (!accepted_occurrence(scan.joined, start, length, scan.case_check)) return 0;
    scan.found = true;
    scan.best.line = line;
    scan.best.hit = Hit{name, position};
    return 0;
  }
};

}  // namespace

// Scans all lines at once. The text must end in the last line's blank, since none is appended here
// as in search. `result` is written only when a hit is found.
bool VectorscanMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts,
                                   bool case_check, Result& result) {
  if (engine_->database == nullptr || joined.empty() || starts.size() < 2) return false;
  FirstLineScan scan{&patterns_, &engine_->lengths, joined, starts, case_check, false, {}};
  const hs_error_t status = hs_scan(engine_->database, joined.data(), static_cast<unsigned>(joined.size()), 0,
                                    engine_->scratch, &FirstLineScan::on_match, &scan);
  if (status != HS_SUCCESS && status != HS_SCAN_TERMINATED) {
    throw base::Failure("Illegal function call", "searching for the names");
  }
  if (scan.found) result = scan.best;
  return scan.found;
}

// ---- AutomatonMatcher

namespace {
// Set in an entry of next_ when a name ends at the state reached, by itself or as a shorter
// suffix; the other 31 bits are the offset of that state's row.
constexpr std::uint32_t output_bit = 0x80000000u;
constexpr std::uint32_t missing = std::numeric_limits<std::uint32_t>::max();
}  // namespace

AutomatonMatcher::AutomatonMatcher(const std::vector<std::string>& names) : patterns_(names), sink_(patterns_) {
  // Byte classes: every byte that occurs in a name gets one, a..z share the
  // class of A..Z, and every other byte falls into class 0.
  std::uint32_t classes = 1;
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    for (unsigned char b : patterns_.text(p)) {
      // With small letters kept out of the patterns, at most 230 bytes get a class, so the number
      // fits in eight bits.
      if (klass_[b] == 0) klass_[b] = static_cast<std::uint8_t>(classes++);
    }
  }
  // A letter that is in no name copies class 0 here.
  for (int b = 'a'; b <= 'z'; ++b) klass_[b] = klass_[b - 32];
  stride_ = classes;
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    const auto first = static_cast<unsigned char>(patterns_.text(p)[0]);
    // Marks the bytes that lead out of the root, in both cases of a letter; search skips all
    // others there.
    starts_[first] = true;
    if (base::is_capital(first)) starts_[first + 32] = true;
  }

  // The trie, in offsets of state * stride.
  std::vector<std::uint32_t> go(stride_, missing);
  // State 0 is the root. An output of -1 means that no pattern ends at the state.
  output_.assign(1, -1);
  depth_.assign(1, 0);
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    std::uint32_t state = 0;
    for (unsigned char b : patterns_.text(p)) {
      std::uint32_t& slot = go[state * stride_ + klass_[b]];
      if (slot == missing) {
        slot = static_cast<std::uint32_t>(output_.size());
        output_.push_back(-1);
        depth_.push_back(depth_[state] + 1);
        go.resize(go.size() + stride_, missing);
      }
      // The edge is read again because the resize may have moved the array and left `slot`
      // dangling.
      state = go[state * stride_ + klass_[b]];
    }
    output_[state] = static_cast<std::int32_t>(p);
  }
  const std::size_t states = output_.size();
  // Row offsets must stay below the top bit, which next_ uses as a flag.
  if (states * stride_ >= output_bit) throw base::Failure("Out of memory", "building the name automaton");

  // Failure links by breadth, completing the transitions into a DFA.
  std::vector<std::uint32_t> fail(states, 0);
  link_.assign(states, 0);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t c = 0; c < stride_; ++c) {
    std::uint32_t& slot = go[c];
    if (slot == missing) {
      // At the root an unmatched byte stays at the root, which completes its row before any other
      // state reads it.
      slot = 0;
    } else {
      fail[slot] = 0;
      queue.push_back(slot);
    }
  }
  while (!queue.empty()) {
    const std::uint32_t s = queue.front();
    queue.pop_front();
    for (std::uint32_t c = 0; c < stride_; ++c) {
      std::uint32_t& slot = go[s * stride_ + c];
      // A failure state is shallower than s, so breadth order has already completed its row.
      const std::uint32_t via_fail = go[fail[s] * stride_ + c];
      if (slot == missing) {
        slot = via_fail;
        continue;
      }
      fail[slot] = via_fail;
      // The link leads to the longest proper suffix that is a pattern, or is 0 for none. With SHE
      // and HE, the end of SHE links to the end of HE.
      link_[slot] = output_[via_fail] >= 0 ? via_fail : link_[via_fail];
      queue.push_back(slot);
    }
  }
  next_.resize(go.size());
  for (std::size_t i = 0; i < go.size(); ++i) {
    const std::uint32_t t = go[i];
    // Entries hold the row offset, so a step of the search needs no multiplication: with a stride
    // of 4, state 3 becomes 12.
    std::uint32_t entry = t * stride_;
    if (output_[t] >= 0 || link_[t] != 0) entry |= output_bit;
    next_[i] = entry;
  }
}

std::size_t AutomatonMatcher::memory_size() const {
  return next_.size() * sizeof(std::uint32_t) + output_.size() * sizeof(std::int32_t) +
         link_.size() * sizeof(std::uint32_t) + depth_.size() * sizeof(std::uint32_t);
}

void AutomatonMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  sink_.begin(as_read, case_check, first_only, hits);
  if (patterns_.size() == 0) return;
  const auto* text = reinterpret_cast<const unsigned char*>(as_read.data());
  const std::size_t size = as_read.size();
  const std::uint32_t* next = next_.data();
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // At the root, run past the bytes that would only lead back to it.
    if (offset == 0) {
      while (i < size && !starts_[text[i]]) ++i;
      if (i == size) break;
    }
    const std::uint32_t entry = next[offset + klass_[text[i]]];
    offset = entry & ~output_bit;
    if ((entry & output_bit) == 0) continue;
    std::uint32_t state = offset / stride_;
    // The flag may come from a suffix alone, so start at the nearest state that ends a pattern.
    if (output_[state] < 0) state = link_[state];
    while (state != 0) {
      // At such a state the depth is the pattern's length. In USHER the E at i = 3 reports SHE at
      // 4 - 3 = 1, then HE at 4 - 2 = 2.
      sink_.candidate(static_cast<std::uint32_t>(output_[state]), i + 1 - depth_[state], depth_[state]);
      state = link_[state];
    }
  }
  sink_.finish();
}

// ---- the choice

std::unique_ptr<NameMatcher> make_fast_matcher(const std::vector<std::string>& upper_names) {
  return std::make_unique<VectorscanMatcher>(upper_names);
}

}  // namespace scan
