#include "scan/match/word_set.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/bytes.hpp"
#include "base/large_table.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scan {

namespace {

// The fast forms of the letter test and of the fold that the runs of letters
// are found and hashed with, held to base's: with bit 5 set, a letter lies in
// a..z (the vector loop of classify), and a letter with bit 5 cleared is its
// fold (the hash and the table's compare).
constexpr bool fast_forms_agree() {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const auto moved = static_cast<signed char>(static_cast<unsigned char>((c | 0x20) + (0x80 - 'a')));
    if ((moved < -128 + 26) != base::is_letter(c)) return false;
    if (base::is_letter(c) && static_cast<unsigned char>(c & 0xDF) != base::capital_of[c]) return false;
  }
  return true;
}
static_assert(fast_forms_agree(), "the letter test or the fold changed: change classify, run_hash and find with it");

// Up to eight bytes of a run of letters from `p`, folded to capitals (a
// letter's bit 5 cleared), the rest zero.
inline std::uint64_t folded_chunk(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v & (0xDFDFDFDFDFDFDFDFull >> (8 * (8 - n)));
}

// The hash of a run of letters, the same for every spelling in small and
// capital letters; its high bits are the ones to use. With `room`, eight
// bytes can be read from any chunk's start.
inline std::uint64_t run_hash(const unsigned char* p, std::size_t n, bool room) {
  std::uint64_t h = 0;
  for (; n > 8; p += 8, n -= 8) h = std::rotl((h ^ folded_chunk(p, 8)) * 0xFF51AFD7ED558CCDull, 29);
  std::uint64_t last;
  if (room) {
    std::memcpy(&last, p, 8);
    last &= 0xDFDFDFDFDFDFDFDFull >> (8 * (8 - n));
  } else {
    last = folded_chunk(p, n);
  }
  // A chunk's bytes are letters, none zero, so its length is in it.
  return (h ^ last) * 0x9E3779B97F4A7C15ull;
}

// The length of the first run of letters of a name.
std::size_t first_run(std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && base::is_letter(static_cast<unsigned char>(name[n]))) ++n;
  return n;
}

}  // namespace

// The names by their first run of letters: built once, then only read.
struct WordSetMatcher::Table {
  struct Slot {
    std::uint32_t tag = 0;     // the hash's high bits
    std::uint32_t length = 0;  // of the run
    std::uint32_t first = 0;   // into candidates
    std::uint32_t count = 0;   // 0: the slot is free
  };

  Table(const std::vector<std::string>& names, const base::Fold* folding);

  // 1 when some name's first run may have this hash, else 0.
  std::uint64_t may_hold(std::uint64_t hash) const {
    return filter[(hash >> filter_shift) >> 6] >> ((hash >> filter_shift) & 63) & 1;
  }

  const Slot* find(const unsigned char* run, std::size_t length, std::uint64_t hash) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = (hash >> slot_shift) & slot_mask;; at = (at + 1) & slot_mask) {
      const Slot& slot = slots[at];
      if (slot.count == 0) return nullptr;
      if (slot.tag != tag || slot.length != length) continue;
      const std::string& key = patterns.text(candidates[slot.first]);
      std::size_t i = 0;
      while (i < length && (run[i] & 0xDF) == static_cast<unsigned char>(key[i])) ++i;
      if (i == length) return &slot;
    }
  }

  PatternSet patterns;
  const base::Fold* fold;
  std::vector<Slot, base::TableAllocator<Slot>> slots;
  std::size_t slot_mask = 0;
  static constexpr int slot_shift = 20;  // the slot comes from bits 20 up
  std::vector<std::uint32_t> candidates;  // patterns grouped by first run, in pattern order
  std::vector<std::uint64_t> filter;      // one bit for each hash's top bits
  int filter_shift = 64;
  // The names that begin with no letter, and their places in the list.
  std::vector<std::string> other_names;
  std::vector<std::uint32_t> other_index;
};

