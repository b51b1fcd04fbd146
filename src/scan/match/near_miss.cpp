#include "scan/match/near_miss.hpp"

#include <algorithm>
#include <array>

#include "base/bytes.hpp"
#include "base/text_rules.hpp"

namespace scan {
namespace {

using Letters = std::u32string_view;

// The letter that begins at `at` of `text` (a whole word's), folded, and its
// bytes; 0 bytes when none begins there.
struct Letter {
  char32_t value = 0;
  std::size_t bytes = 0;
};

Letter letter_at(std::string_view text, std::size_t at, const base::Fold* fold) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (fold == nullptr) {
    if (!base::is_letter(b)) return {};
    return {base::capital_of[b], 1};
  }
  if (!fold->letter_at(text, at)) return {};
  if (fold->encoding() != base::Encoding::utf8 || b < 0x80) return {fold->fold_byte(b), 1};
  // A UTF-8 letter beyond ASCII takes two bytes (base/fold.hpp).
  const char32_t cp = static_cast<char32_t>((b & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F));
  return {fold->fold_code_point(cp), 2};
}

// Each byte's letter, folded, or 0: the rule where a letter is one byte.
using ByteLetters = std::array<char32_t, 256>;

ByteLetters byte_letters(const base::Fold* fold) {
  ByteLetters table{};
  for (int b = 0; b < 256; ++b) {
    const char one = static_cast<char>(b);
    table[static_cast<std::size_t>(b)] = letter_at(std::string_view(&one, 1), 0, fold).value;
  }
  return table;
}

// Calls `take(offset, length, letters)` for every whole word of `text`, its
// letters folded into `room`; by `table` where a letter is one byte (none:
// UTF-8 under its fold).
template <typename Take>
void for_each_word(std::string_view text, const base::Fold* fold, const ByteLetters* table, std::u32string& room,
                   Take&& take) {
  if (table != nullptr) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
      if ((*table)[bytes[at]] == 0) {
        ++at;
        continue;
      }
      const std::size_t start = at;
      room.clear();
      for (char32_t letter; at < size && (letter = (*table)[bytes[at]]) != 0; ++at) room.push_back(letter);
      take(start, at - start, Letters(room));
    }
    return;
  }
  std::size_t at = 0;
  while (at < text.size()) {
    Letter letter = letter_at(text, at, fold);
    if (letter.bytes == 0) {
      // A byte of a character that is no letter; UTF-8's other bytes of it
      // are no letters either.
      ++at;
      continue;
    }
    const std::size_t start = at;
    room.clear();
    while (letter.bytes != 0) {
      room.push_back(letter.value);
      at += letter.bytes;
      if (at >= text.size()) break;
      letter = letter_at(text, at, fold);
    }
    take(start, at - start, Letters(room));
  }
}

// Polynomial hashes modulo 2^64 of a word and of what deleting letters
// leaves of it; keys are verified, so a clash costs only a check.
constexpr std::uint64_t base_factor = 0x100000001B3ULL;

std::uint64_t key_of(std::uint64_t hash, std::size_t length) {
  const std::uint64_t x = (hash ^ (static_cast<std::uint64_t>(length) << 56)) * 0x9E3779B97F4A7C15ULL;
  return (x ^ (x >> 29)) | 1;  // 0 marks a free slot
}

// The longest word that is hashed: the longest a name's word may be, and K more.
constexpr std::size_t most_hashed = near_miss_most_length + 2;

constexpr std::array<std::uint64_t, most_hashed + 1> powers = [] {
  std::array<std::uint64_t, most_hashed + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * base_factor;
  return p;
}();

