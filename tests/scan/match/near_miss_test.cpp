// Near misses (--fuzzy): the bounded programme against the full one, a table
// of the cases that matter, and the engine against a reference that runs the
// plain programme of every whole word against every name, on seeded random
// texts and lists, in ALL mode and in FIRST mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/fold.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/near_miss.hpp"
#include "scan/match/reference_matcher.hpp"

namespace {

using scan::Hit;

// The restricted edit distance by the whole programme, no band, no bound.
int full_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::u32string letters(std::string_view s) { return {s.begin(), s.end()}; }

std::string describe(const std::vector<Hit>& hits) {
  std::string out;
  for (const Hit& h : hits) {
    out += "(" + std::to_string(h.name) + "@" + std::to_string(h.position);
    if (h.near != 0) out += "~" + std::to_string(h.near);
    out += ")";
  }
  return out.empty() ? "none" : out;
}

TEST(NearMiss, TheBoundedProgrammeAgreesWithTheFullOne) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"SMITH", "SMYTH"}, {"SMITH", "SMIHT"}, {"SMITH", "SMTIH"}, {"SMITH", "MITH"}, {"SMITH", "SSMITH"},
      {"ABCD", "BADC"},   {"CA", "ABC"},      {"", "AB"},         {"ABCDEFG", "ABDCEGF"}, {"AAAA", "AAAAAAA"}};
  for (const auto& [a, b] : pairs) {
    for (int k : {0, 1, 2}) {
      EXPECT_EQ(scan::within_edits(letters(a), letters(b), k), full_distance(letters(a), letters(b)) <= k)
          << a << " " << b << " k=" << k;
    }
  }
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string a, b;
    for (int i = static_cast<int>(random() % 9); i > 0; --i) a += static_cast<char>('A' + random() % 3);
    for (int i = static_cast<int>(random() % 9); i > 0; --i) b += static_cast<char>('A' + random() % 3);
    const int k = static_cast<int>(random() % 3);
    ASSERT_EQ(scan::within_edits(letters(a), letters(b), k), full_distance(letters(a), letters(b)) <= k)
        << a << " " << b << " k=" << k;
  }
}

// The rule as it reads, by the plain rule of words (no fold): the exact
// hits of the reference matcher, and for every other name of letters and
// blanks, its first run of whole words, separated as the name's are, each
// within K of the name's word (or equal, where that word is short).
std::vector<Hit> reference_hits(const std::vector<std::string>& names, int k, std::string_view text,
                                bool case_check) {
  scan::ReferenceMatcher exact(names);
  std::vector<Hit> hits;
  exact.search(text, case_check, false, hits);
  struct Word {
    std::size_t offset, length;
    std::string upper;
  };
  const auto split = [](std::string_view s) {
    std::vector<Word> words;
    for (std::size_t i = 0; i < s.size();) {
      if (!base::is_letter(static_cast<unsigned char>(s[i]))) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < s.size() && base::is_letter(static_cast<unsigned char>(s[j]))) ++j;
      std::string upper(s.substr(i, j - i));
      base::upper_case(upper);
      words.push_back({i, j - i, upper});
      i = j;
    }
    return words;
  };
  const std::vector<Word> words = split(text);
  for (std::uint32_t id = 0; id < names.size(); ++id) {
    if (std::any_of(hits.begin(), hits.end(), [id](const Hit& h) { return h.name == id; })) continue;
    const std::string& name = names[id];
    const std::vector<Word> parts = split(name);
    if (parts.empty() || parts.front().offset != 0 || parts.back().offset + parts.back().length != name.size()) continue;
    bool plain = true, long_enough = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) {
        const std::string between = name.substr(parts[i - 1].offset + parts[i - 1].length,
                                                parts[i].offset - parts[i - 1].offset - parts[i - 1].length);
        plain = plain && between.find_first_not_of(' ') == std::string::npos;
      }
      long_enough = long_enough || parts[i].length >= scan::near_miss_least_length(k);
    }
    if (!plain || !long_enough) continue;
    for (std::size_t t = 0; t + parts.size() <= words.size(); ++t) {
      bool fits = true, same = true;
      for (std::size_t i = 0; i < parts.size() && fits; ++i) {
        const Word& w = words[t + i];
        if (i > 0) {
          const std::size_t end = words[t + i - 1].offset + words[t + i - 1].length;
          const std::size_t name_end = parts[i - 1].offset + parts[i - 1].length;
          fits = text.substr(end, w.offset - end) == name.substr(name_end, parts[i].offset - name_end);
        }
        const int allowed = parts[i].length >= scan::near_miss_least_length(k) ? k : 0;
        const int d = full_distance(letters(w.upper), letters(parts[i].upper));
        fits = fits && d <= allowed;
        same = same && d == 0;
      }
      if (!fits || same) continue;
      // A word that is a name of the list is no near miss of another.
      if (parts.size() == 1 && std::find(names.begin(), names.end(), words[t].upper) != names.end()) continue;
      const Word& last = words[t + parts.size() - 1];
      const std::size_t length = last.offset + last.length - words[t].offset;
      if (!scan::accepted_occurrence(text, words[t].offset, length, case_check)) continue;
      hits.push_back(Hit{.name = id, .position = static_cast<std::uint32_t>(words[t].offset), .near = static_cast<std::uint32_t>(length)});
      break;
    }
  }
  scan::in_list_order(hits, false);
  return hits;
}