WordSetMatcher::Table::Table(const std::vector<std::string>& names, const base::Fold* folding)
    : patterns(names, folding), fold(folding) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!names[k].empty() && !base::is_letter(static_cast<unsigned char>(names[k][0]))) {
      other_names.push_back(names[k]);
      other_index.push_back(static_cast<std::uint32_t>(k));
    }
  }
  std::size_t keys = 0;
  for (std::size_t p = 0; p < patterns.size(); ++p) keys += first_run(patterns.text(p)) > 0 ? 1 : 0;
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, keys * 2));
  slots.resize(capacity);
  slot_mask = capacity - 1;
  // Sixteen bits a key, between 4 KB and 1 MB.
  const std::size_t filter_bits = std::clamp<std::size_t>(std::bit_ceil(keys * 16), std::size_t{1} << 15,
                                                          std::size_t{1} << 23);
  filter.assign(filter_bits / 64, 0);
  filter_shift = 64 - std::countr_zero(filter_bits);

  // Count the patterns of each run, then place them. The runs are hashed
  // a few patterns ahead, and their slots fetched into the cache meanwhile
  // (a long list's table is far larger than it).
  constexpr std::size_t ahead = 16;
  std::array<std::uint64_t, ahead> hashes{};
  std::array<std::size_t, ahead> lengths{};
  auto hash_ahead = [&](std::size_t p) {
    if (p >= patterns.size()) return;
    const std::string& text = patterns.text(p);
    const std::size_t length = first_run(text);
    lengths[p % ahead] = length;
    if (length == 0) return;
    const std::uint64_t hash = run_hash(reinterpret_cast<const unsigned char*>(text.data()), length, false);
    hashes[p % ahead] = hash;
    __builtin_prefetch(&slots[(hash >> slot_shift) & slot_mask]);
  };
  for (std::size_t p = 0; p < std::min(ahead, patterns.size()); ++p) hash_ahead(p);
  std::vector<std::uint32_t> slot_of(patterns.size(), 0);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    const std::string& text = patterns.text(p);
    const std::size_t length = lengths[p % ahead];
    const std::uint64_t hash = hashes[p % ahead];
    hash_ahead(p + ahead);
    if (length == 0) continue;
    filter[(hash >> filter_shift) >> 6] |= std::uint64_t{1} << ((hash >> filter_shift) & 63);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t at = (hash >> slot_shift) & slot_mask;
    for (;; at = (at + 1) & slot_mask) {
      Slot& slot = slots[at];
      if (slot.count == 0) {
        slot = Slot{tag, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(p), 0};
        break;
      }
      if (slot.tag == tag && slot.length == length &&
          patterns.text(slot.first).compare(0, length, text, 0, length) == 0) {
        break;
      }
    }
    ++slots[at].count;
    slot_of[p] = static_cast<std::uint32_t>(at) + 1;
  }
  // While counting, a slot's `first` is its first pattern; now it becomes
  // its place in candidates.
  std::uint32_t next = 0;
  for (Slot& slot : slots) {
    if (slot.count == 0) continue;
    slot.first = next;
    next += slot.count;
    slot.count = 0;
  }
  candidates.resize(next);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    if (p + ahead < patterns.size() && slot_of[p + ahead] != 0) __builtin_prefetch(&slots[slot_of[p + ahead] - 1]);
    if (slot_of[p] == 0) continue;
    Slot& slot = slots[slot_of[p] - 1];
    candidates[slot.first + slot.count++] = static_cast<std::uint32_t>(p);
  }
}

WordSetMatcher::WordSetMatcher(const std::vector<std::string>& names, const base::Fold* fold)
    : WordSetMatcher(std::make_shared<const Table>(names, fold), nullptr) {}

WordSetMatcher::WordSetMatcher(std::shared_ptr<const Table> table, const WordSetMatcher* prototype)
    : table_(std::move(table)) {
  if (prototype != nullptr) {
    // The clone of a VectorscanMatcher is one.
    if (prototype->others_) others_.reset(static_cast<VectorscanMatcher*>(prototype->others_->clone().release()));
  } else if (!table_->other_names.empty()) {
    others_ = std::make_unique<VectorscanMatcher>(table_->other_names, Padding::by_size, table_->fold);
  }
}

WordSetMatcher::~WordSetMatcher() = default;

std::unique_ptr<NameMatcher> WordSetMatcher::clone() const {
  return std::unique_ptr<NameMatcher>(new WordSetMatcher(table_, this));
}

std::size_t WordSetMatcher::memory_size() const {
  const Table& t = *table_;
  std::size_t total = t.slots.size() * sizeof(Table::Slot) + t.candidates.size() * 4 + t.filter.size() * 8;
  for (std::size_t p = 0; p < t.patterns.size(); ++p) total += sizeof(std::string) + t.patterns.text(p).capacity();
  total += stamp_.size() * 4 + letters_.size() * 8;
  if (others_) total += others_->memory_size();
  return total;
}