// The prefix hashes of a word (of most_hashed letters at most), for the
// hash of any part in constant time.
class Hashes {
 public:
  void of(Letters w) {
    prefix_[0] = 0;
    for (std::size_t i = 0; i < w.size(); ++i) prefix_[i + 1] = prefix_[i] * base_factor + w[i] + 1;
  }
  // The key of the whole word of `n` letters.
  std::uint64_t whole_key(std::size_t n) const { return key_of(prefix_[n], n); }
  // The letters [from, to).
  std::uint64_t part(std::size_t from, std::size_t to) const { return prefix_[to] - prefix_[from] * power_[to - from]; }
  // Calls `take(key, deleted)` for the word and everything left by deleting
  // 1..k of its letters (as many times as a spelling is left).
  template <typename Take>
  void deletions(std::size_t n, int k, unsigned lengths_wanted, Take&& take) const {
    if (lengths_wanted & 1U) take(key_of(part(0, n), n), 0);
    if (k >= 1 && n >= 1 && (lengths_wanted & 2U)) {
      for (std::size_t i = 0; i < n; ++i) {
        take(key_of(part(0, i) * power_[n - i - 1] + part(i + 1, n), n - 1), 1);
      }
    }
    if (k >= 2 && n >= 2 && (lengths_wanted & 4U)) {
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
          const std::uint64_t h =
              (part(0, i) * power_[j - i - 1] + part(i + 1, j)) * power_[n - j - 1] + part(j + 1, n);
          take(key_of(h, n - 2), 2);
        }
      }
    }
  }

 private:
  static constexpr const std::array<std::uint64_t, most_hashed + 1>& power_ = powers;
  std::array<std::uint64_t, most_hashed + 1> prefix_{};
};

}  // namespace