std::vector<Hit> engine_hits(const std::vector<std::string>& names, int k, std::string_view text, bool case_check,
                             const base::Fold* fold = nullptr) {
  scan::NearMissMatcher matcher(names, fold, k, scan::make_fast_matcher(names, fold));
  std::vector<Hit> hits;
  matcher.search(text, case_check, false, hits);
  return hits;
}

TEST(NearMiss, TheCasesThatMatter) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int k;
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"a substitution", {"SMITH"}, 1, "Saw Smyth today", "(0@4~5)"},
      {"neighbours swapped", {"SMITH"}, 1, "by SMIHT.", "(0@3~5)"},
      {"a letter more, at the word's end", {"SMITH"}, 1, "SMITHS", "(0@0~6)"},
      {"a letter less", {"SMITH"}, 1, "(SMTH)", "(0@1~4)"},
      {"two edits are too many for K=1", {"SMITH"}, 1, "SMYTHE", "none"},
      {"inside a longer word it is no word", {"SMITH"}, 1, "BLACKSMYTH SMITHERS", "none"},
      {"digits and punctuation edge a word", {"SMITH"}, 1, "2SMYTH's", "(0@1~5)"},
      {"the exact hit beats the near miss", {"SMITH"}, 1, "Smyth then Smith", "(0@11)"},
      {"a short name stays exact", {"LEE"}, 1, "LEA LEEE", "none"},
      {"four letters take one edit", {"ANNA"}, 1, "ANNE", "(0@0~4)"},
      {"K=2 on a long name", {"ANDERSON"}, 2, "ANDERSEN ANDRESSEN", "(0@0~8)"},
      {"K=2 finds two edits", {"ANDERSON"}, 2, "ANDRESSON", "(0@0~9)"},
      {"K=2 leaves a six-letter name exact", {"SMITHE"}, 2, "SMYTHE", "none"},
      {"the upper-case check at the first letter", {"SMITH"}, 1, "smyth", "none"},
      {"a word that is a name of the list", {"SMITH", "SMYTH"}, 1, "SMYTH", "(1@0)"},
      {"word by word", {"JOHN ANDERSON"}, 1, "JON ANDERSEN", "(0@0~12)"},
      {"word by word, the short word exact", {"JON ANDERSON"}, 1, "JAN ANDERSEN", "none"},
      {"word by word, the short word as it is", {"JON ANDERSON"}, 1, "JON ANDERSEN", "(0@0~12)"},
      {"word by word, separated as the name", {"JOHN ANDERSON"}, 1, "JOHN  ANDERSEN JOHN-ANDERSEN", "none"},
      {"a name with other bytes stays exact", {"O'BRIEN"}, 1, "O'BRYEN", "none"},
      {"list order, each name once", {"SMITH", "ANDERSON"}, 1, "ANDERSEN SMYTH SMITT", "(0@9~5)(1@0~8)"},
  };
  for (const Case& c : cases) {
    for (bool case_check : {true, false}) {
      const std::string got = describe(engine_hits(c.names, c.k, c.text, case_check));
      if (std::string(c.what) == "the upper-case check at the first letter" && !case_check) {
        EXPECT_EQ(got, "(0@0~5)") << c.what;
      } else {
        EXPECT_EQ(got, c.want) << c.what << " case_check=" << case_check;
      }
      EXPECT_EQ(got, describe(reference_hits(c.names, c.k, c.text, case_check))) << c.what;
    }
  }
}

