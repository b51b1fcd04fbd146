// A deterministic generator of captured message files for benchmarks: CR LF
// lines, messages that begin with a "Msg #" line and end with a line that
// begins with "--- end of message", bodies of English-like words with code
// page 437 letters and tabs, some over-long messages, and a name list. Names
// stand as whole words in some messages and only inside longer words
// (SMITHERS for SMITH) or in small letters in others. The same seed gives the
// same bytes on every machine: the generator uses its own random numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace benchgen {

inline constexpr std::string_view first_line_entry = "Msg #";
inline constexpr std::string_view subject_entry = "Subj:";
inline constexpr std::string_view last_line_entry = "--- end of message";

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n > 0).
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // True with probability percent/100.
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

namespace detail {

inline constexpr const char* syllables[] = {
    "an", "ber", "cal", "dor", "el", "fen", "gar", "hol", "is", "jan", "kel", "lin", "mar", "nor", "os",
    "per", "quin", "ros", "sal", "tor", "ul", "ven", "wil", "xan", "yor", "zel", "bra", "cor", "dre", "fra",
    "gwen", "har", "lo", "mi", "na", "ra", "son", "ton", "ley", "ford", "wick", "by", "stone", "man", "ette"};
inline constexpr std::size_t syllable_count = sizeof(syllables) / sizeof(syllables[0]);

inline constexpr const char* words[] = {
    "the", "and", "that", "have", "for", "not", "with", "you", "this", "but", "his", "from", "they", "say",
    "her", "she", "will", "one", "all", "would", "there", "their", "what", "out", "about", "who", "get",
    "which", "when", "make", "can", "like", "time", "just", "him", "know", "take", "people", "into", "year",
    "your", "good", "some", "could", "them", "see", "other", "than", "then", "now", "look", "only", "come",
    "its", "over", "think", "also", "back", "after", "use", "two", "how", "our", "work", "first", "well",
    "way", "even", "new", "want", "because", "any", "these", "give", "day", "most", "board", "modem",
    "message", "file", "download", "upload", "sysop", "baud", "caller", "door", "game", "echo", "net",
    "mail", "reply", "thanks", "anyone", "program", "disk", "drive", "printer", "screen", "keyboard"};
inline constexpr std::size_t word_count = sizeof(words) / sizeof(words[0]);

// Code page 437 letters and signs that turn up in captures.
inline constexpr unsigned char cp437[] = {0x82, 0x81, 0x84, 0x94, 0x8A, 0x87, 0xA4, 0x90, 0x9A, 0xE1,
                                          0xC4, 0xB3, 0xCD, 0xBA, 0xB0, 0xFE, 0xF8, 0x9C};

inline std::string capitalized(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

inline std::string upper(std::string word) {
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return word;
}

}  // namespace detail

// A size on a generator's command line: bytes, or K, M, G after the number.
inline std::uint64_t parse_size(const std::string& text) {
  char* end = nullptr;
  std::uint64_t value = std::strtoull(text.c_str(), &end, 10);
  switch (end != nullptr ? *end : '\0') {
    case 'K': case 'k': value <<= 10; break;
    case 'M': case 'm': value <<= 20; break;
    case 'G': case 'g': value <<= 30; break;
    default: break;
  }
  return value;
}

// The first `count` names of the seed's name pool, in their own case
// ("Harlowe", "Jo Ann"): a longer pool begins with the same names. Upper-cased
// they are all different.
inline std::vector<std::string> make_names(std::uint64_t seed, std::size_t count) {
  Random rng(seed * 0x2545F4914F6CDD1Dull + 1);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  names.reserve(count);
  while (names.size() < count) {
    std::string name;
    const std::size_t parts = 2 + rng.below(2) + (names.size() > 2000 ? 1 : 0);
    for (std::size_t i = 0; i < parts; ++i) name += detail::syllables[rng.below(detail::syllable_count)];
    name = detail::capitalized(name);
    if (rng.chance(4)) name = detail::capitalized(detail::syllables[rng.below(detail::syllable_count)]) + " " + name;
    if (seen.insert(detail::upper(name)).second) names.push_back(name);
  }
  return names;
}

// The same names upper-cased, as the scan searches for them.
inline std::vector<std::string> make_upper_names(std::uint64_t seed, std::size_t count) {
  std::vector<std::string> names = make_names(seed, count);
  for (auto& name : names) name = detail::upper(std::move(name));
  return names;
}

// WORDSNIP.DAT for the capture: one format section for the extension, the
// separator line and the names, CR LF lines.
inline std::string data_file(std::string_view extension, const std::vector<std::string>& names) {
  std::string out;
  out.append(extension).append("\r\n");
  out.append(first_line_entry).append("\r\n");
  out.append(subject_entry).append("\r\n");
  out.append(last_line_entry).append("\r\n");
  out.append("~~\r\n");
  for (const auto& name : names) out.append(name).append("\r\n");
  return out;
}

// The names one per line (LF) for grep-like tools.
inline std::string names_file(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out.append(name).append("\n");
  return out;
}

// Writes messages to `sink` (called with string_view pieces) until at least
// `size` bytes have been written. `pool` names (from make_names) are the ones
// the messages mention: a tenth of the mentions use the first ten names.
template <class Sink>
void write_capture(std::uint64_t seed, std::uint64_t size, const std::vector<std::string>& pool, Sink&& sink) {
  Random rng(seed);
  std::string out;
  std::uint64_t written = 0;
  std::string line;
  auto pool_name = [&]() -> const std::string& {
    if (rng.chance(10)) return pool[rng.below(pool.size() < 10 ? pool.size() : 10)];
    return pool[rng.below(pool.size())];
  };
  auto word = [&]() -> std::string {
    const unsigned roll = static_cast<unsigned>(rng.below(1000));
    if (roll < 12) {  // a code page 437 letter inside a word
      std::string w = detail::words[rng.below(detail::word_count)];
      w.insert(w.begin() + static_cast<std::ptrdiff_t>(rng.below(w.size())),
               static_cast<char>(detail::cp437[rng.below(sizeof detail::cp437)]));
      return w;
    }
    if (roll < 30) return detail::capitalized(detail::words[rng.below(detail::word_count)]);
    if (roll < 40) return std::to_string(rng.below(10000));
    return detail::words[rng.below(detail::word_count)];
  };
  auto body_line = [&](std::string& into) {
    into.clear();
    const std::size_t target = 20 + rng.below(58);
    if (rng.chance(5)) into += '\t';
    while (into.size() < target) {
      if (!into.empty() && into.back() != '\t') into += rng.chance(3) ? '\t' : ' ';
      into += word();
      if (rng.chance(6)) into += ",.;:!?"[rng.below(6)];
    }
  };
  std::uint64_t number = 1;
  while (written < size) {
    out.clear();
    // Something between messages now and then.
    if (rng.chance(20)) out += "\r\n";
    if (rng.chance(5)) out += "[Enter] to continue, [S]top\r\n";
    // What this message does with a name.
    const unsigned kind = static_cast<unsigned>(rng.below(100));
    const std::string& author = pool_name();
    out += first_line_entry;
    out += std::to_string(number++);
    out += "  From: ";
    out += kind < 15 ? author : detail::capitalized(detail::words[rng.below(detail::word_count)]) + " Caller";
    out += "  To: All\r\n";
    out += subject_entry;
    out += " ";
    for (std::size_t w = 0, n = 1 + rng.below(5); w < n; ++w) out += (w ? " " : "") + word();
    out += "\r\n";
    const bool over_long = rng.chance(1);
    const std::size_t lines = over_long ? 241 + rng.below(160) : 3 + rng.below(30);
    const std::size_t mention_at = rng.below(lines);
    for (std::size_t i = 0; i < lines; ++i) {
      body_line(line);
      if (i == mention_at && kind >= 15) {
        const std::string& name = pool_name();
        std::string piece;
        if (kind < 35) {
          piece = " " + name + (rng.chance(30) ? "'s" : "") + " ";  // a whole word
        } else if (kind < 55) {
          piece = " " + detail::upper(name) + "ERS ";  // only inside a longer word
        } else if (kind < 60) {
          piece = " " + std::string("x") + detail::upper(name) + " ";  // inside, at the end
        } else if (kind < 65) {
          std::string small = name;
          small[0] = static_cast<char>(small[0] | 0x20);
          piece = " " + small + " ";  // a whole word the upper-case check refuses
        }
        line.insert(rng.below(line.size() + 1), piece);
      }
      out += line;
      out += "\r\n";
    }
    out += last_line_entry;
    out += "\r\n";
    sink(std::string_view(out));
    written += out.size();
  }
}

// A capture cut at its Last Line entries as the scan cuts it: each message's
// lines joined, each followed by a blank (as ALL mode searches them), with
// where its lines begin and then its size (as FIRST mode searches a whole
// message), and the lines one by one. The end lines are left out, and so
// are messages longer than `longest`.
struct MessageTexts {
  std::vector<std::string> messages;
  std::vector<std::vector<std::uint32_t>> starts;
  std::vector<std::string> lines;
};

inline MessageTexts split_messages(std::string_view capture, std::size_t longest) {
  MessageTexts out;
  std::string message;
  std::vector<std::uint32_t> starts;
  std::size_t at = 0;
  while (at < capture.size()) {
    const std::size_t cut = capture.find("\r\n", at);
    const std::string line(capture.substr(at, cut - at));
    at = cut + 2;
    if (line.rfind(last_line_entry, 0) == 0) {
      if (message.size() <= longest) {
        starts.push_back(static_cast<std::uint32_t>(message.size()));
        out.messages.push_back(message);
        out.starts.push_back(starts);
      }
      message.clear();
      starts.clear();
      continue;
    }
    starts.push_back(static_cast<std::uint32_t>(message.size()));
    message += line;
    message += ' ';
    out.lines.push_back(line);
  }
  return out;
}

// A capture of `size` bytes held in memory, with names from a pool of 1,000.
inline std::string capture_text(std::uint64_t seed, std::uint64_t size) {
  std::string out;
  const auto pool = make_names(seed, 1000);
  write_capture(seed, size, pool, [&](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace benchgen