bool within_edits(std::u32string_view a, std::u32string_view b, int k) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  if ((n > m ? n - m : m - n) > static_cast<std::size_t>(k)) return false;
  // Three rows of the programme, only the band |i - j| <= k filled.
  constexpr int far = 1 << 20;
  std::array<std::vector<int>, 3> rows;
  for (auto& row : rows) row.assign(m + 1, far);
  for (std::size_t j = 0; j <= m && j <= static_cast<std::size_t>(k); ++j) rows[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    std::vector<int>& row = rows[i % 3];
    const std::vector<int>& up = rows[(i - 1) % 3];
    const std::vector<int>& up2 = rows[(i + 1) % 3];
    std::fill(row.begin(), row.end(), far);
    const std::size_t from = i > static_cast<std::size_t>(k) ? i - static_cast<std::size_t>(k) : 0;
    const std::size_t to = std::min(m, i + static_cast<std::size_t>(k));
    int best = far;
    if (from == 0) row[0] = static_cast<int>(i);
    for (std::size_t j = std::max<std::size_t>(from, 1); j <= to; ++j) {
      int d = std::min({up[j] + 1, row[j - 1] + 1, up[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, up2[j - 2] + 1);
      row[j] = d;
    }
    for (std::size_t j = from; j <= to; ++j) best = std::min(best, row[j]);
    if (best > k) return false;
  }
  return rows[n % 3][m] <= k;
}

// What is prepared from the list, once, and only read by the searches.
struct NearMissIndex {
  struct Name {
    std::vector<std::u32string> words;   // the name's words, folded
    std::vector<std::string> between;    // the bytes between word i and word i + 1
    std::vector<int> edits;              // per word: the edits it may take (0: exact)
  };
  const base::Fold* fold = nullptr;
  int k = 1;
  // Where a letter is one byte, each byte's letter (letters_by_byte).
  bool bytewise = true;
  ByteLetters letters_by_byte{};
  const ByteLetters* byte_table() const { return bytewise ? &letters_by_byte : nullptr; }
  std::size_t names = 0;
  std::vector<Name> near;        // per name with near misses, by the index in `ids`
  std::vector<std::uint32_t> ids;  // the list index of each of `near`
  // The open table of the deletion keys: key, and the entries [from, to)
  // of `entries`, each an index into `near`.
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> from, to;
  std::vector<std::uint32_t> entries;
  std::uint64_t mask = 0;
  // Per text word length (letters): which deletion counts (bit d) can meet
  // the first word of a name.
  std::array<unsigned, near_miss_most_length + 3> wanted{};
  // Every name of one word, of letters alone, whatever its length, folded,
  // by the key of its whole spelling.
  std::vector<std::pair<std::uint64_t, std::u32string>> one_word_names;
  bool is_one_word_name(std::uint64_t key, Letters word) const {
    auto at = std::lower_bound(one_word_names.begin(), one_word_names.end(), key,
                               [](const auto& entry, std::uint64_t wanted_key) { return entry.first < wanted_key; });
    for (; at != one_word_names.end() && at->first == key; ++at) {
      if (Letters(at->second) == word) return true;
    }
    return false;
  }

  NearMissIndex(const std::vector<std::string>& upper_names, const base::Fold* f, int edits) : fold(f), k(edits) {
    bytewise = fold == nullptr || fold->encoding() != base::Encoding::utf8;
    letters_by_byte = byte_letters(fold);
    names = upper_names.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // key, index into `near`
    Hashes hashes;
    std::u32string room;
    for (std::size_t id = 0; id < upper_names.size(); ++id) {
      const std::string& spelled = upper_names[id];
      // Letters and blanks only, beginning and ending with a letter.
      Name name;
      bool plain = !spelled.empty();
      std::size_t last_end = 0;
      for_each_word(spelled, fold, byte_table(), room, [&](std::size_t offset, std::size_t length, Letters letters) {
        if (!name.words.empty()) {
          const std::string between = spelled.substr(last_end, offset - last_end);
          if (between.find_first_not_of(' ') != std::string::npos) plain = false;
          name.between.push_back(between);
        } else if (offset != 0) {
          plain = false;
        }
        last_end = offset + length;
        name.words.emplace_back(letters);
        const bool fits = letters.size() >= near_miss_least_length(k) && letters.size() <= near_miss_most_length;
        name.edits.push_back(fits ? k : 0);
      });
      if (plain && name.words.size() == 1 && last_end == spelled.size() && name.words[0].size() <= most_hashed) {
        hashes.of(name.words[0]);
        one_word_names.emplace_back(hashes.whole_key(name.words[0].size()), name.words[0]);
      }
      if (!plain || name.words.empty() || last_end != spelled.size() || name.words[0].size() > near_miss_most_length ||
          std::all_of(name.edits.begin(), name.edits.end(), [](int e) { return e == 0; })) {
        continue;
      }
      const auto index = static_cast<std::uint32_t>(near.size());
      const Letters first = name.words[0];
      const int first_edits = name.edits[0];
      hashes.of(first);
      hashes.deletions(first.size(), first_edits, 7U, [&](std::uint64_t key, int) { keyed.emplace_back(key, index); });
      for (int d = 0; d <= k; ++d) {
        // A text word of n letters left with n - dw letters meets this
        // name's first word left with size - dn letters.
        for (int dn = 0; dn <= first_edits; ++dn) {
          const auto left = static_cast<long>(first.size()) - dn;
          const long n = left + d;
          if (n >= 0 && n < static_cast<long>(wanted.size())) wanted[static_cast<std::size_t>(n)] |= 1U << d;
        }
      }
      ids.push_back(static_cast<std::uint32_t>(id));
      near.push_back(std::move(name));
    }
    std::sort(one_word_names.begin(), one_word_names.end());
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) distinct += i == 0 || keyed[i].first != keyed[i - 1].first;
    std::size_t bits = std::size_t{1} << 12;
    while (bits < distinct * 16) bits *= 2;
    filter_mask = bits - 1;
    filter.assign(bits / 64, 0);
    std::size_t slots = 16;
    while (slots < distinct * 2) slots *= 2;
    mask = slots - 1;
    keys.assign(slots, 0);
    from.assign(slots, 0);
    to.assign(slots, 0);
    entries.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size();) {
      const std::uint64_t key = keyed[i].first;
      const std::uint64_t bit = (key >> 20) & filter_mask;
      filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
      std::uint64_t slot = key & mask;
      while (keys[slot] != 0) slot = (slot + 1) & mask;
      keys[slot] = key;
      from[slot] = static_cast<std::uint32_t>(entries.size());
      for (; i < keyed.size() && keyed[i].first == key; ++i) entries.push_back(keyed[i].second);
      to[slot] = static_cast<std::uint32_t>(entries.size());
    }
  }

  // Whether `key` may be in the table: a bit per key, some 16 bits a key,
  // which most of a text's keys miss at the cost of one read near at hand.
  bool may_hold(std::uint64_t key) const {
    const std::uint64_t bit = (key >> 20) & filter_mask;
    return (filter[bit / 64] >> (bit % 64) & 1) != 0;
  }
  std::vector<std::uint64_t> filter;
  std::uint64_t filter_mask = 0;

  // The entries of `key`: [first, last) of `entries`, empty when none.
  std::pair<std::uint32_t, std::uint32_t> find(std::uint64_t key) const {
    for (std::uint64_t slot = key & mask;; slot = (slot + 1) & mask) {
      if (keys[slot] == key) return {from[slot], to[slot]};
      if (keys[slot] == 0) return {0, 0};
    }
  }
};