void WordSetMatcher::classify(std::string_view text, bool capitals) {
  const std::size_t words = (text.size() + 63) / 64;
  if (letters_.size() < words) letters_.resize(words);
  if (capitals && capitals_.size() < words) capitals_.resize(words);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // A byte is a letter when, with bit 5 set, it lies in a..z.
  const __m128i small = _mm_set1_epi8(0x20);
  // a..z move to the lowest 26 signed bytes, -128 .. -103.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  // A..Z move there by this one.
  const __m128i capital_shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
  for (; i + 64 <= n; i += 64) {
    std::uint64_t word = 0;
    std::uint64_t capital = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * part));
      const __m128i moved = _mm_add_epi8(_mm_or_si128(bytes, small), shift);
      const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, bound)));
      word |= std::uint64_t{mask} << (16 * part);
      if (capitals) {
        const __m128i up = _mm_add_epi8(bytes, capital_shift);
        const auto caps = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(up, bound)));
        capital |= std::uint64_t{caps} << (16 * part);
      }
    }
    letters_[i / 64] = word;
    if (capitals) capitals_[i / 64] = capital;
  }
#endif
  for (; i < n; i += 64) {
    std::uint64_t word = 0;
    std::uint64_t capital = 0;
    for (std::size_t b = 0; b < 64 && i + b < n; ++b) {
      word |= std::uint64_t{base::is_letter(p[i + b])} << b;
      capital |= std::uint64_t{p[i + b] >= 'A' && p[i + b] <= 'Z'} << b;
    }
    letters_[i / 64] = word;
    if (capitals) capitals_[i / 64] = capital;
  }
}

std::size_t WordSetMatcher::candidate_runs(std::string_view text, std::size_t size, bool capitals_only) {
  classify(text.substr(0, size), capitals_only);
  // The runs' starts and ends from the bits where a letter follows a
  // separator and the other way round; the bits past `size` are clear.
  const std::size_t most = size / 2 + 1;
  if (run_start_.size() < most) {
    run_start_.resize(most);
    run_end_.resize(most);
    run_hash_.resize(most);
  }
  std::size_t starts = 0;
  std::size_t ends = 0;
  std::uint64_t carry = 0;
  const std::size_t words = (size + 63) / 64;
  if (capitals_only) {
    // Only the runs that begin with a capital; each one's end is the first
    // byte after its start that is no letter (or the text's end).
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t bits = letters_[w];
      const std::uint64_t before = (bits << 1) | carry;
      carry = bits >> 63;
      for (std::uint64_t b = bits & ~before & capitals_[w]; b != 0; b &= b - 1) {
        const std::size_t start = w * 64 + static_cast<std::size_t>(std::countr_zero(b));
        run_start_[starts++] = static_cast<std::uint32_t>(start);
        std::size_t at = w;
        std::uint64_t rest = ~bits >> (start & 63);
        std::size_t end = start;
        while (rest == 0) {
          end = ++at * 64;
          if (at == words) break;
          rest = ~letters_[at];
        }
        if (rest != 0) end += static_cast<std::size_t>(std::countr_zero(rest));
        run_end_[ends++] = static_cast<std::uint32_t>(std::min(end, size));
      }
    }
    carry = 0;
  } else {
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t bits = letters_[w];
    const std::uint64_t before = (bits << 1) | carry;
    carry = bits >> 63;
    for (std::uint64_t b = bits & ~before; b != 0; b &= b - 1) {
      run_start_[starts++] = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(b)));
    }
    for (std::uint64_t b = ~bits & before; b != 0; b &= b - 1) {
      run_end_[ends++] = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(b)));
    }
  }
  }
  if (carry != 0) run_end_[ends++] = static_cast<std::uint32_t>(size);
  // Keep the runs whose hash the filter lets pass, in text order.
  const Table& t = *table_;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t kept = 0;
  for (std::size_t r = 0; r < starts; ++r) {
    const std::size_t start = run_start_[r];
    const std::size_t length = run_end_[r] - start;
    const bool room = start + ((length - 1) & ~std::size_t{7}) + 8 <= text.size();
    const std::uint64_t hash = run_hash(p + start, length, room);
    run_start_[kept] = static_cast<std::uint32_t>(start);
    run_end_[kept] = run_end_[r];
    run_hash_[kept] = hash;
    kept += t.may_hold(hash);
  }
  return kept;
}