TEST(NearMiss, UnderAFoldALetterIsOneLetterWhateverItsBytes) {
  const base::Fold& utf8 = base::Fold::of(base::Encoding::utf8);
  // MÜLLER and MULLER: one substitution of a two-byte letter.
  EXPECT_EQ(describe(engine_hits({"MÜLLER"}, 1, "herr muller", false, &utf8)), "(0@5~6)");
  EXPECT_EQ(describe(engine_hits({"MULLER"}, 1, "herr möller", false, &utf8)), "(0@5~7)");
  // The plain rule takes Ü's bytes for separators: no word MLLER near MULLER.
  EXPECT_EQ(describe(engine_hits({"MULLER"}, 1, "herr M\xc3\x9cLLER", false)), "none");
  const base::Fold& cp437 = base::Fold::of(base::Encoding::cp437);
  EXPECT_EQ(describe(engine_hits({"SMITH"}, 1, "SM\x81TH", false, &cp437)), "(0@0~5)");
}

// Seeded random lists and texts over a few letters, so that near misses are
// common, against the reference; and FIRST mode against the topmost line of
// the reference's hits.
TEST(NearMiss, TheEngineFindsWhatTheReferenceFinds) {
  std::mt19937 random(30);
  const auto word = [&random](std::size_t least, std::size_t most) {
    std::string w;
    const std::size_t n = least + random() % (most - least + 1);
    for (std::size_t i = 0; i < n; ++i) w += "ABEabe"[random() % 6];
    return w;
  };
  for (int round = 0; round < 400; ++round) {
    const int k = 1 + static_cast<int>(random() % 2);
    std::vector<std::string> names;
    for (int i = static_cast<int>(1 + random() % 8); i > 0; --i) {
      std::string name = word(2, 9);
      if (random() % 4 == 0) name += " " + word(2, 8);
      if (random() % 10 == 0) name += "'S";
      base::upper_case(name);
      names.push_back(name);
    }
    std::string text;
    std::vector<std::uint32_t> starts{0};
    for (int line = static_cast<int>(1 + random() % 5); line > 0; --line) {
      for (int w = static_cast<int>(random() % 6); w > 0; --w) {
        text += word(1, 10);
        text += " .,-'  "[random() % 7];
      }
      text += ' ';
      starts.push_back(static_cast<std::uint32_t>(text.size()));
    }
    for (bool case_check : {true, false}) {
      std::string context = "k=" + std::to_string(k) + " text=[" + text + "] names:";
      for (const std::string& name : names) context += " [" + name + "]";
      ASSERT_EQ(describe(engine_hits(names, k, text, case_check)), describe(reference_hits(names, k, text, case_check)))
          << context;
      scan::NearMissMatcher matcher(names, nullptr, k, scan::make_fast_matcher(names));
      scan::LineHit got;
      const bool found = matcher.first_line(text, starts, case_check, got);
      bool want_found = false;
      scan::LineHit want;
      for (std::size_t line = 0; line + 1 < starts.size() && !want_found; ++line) {
        const std::string_view one(text.data() + starts[line], starts[line + 1] - starts[line] - 1);
        const std::vector<Hit> hits = reference_hits(names, k, one, case_check);
        if (hits.empty()) continue;
        want_found = true;
        want.line = line;
        want.hit = hits.front();
      }
      ASSERT_EQ(found, want_found) << context;
      if (found) {
        EXPECT_EQ(got.line, want.line) << context;
        EXPECT_EQ(describe({got.hit}), describe({want.hit})) << context;
      }
    }
  }
}

}  // namespace