// A searcher's room, kept from text to text.
struct NearMissRoom {
  std::vector<std::uint32_t> seen;   // per name: the stamp of the word it was met at
  std::vector<std::uint32_t> taken;  // per name: the stamp of the text it was found in
  std::uint32_t word_stamp = 0;
  std::uint32_t text_stamp = 0;
  std::u32string first;  // the letters of the word at hand
  std::u32string later;  // those of a later word of a name with blanks
  Hashes hashes;
  std::vector<std::uint32_t> met;

  // Stamps that wrap clear what they mark.
  void next_text() {
    if (++text_stamp == 0) {
      std::fill(taken.begin(), taken.end(), 0);
      text_stamp = 1;
    }
  }
  void next_word() {
    if (++word_stamp == 0) {
      std::fill(seen.begin(), seen.end(), 0);
      word_stamp = 1;
    }
  }
};

// The end of the whole word that begins at `at` of `text` (`at` itself
// when no letter begins there), its letters folded into `letters`.
std::size_t read_word(std::string_view text, std::size_t at, const base::Fold* fold, const ByteLetters* table,
                      std::u32string& letters) {
  letters.clear();
  if (table != nullptr) {
    for (char32_t letter; at < text.size() && (letter = (*table)[static_cast<unsigned char>(text[at])]) != 0; ++at) {
      letters.push_back(letter);
    }
    return at;
  }
  for (Letter letter; at < text.size() && (letter = letter_at(text, at, fold)).bytes != 0; at += letter.bytes) {
    letters.push_back(letter.value);
  }
  return at;
}

NearMissMatcher::NearMissMatcher(const std::vector<std::string>& upper_names, const base::Fold* fold, int k,
                                 std::unique_ptr<NameMatcher> exact)
    : NearMissMatcher(std::make_shared<const NearMissIndex>(upper_names, fold, k), std::move(exact)) {}

NearMissMatcher::NearMissMatcher(std::shared_ptr<const NearMissIndex> index, std::unique_ptr<NameMatcher> exact)
    : index_(std::move(index)), exact_(std::move(exact)), room_(std::make_unique<NearMissRoom>()) {
  room_->seen.assign(index_->near.size(), 0);
  room_->taken.assign(index_->near.size(), 0);
}

NearMissMatcher::~NearMissMatcher() = default;

std::unique_ptr<NameMatcher> NearMissMatcher::clone() const {
  return std::unique_ptr<NameMatcher>(new NearMissMatcher(index_, exact_->clone()));
}

