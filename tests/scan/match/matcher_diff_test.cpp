// The one-pass matchers against the plain per-name matcher: the same hits at
// the same positions, on hand-made cases and on seeded random texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "scan/match/fast_matcher.hpp"
#include "scan/match/multi_literal.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/match/reference_matcher.hpp"
#include "scan/match/word_set.hpp"
#include "support/engines.hpp"

namespace {

using scan::Hit;

std::vector<std::string> upper(std::vector<std::string> names) {
  for (auto& name : names) base::upper_case(name);
  return names;
}

using testing_support::MatcherEngine;
using testing_support::one_pass_engines;

std::string describe(const std::vector<Hit>& hits) {
  std::string out;
  for (const Hit& h : hits) out += "(" + std::to_string(h.name) + "@" + std::to_string(h.position) + ")";
  return out.empty() ? "none" : out;
}

// The reference and every engine, built once for a name list.
struct Matchers {
  explicit Matchers(const std::vector<std::string>& names) : reference(names) {
    for (const MatcherEngine& engine : one_pass_engines) fast.push_back(engine.make(names));
  }
  scan::ReferenceMatcher reference;
  std::vector<std::unique_ptr<scan::NameMatcher>> fast;
};

// Runs every engine and the reference on one text in all four settings.
void expect_same(Matchers& m, std::string_view text, const std::string& context) {
  for (std::size_t e = 0; e < m.fast.size(); ++e) {
    for (bool case_check : {true, false}) {
      for (bool first_only : {true, false}) {
        std::vector<Hit> want, got{Hit{99, 99}};
        m.reference.search(text, case_check, first_only, want);
        m.fast[e]->search(text, case_check, first_only, got);
        ASSERT_EQ(describe(want), describe(got))
            << one_pass_engines[e].label << " case_check=" << case_check << " first_only=" << first_only << " " << context
            << " text=[" << text << "]";
      }
    }
  }
}

struct Case {
  std::vector<std::string> names;  // in their own case
  std::string text;
  std::vector<Hit> all_checked;  // ALL mode with the upper-case check, as the reference gives it
};

TEST(MatcherDiff, TableOfCases) {
  const std::vector<Case> cases = {
      // A rejected occurrence inside a longer word, then a whole word.
      {{"Smith", "Lee", "Jo Ann"}, "Smithers said Lee and Smith agree. ", {{0, 22}, {1, 14}}},
      // Names inside names and overlapping occurrences: ANN inside ANNE, ANNE ANN.
      {{"Ann", "Anne", "Annette"}, "ANNE ANN ANNETTE", {{0, 5}, {1, 0}, {2, 9}}},
      {{"Ann"}, "ANNANN ANN", {{0, 7}}},
      {{"AA"}, "AAAA AA", {{0, 5}}},
      // A name with a blank, also across the joining blank; one starting with a blank.
      {{"Jo Ann", " Lee"}, "say JO ANN and, LEE and LEE", {{0, 4}, {1, 15}}},
      {{"jo ann"}, "xx JO ANN", {{0, 3}}},
      // The upper-case check looks at the first byte only and goes on after a failure.
      {{"Bob"}, "bob BOB bOB", {{0, 4}}},
      {{"Bob"}, "BoB", {{0, 0}}},
      {{"Bob"}, "bob", {}},
      // Separators: digits, punctuation, tabs, bytes from 128 up; letters only a..z, A..Z.
      {{"Smith"}, "O'SMITH2", {{0, 2}}},
      {{"Smith"}, "\tSMITH\x82", {{0, 1}}},
      {{"Smith"}, "\x90SMITH\x81rest", {{0, 1}}},
      {{"Smith"}, "xSMITH SMITHy", {}},
      // Only a..z fold: bytes from 128 up must match exactly.
      {{"Jos\x82"}, "JOS\x82 jos\x90 JOS\x90", {{0, 0}}},
      {{"\x80mile"}, "\x87MILE \x80MILE", {{0, 6}}},
      {{"M\x81ller"}, "m\x9aller M\x81LLER", {{0, 7}}},
      // Empty names and names with small letters never match; duplicates both do.
      {{"", "Lee", "", "Lee"}, "LEE", {{1, 0}, {3, 0}}},
      // Names longer than the text, a text that is the name, an empty text.
      {{"Smithson"}, "SMITH", {}},
      {{"Smith"}, "SMITH", {{0, 0}}},
      {{"Smith"}, "", {}},
      // Punctuation and digits in names.
      {{"R2-D2", "C3PO"}, "R2-D2 C3POX C3PO.", {{0, 0}, {1, 12}}},
      // List order is kept whatever the text order.
      {{"Zed", "Amy", "Kim"}, "KIM AMY ZED", {{0, 8}, {1, 4}, {2, 0}}},
      // A run of letters that begins with a small letter holds no name with
      // the check on, whatever follows; with it off it does.
      {{"Mcdonald", "Donald"}, "mcDONALD mCDONALD McDONALD", {{0, 18}}},
      {{"Ann", "Bo"}, "aNN bO xANN ANN", {{0, 12}}},
      // Runs of capitals across the 64-byte steps of the letter marks, up to
      // the text's end, and one begun by a small letter just before a step.
      {{std::string(70, 'A'), "B"},
       std::string(60, ' ') + std::string(70, 'A') + std::string(62, ' ') + "b" + std::string(63, 'B') + " B",
       {{0, 60}, {1, 257}}},
      {{std::string(68, 'Q')}, std::string(60, '.') + std::string(68, 'Q'), {{0, 60}}},
      {{std::string(64, 'Z')}, std::string(64, 'Z'), {{0, 0}}},
      {{"Ab"}, std::string(63, '-') + "AB", {{0, 63}}},
      // Names that begin with no letter beside ones that do, with the check.
      {{"1st", "\x8eMIL", "Emil", " Jo"}, "\x8eMIL emil EMIL 1ST, JO", {{0, 15}, {1, 0}, {2, 10}, {3, 19}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto names = upper(cases[i].names);
    scan::ReferenceMatcher reference(names);
    std::vector<Hit> hits;
    reference.search(cases[i].text, true, false, hits);
    EXPECT_EQ(describe(cases[i].all_checked), describe(hits)) << "case " << i;
    Matchers m(names);
    expect_same(m, cases[i].text, "case " + std::to_string(i));
  }
}

// Random names over a small alphabet (so that they nest and overlap often),
// random texts made of those names, their pieces, small letters, separators
// and code page 437 bytes.
TEST(MatcherDiff, RandomTexts) {
  std::mt19937_64 rng(20240607);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::string alphabet = "ABNabn '-\t\x82\x90\x81\x9a\xc1\xe1\xff" "1.";
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> names(1 + pick(12));
    for (auto& name : names) {
      const std::size_t length = pick(5);  // 0 gives an empty name now and then
      for (std::size_t i = 0; i < length; ++i) name += alphabet[pick(round % 2 ? 3 : alphabet.size())];
      if (pick(4) == 0) name = "AN" + name;
    }
    names = upper(names);
    if (round % 7 == 0) names.push_back(names.front());  // a duplicate
    Matchers m(names);
    for (int t = 0; t < 20; ++t) {
      std::string text;
      const std::size_t pieces = pick(12);
      for (std::size_t i = 0; i < pieces; ++i) {
        switch (pick(4)) {
          case 0: text += names[pick(names.size())]; break;
          case 1: {
            std::string name = names[pick(names.size())];
            for (char& c : name) {
              if (pick(3) == 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            text += name;
            break;
          }
          default: text += alphabet[pick(alphabet.size())]; break;
        }
      }
      expect_same(m, text, "round " + std::to_string(round));
      if (HasFatalFailure()) return;
    }
  }
}

// Many names at once, so that the automaton's classes and the library's
// larger engines are used, on a long text: 3,000 names, 150 (a set that the
// library's engine pads) and 12,000 (the word set's size; the matchers for
// the search threads too).
class ManyNames : public ::testing::TestWithParam<int> {};

TEST_P(ManyNames, LongText) {
  std::mt19937_64 rng(77);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* syllables[] = {"an", "be", "cor", "dal", "ev", "fin", "gra", "ho", "is", "jo", "ka", "lee", "mo"};
  std::vector<std::string> names;
  for (int i = 0; i < GetParam(); ++i) {
    std::string name;
    const std::size_t parts = 1 + pick(3);
    for (std::size_t p = 0; p < parts; ++p) name += syllables[pick(13)];
    if (pick(20) == 0) name += std::string(" ") + syllables[pick(13)];
    names.push_back(name);
  }
  names = upper(names);
  std::string text;
  while (text.size() < 20000) {
    const std::size_t parts = 1 + pick(4);
    for (std::size_t p = 0; p < parts; ++p) text += syllables[pick(13)];
    if (pick(3) == 0) text[text.size() - 1] = static_cast<char>(text.back() - 32);
    text += " .,\t\x82\x9a"[pick(6)];
  }
  Matchers m(names);
  expect_same(m, text, "long text");
  // The padded set as the program builds it against the set as given.
  if (GetParam() == 150) {
    scan::VectorscanMatcher as_given(names, scan::Padding::none);
    std::vector<Hit> want, got;
    as_given.search(text, false, false, want);
    m.fast.back()->search(text, false, false, got);
    EXPECT_EQ(describe(want), describe(got));
    EXPECT_FALSE(got.empty());
  }
  const auto for_threads = scan::make_fast_matchers(names, 3);
  ASSERT_EQ(for_threads.size(), 3u);
  std::vector<Hit> want;
  m.reference.search(text, false, false, want);
  EXPECT_FALSE(want.empty());
  for (const auto& matcher : for_threads) {
    std::vector<Hit> got;
    matcher->search(text, false, false, got);
    EXPECT_EQ(describe(want), describe(got));
  }
  // And line by line, as the first-name mode searches.
  for (std::size_t at = 0; at + 80 <= text.size(); at += GetParam() > 5000 ? 400 : 80) {
    expect_same(m, std::string_view(text).substr(at, 80), "slice " + std::to_string(at));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ManyNames, ::testing::Values(150, 3000, 12000));

std::string first_by_lines(scan::ReferenceMatcher& reference, const std::vector<std::string>& lines,
                           bool case_check);
std::string first_at_once(scan::NameMatcher& fast, const std::vector<std::string>& lines, bool case_check);

// Every FIRST-mode engine against the reference on `text` cut into lines of
// `width` bytes.
void expect_same_first(Matchers& m, const std::string& text, std::size_t width, const std::string& context) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size(); at += width) lines.push_back(text.substr(at, width));
  for (std::size_t e = 0; e < m.fast.size(); ++e) {
    for (bool case_check : {true, false}) {
      ASSERT_EQ(first_by_lines(m.reference, lines, case_check), first_at_once(*m.fast[e], lines, case_check))
          << one_pass_engines[e].label << " case_check=" << case_check << " " << context;
    }
  }
}

// Names that begin with each byte value 0..255 or hold it inside, two of
// them sharing it first (\x90LODIE and \x90MILE, code page 437 Elodie and
// Emile), one holding it inside beside one that shares none of its bytes
// (BJ\x94RK and \x80ELIK): each name at every offset of a long message of
// separators (so that it stands as a whole word), in small letters now and
// then; then a message with none of them. Every engine, every setting.
TEST(MatcherDiff, EveryByteFirstOrInsideAtEveryOffset) {
  const std::string filler = "12 - 34, (56) ./ ";
  std::string message;
  while (message.size() < 200) message += filler;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const auto names = upper({byte + "mile", byte + "lodie", "Bj" + byte + "rk", "\x80" "elik"});
    Matchers m(names);
    for (std::size_t k = 0; k < names.size(); ++k) {
      for (std::size_t at = 0; at + names[k].size() <= message.size(); ++at) {
        std::string text = message;
        std::string name = names[k];
        if ((at + k) % 5 == 0) {
          for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          }
        }
        text.replace(at, name.size(), name);
        const std::string context = "byte " + std::to_string(b) + " name " + std::to_string(k) + " at " +
                                    std::to_string(at);
        expect_same(m, text, context);
        if (HasFatalFailure()) return;
        if (at % 7 == 0) expect_same_first(m, text, 40 + at % 23, context);
        if (HasFatalFailure()) return;
      }
    }
    expect_same(m, message, "byte " + std::to_string(b) + " no name");
    if (HasFatalFailure()) return;
  }
}

// Random lists of names of any bytes 0..255 (one in four from a few bytes,
// so that names share their bytes), on long random texts made of the names,
// their bytes and any other: every engine, ALL and FIRST mode.
TEST(MatcherDiff, RandomNamesOfAnyBytesOnLongTexts) {
  std::mt19937_64 rng(27);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int round = 0; round < 150; ++round) {
    std::string bytes;
    for (std::size_t i = 0, n = 2 + pick(6); i < n; ++i) bytes += static_cast<char>(pick(256));
    auto any_byte = [&] { return pick(4) == 0 ? bytes[pick(bytes.size())] : static_cast<char>(pick(256)); };
    std::vector<std::string> names(1 + pick(round % 5 == 0 ? 120 : 6));
    for (auto& name : names) {
      for (std::size_t i = 0, n = 1 + pick(6); i < n; ++i) name += pick(3) == 0 ? any_byte() : bytes[pick(bytes.size())];
    }
    names = upper(names);
    Matchers m(names);
    for (int t = 0; t < 8; ++t) {
      std::string text;
      const std::size_t size = pick(4) == 0 ? pick(3000) : pick(400);
      while (text.size() < size) {
        const std::size_t what = pick(40);
        if (what < 3) {
          text += names[pick(names.size())];
        } else if (what < 6) {
          text += bytes[pick(bytes.size())];
        } else if (what < 8) {
          text += static_cast<char>(pick(256));
        } else {
          text += ' ';
        }
      }
      expect_same(m, text, "round " + std::to_string(round));
      if (HasFatalFailure()) return;
      expect_same_first(m, text, 1 + pick(120), "round " + std::to_string(round));
      if (HasFatalFailure()) return;
    }
  }
}