template <class Found>
void WordSetMatcher::look_up(std::string_view text, std::size_t r, std::size_t limit, Found&& found) const {
  const Table& t = *table_;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t start = run_start_[r];
  const std::size_t length = run_end_[r] - start;
  const Table::Slot* slot = t.find(p + start, length, run_hash_[r]);
  if (slot == nullptr) return;
  for (std::uint32_t c = slot->first; c != slot->first + slot->count; ++c) {
    const std::uint32_t pattern = t.candidates[c];
    const std::string& name = t.patterns.text(pattern);
    if (start + name.size() > limit) continue;
    std::size_t i = length;
    while (i < name.size() && base::capital_of[p[start + i]] == static_cast<unsigned char>(name[i])) ++i;
    if (i == name.size()) found(pattern, start);
  }
}

void WordSetMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  hits.clear();
  if (as_read.empty()) return;
  // The stamps are made at the first search: a search thread that never
  // gets a message (a small file) makes none of a long list's.
  if (stamp_.size() != table_->patterns.size()) stamp_.assign(table_->patterns.size(), 0);
  if (++epoch_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    epoch_ = 1;
  }
  const PatternSet& patterns = table_->patterns;
  const base::Fold* fold = table_->fold;
  std::string_view text = as_read;
  if (fold != nullptr) {
    fold->fold_into(as_read, folded_);
    text = folded_;
  }
  // Runs come in text order, so a name's first accepted occurrence is the
  // first one that passes.
  // With the case check on and no fold, an accepted occurrence begins with
  // a capital (a name's first byte is one, and a small letter there is
  // refused), so only the runs that begin with one are looked up.
  const std::size_t runs = candidate_runs(text, text.size(), case_check && fold == nullptr);
  for (std::size_t r = 0; r < runs; ++r) {
    look_up(text, r, text.size(), [&](std::uint32_t pattern, std::size_t at) {
      if (stamp_[pattern] == epoch_) return;
      if (!accepted_occurrence(fold, as_read, at, patterns.text(pattern).size(), case_check)) return;
      stamp_[pattern] = epoch_;
      for (const std::uint32_t* k = patterns.names_begin(pattern); k != patterns.names_end(pattern); ++k) {
        hits.push_back(Hit{*k, static_cast<std::uint32_t>(at)});
      }
    });
  }
  if (others_) {
    others_->search(as_read, case_check, first_only, other_hits_);
    for (Hit& hit : other_hits_) hit.name = table_->other_index[hit.name];
    hits.insert(hits.end(), other_hits_.begin(), other_hits_.end());
  }
  in_list_order(hits, first_only);
}

bool WordSetMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                LineHit& result) {
  if (joined.empty() || starts.size() < 2) return false;
  FirstHit first;
  LineHit other;
  if (others_ && others_->first_line(joined, starts, case_check, other)) {
    other.hit.name = table_->other_index[other.hit.name];
    first.take(other.line, other.hit);
  }
  // Only lines up to the one the library's names were found on can hold a
  // better hit.
  const std::size_t size = first.found ? starts[first.best.line + 1] : joined.size();
  const PatternSet& patterns = table_->patterns;
  const base::Fold* fold = table_->fold;
  std::string_view text = joined;
  if (fold != nullptr) {
    fold->fold_into(joined.substr(0, size), folded_);
    text = folded_;
  }
  const std::size_t runs = candidate_runs(text, size, case_check && fold == nullptr);
  std::size_t line = 0;
  for (std::size_t r = 0; r < runs; ++r) {
    while (starts[line + 1] <= run_start_[r]) ++line;
    // Runs come in text order: none further down can beat what is kept.
    if (first.found && line > first.best.line) break;
    // Line i's text ends at its blank, one byte before starts[i + 1].
    look_up(text, r, starts[line + 1] - 1, [&](std::uint32_t pattern, std::size_t at) {
      const std::uint32_t name = *patterns.names_begin(pattern);
      const auto position = static_cast<std::uint32_t>(at - starts[line]);
      if (!first.beaten_by(line, name, position)) return;
      if (!accepted_occurrence(fold, joined, at, patterns.text(pattern).size(), case_check)) return;
      first.take(line, Hit{name, position});
    });
  }
  if (first.found) result = first.best;
  return first.found;
}

}  // namespace scan