void NearMissMatcher::near_misses(std::string_view text, bool case_check, std::vector<Hit>& hits) {
  const NearMissIndex& index = *index_;
  if (index.near.empty()) return;
  NearMissRoom& r = *room_;
  r.next_text();
  // Names found exactly take no near miss.
  for (const Hit& hit : exact_hits_) {
    const auto at = std::lower_bound(index.ids.begin(), index.ids.end(), hit.name);
    if (at != index.ids.end() && *at == hit.name) r.taken[static_cast<std::size_t>(at - index.ids.begin())] = r.text_stamp;
  }
  const ByteLetters* table = index.byte_table();
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (table != nullptr ? (*table)[byte] == 0 : letter_at(text, at, index.fold).bytes == 0) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    // With the upper-case check on, a word that begins with a small letter
    // begins no hit (most words of a text): it is passed over unread.
    if (case_check && (index.fold == nullptr ? base::is_small(byte) : index.fold->small_at(text, start))) {
      if (table != nullptr) {
        while (at < text.size() && (*table)[static_cast<unsigned char>(text[at])] != 0) ++at;
      } else {
        at = read_word(text, at, index.fold, table, r.first);
      }
      continue;
    }
    at = read_word(text, at, index.fold, table, r.first);
    const std::size_t n = r.first.size();
    if (n >= index.wanted.size() || n > most_hashed || index.wanted[n] == 0) continue;
    const Letters spelled_first = r.first;
    r.hashes.of(spelled_first);
    r.met.clear();
    r.next_word();
    r.hashes.deletions(n, index.k, index.wanted[n], [&](std::uint64_t key, int) {
      if (!index.may_hold(key)) return;
      const auto [first, last] = index.find(key);
      for (std::uint32_t e = first; e < last; ++e) {
        const std::uint32_t near = index.entries[e];
        if (r.taken[near] == r.text_stamp || r.seen[near] == r.word_stamp) continue;
        r.seen[near] = r.word_stamp;
        r.met.push_back(near);
      }
    });
    if (r.met.empty()) continue;
    const bool is_a_name = index.is_one_word_name(r.hashes.whole_key(n), spelled_first);
    for (const std::uint32_t near : r.met) {
      const NearMissIndex::Name& name = index.near[near];
      if ((is_a_name && name.words.size() == 1) || r.taken[near] == r.text_stamp) continue;
      bool exact = spelled_first == Letters(name.words[0]);
      bool fits = exact || (name.edits[0] > 0 && within_edits(spelled_first, name.words[0], name.edits[0]));
      std::size_t end = at;
      for (std::size_t i = 1; i < name.words.size() && fits; ++i) {
        // The text's next word stands right behind the separator of the name's.
        const std::string& between = name.between[i - 1];
        if (text.substr(end, between.size()) != between) {
          fits = false;
          break;
        }
        const std::size_t word_start = end + between.size();
        end = read_word(text, word_start, index.fold, table, r.later);
        if (end == word_start) {
          fits = false;
          break;
        }
        if (Letters(r.later) == Letters(name.words[i])) continue;
        exact = false;
        fits = name.edits[i] > 0 && within_edits(r.later, name.words[i], name.edits[i]);
      }
      if (!fits || exact) continue;
      if (!accepted_occurrence(index.fold, text, start, end - start, case_check)) continue;
      r.taken[near] = r.text_stamp;
      hits.push_back(Hit{.name = index.ids[near], .position = static_cast<std::uint32_t>(start), .near = static_cast<std::uint32_t>(end - start)});
    }
  }
}

void NearMissMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  exact_->search(as_read, case_check, false, exact_hits_);
  hits.assign(exact_hits_.begin(), exact_hits_.end());
  near_misses(as_read, case_check, hits);
  in_list_order(hits, first_only);
}

bool NearMissMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                 LineHit& result) {
  LineHit exact;
  const bool found = exact_->first_line(joined, starts, case_check, exact);
  // Only the lines down to the exact hit's can hold an earlier hit.
  const std::size_t lines = starts.size() - 1;
  const std::size_t last = found ? exact.line : lines - 1;
  std::vector<Hit>& near = first_hits_;
  exact_hits_.clear();
  for (std::size_t line = 0; line <= last && line < lines; ++line) {
    const std::string_view text = joined.substr(starts[line], starts[line + 1] - starts[line] - 1);
    near.clear();
    near_misses(text, case_check, near);
    if (found && line == exact.line) {
      // The names before the exact hit's in the list are not found exactly here.
      std::erase_if(near, [&exact](const Hit& h) { return h.name >= exact.hit.name; });
    }
    if (near.empty()) continue;
    in_list_order(near, true);
    result.line = line;
    result.hit = near.front();
    return true;
  }
  if (found) result = exact;
  return found;
}

}  // namespace scan