// The word set on what its table makes hard: long runs of letters (hashed
// eight bytes at a time, some ending at the end of the text), many names
// that share a first run (JO, JO ANN, JO ANNE), names that begin with a
// blank, a digit, punctuation or a byte from 128 up (the library's part),
// names given twice, small letters in names; both modes, the check on and
// off, and a clone, which must give the same hits as its original.
TEST(MatcherDiff, WordSetLongRunsAndSharedRuns) {
  std::mt19937_64 rng(4242);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::string letters = "ABab";
  const std::string others = " -1.'\x82\x9a\xe1";
  auto run = [&](std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += letters[pick(letters.size())];
    return out;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> names;
    const std::size_t count = 1 + pick(round % 3 == 0 ? 400 : 20);
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      if (pick(6) == 0) name += others[pick(others.size())];
      name += run(1 + pick(round % 2 ? 20 : 4));
      while (pick(3) == 0) name += others[pick(others.size())] + run(pick(10));
      names.push_back(name);
      if (pick(5) == 0) names.push_back(name.substr(0, 1 + pick(name.size())));  // a name inside a name
      if (pick(10) == 0) names.push_back(name);                                 // given twice
    }
    names = upper(names);
    names[pick(names.size())][0] = 'a';  // a small letter: never found
    Matchers m(names);
    scan::WordSetMatcher original(names);
    const auto clone = original.clone();
    for (int t = 0; t < 10; ++t) {
      std::string text;
      while (text.size() < 20 + pick(400)) {
        if (pick(3) == 0) {
          std::string name = names[pick(names.size())];
          for (char& c : name) {
            if (pick(4) == 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          }
          text += name;
        } else {
          text += run(pick(18));
        }
        if (pick(4) != 0) text += others[pick(others.size())];
      }
      expect_same(m, text, "round " + std::to_string(round));
      for (bool case_check : {true, false}) {
        std::vector<Hit> want, got;
        original.search(text, case_check, false, want);
        clone->search(text, case_check, false, got);
        ASSERT_EQ(describe(want), describe(got)) << "the clone, round " << round;
      }
      // The same text as a message of lines, in FIRST mode.
      std::vector<std::string> lines;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::min(text.size() - at, 1 + pick(60));
        lines.push_back(text.substr(at, length));
        at += length;
      }
      for (std::size_t e = 0; e < m.fast.size(); ++e) {
        for (bool case_check : {true, false}) {
          ASSERT_EQ(first_by_lines(m.reference, lines, case_check), first_at_once(*m.fast[e], lines, case_check))
              << one_pass_engines[e].label << " round " << round;
        }
      }
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace

namespace {

// FIRST mode over a whole message at once against the line-by-line search:
// the topmost line with an accepted name, the first name of the list on it.
std::string first_by_lines(scan::ReferenceMatcher& reference, const std::vector<std::string>& lines,
                           bool case_check) {
  std::vector<Hit> hits;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    reference.search(lines[j], case_check, true, hits);
    if (!hits.empty()) return "line " + std::to_string(j) + " " + describe(hits);
  }
  return "none";
}

std::string first_at_once(scan::NameMatcher& fast, const std::vector<std::string>& lines, bool case_check) {
  std::string joined;
  std::vector<std::uint32_t> starts;
  for (const auto& line : lines) {
    starts.push_back(static_cast<std::uint32_t>(joined.size()));
    joined += line + " ";
  }
  starts.push_back(static_cast<std::uint32_t>(joined.size()));
  scan::LineHit result;
  if (!fast.first_line(joined, starts, case_check, result)) return "none";
  return "line " + std::to_string(result.line) + " " + describe({result.hit});
}

TEST(MatcherDiff, WholeMessageFirstMode) {
  // Table: a name split over two lines is no hit; one with a leading blank
  // does not take the joining blank; a later line with a lower name loses.
  struct MessageCase {
    std::vector<std::string> names;
    std::vector<std::string> lines;
    std::string want;  // with the upper-case check
  };
  const std::vector<MessageCase> table = {
      {{"Jo Ann", "Lee"}, {"say JO", "ANN to", "and LEE"}, "line 2 (1@4)"},
      {{" Lee", "Kim"}, {"KIM", "LEE"}, "line 0 (1@0)"},
      {{"Kim", "Lee"}, {"", "lee LEE KIM", "KIM"}, "line 1 (0@8)"},
      {{"Ann"}, {"ANNE", "xANN", "ANN."}, "line 2 (0@0)"},
      {{"Bob"}, {"bob", "Bob"}, "line 1 (0@0)"},
      {{"Ann"}, {"", ""}, "none"},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto names = upper(table[i].names);
    Matchers m(names);
    EXPECT_EQ(table[i].want, first_by_lines(m.reference, table[i].lines, true)) << "case " << i;
    for (std::size_t e = 0; e < m.fast.size(); ++e) {
      for (bool case_check : {true, false}) {
        EXPECT_EQ(first_by_lines(m.reference, table[i].lines, case_check),
                  first_at_once(*m.fast[e], table[i].lines, case_check))
            << one_pass_engines[e].label << " case " << i << " case_check=" << case_check;
      }
    }
  }
  // Random messages.
  std::mt19937_64 rng(99);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::string alphabet = "ABNab \t'\x82\x9a";
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> names(1 + pick(8));
    for (auto& name : names) {
      for (std::size_t i = 0, n = pick(5); i < n; ++i) name += alphabet[pick(alphabet.size())];
    }
    names = upper(names);
    Matchers m(names);
    for (int t = 0; t < 10; ++t) {
      std::vector<std::string> lines(1 + pick(6));
      for (auto& line : lines) {
        for (std::size_t i = 0, n = pick(6); i < n; ++i) {
          line += pick(3) == 0 ? names[pick(names.size())] : std::string(1, alphabet[pick(alphabet.size())]);
        }
      }
      for (std::size_t e = 0; e < m.fast.size(); ++e) {
        for (bool case_check : {true, false}) {
          ASSERT_EQ(first_by_lines(m.reference, lines, case_check), first_at_once(*m.fast[e], lines, case_check))
              << one_pass_engines[e].label << " round " << round;
        }
      }
    }
  }
}

}  // namespace
