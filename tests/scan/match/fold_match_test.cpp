// Matching with a fold (-i) through every engine of the program: each pair
// of the encoding found both ways, a small letter with no capital found by
// the plain one, the whole-word rule with the encoding's letters on either
// side, the upper-case check on accented small letters; then every engine
// held to the reference on random texts of accented letters, in both modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/fold.hpp"
#include "support/engines.hpp"

namespace {

using base::Encoding;
using base::Fold;
using scan::Hit;
using testing_support::FoldingEngine;

// Names are upper-cased and then folded before an engine sees them; the text is passed as read,
// and the engine gets the fold for it. The order is kept, because a hit refers to a name by its
// index.
std::vector<std::string> folded_names(const std::vector<std::string>& names, const Fold& fold) {
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(fold.folded(base::upper_cased(name)));
  return out;
}

// A hit is the index of the name followed by the offset in the text, counted from 0 in bytes. In
// UTF-8 an accented letter therefore counts 2: the second name after "MÜLLER " is found at 8 and
// not at 7.
struct FoldCase {
  const char* what;
  Encoding encoding;
  std::vector<std::string> names;  // as in the data file
  std::string text;                // as read
  bool case_check;
  std::vector<Hit> hits;
};

// The parameter is an engine description whose `make` builds a matcher from folded names and a
// fold, so each test below runs once for every engine in the list.
class EveryFoldingMatcher : public ::testing::TestWithParam<FoldingEngine> {};

TEST_P(EveryFoldingMatcher, CaseTable) {
  // With the check on, a small first letter in the text refuses the find, while small letters
  // further on do not matter. The whole-word rule refuses a name with a letter of the encoding on
  // either side, but signs and broken bytes separate. Some literals are split so that a hex escape
  // does not take in a following letter such as "A" or "e".
  const std::vector<FoldCase> cases = {
      {"cp437: small name, capital text", Encoding::cp437, {"M\x81ller"}, "M\x9aLLER", true, {{0, 0}}},
      {"cp437: capital name, small text", Encoding::cp437, {"M\x9aLLER"}, "M\x81ller", true, {{0, 0}}},
      {"cp437: every pair", Encoding::cp437, {"\x81\x82\x84\x94\x86\x91\x87\xa4"},
       "X \x9a\x90\x8e\x99\x8f\x92\x80\xa5", false, {{0, 2}}},
      {"cp437: RENÉ for René", Encoding::cp437, {"Ren\x82"}, "REN\x90 and", true, {{0, 0}}},
      {"cp437: á goes with A", Encoding::cp437, {"Jan"}, "J\xa0n", true, {{0, 0}}},
      {"cp437: and A with á", Encoding::cp437, {"J\xa0n"}, "JAN", true, {{0, 0}}},
      {"cp437: ÿ with Y", Encoding::cp437, {"Y"}, "\x98", false, {{0, 0}}},
      {"cp437: José does not hold Jos", Encoding::cp437, {"Jos"}, "Jos\x82 JOS\x90", false, {}},
      {"cp437: Françoise does not hold Fran", Encoding::cp437, {"Fran", "oise"}, "Fran\x87oise", false, {}},
      {"cp437: an accented letter before", Encoding::cp437, {"Smith"}, "\x82Smith \x90SMITH", false, {}},
      {"cp437: a sign on either side", Encoding::cp437, {"Smith"}, "\xe2Smith\x9b", true, {{0, 1}}},
      {"cp437: the check refuses é first", Encoding::cp437, {"\x90mile"}, "\x82mile", true, {}},
      {"cp437: and passes É", Encoding::cp437, {"\x90mile"}, "\x82mile \x90mile", true, {{0, 6}}},
      {"cp437: without the check é passes", Encoding::cp437, {"\x90mile"}, "\x82mile", false, {{0, 0}}},
      {"cp437: the check refuses á first", Encoding::cp437, {"Alvaro"}, "\xa0lvaro", true, {}},
      {"cp437: ß is a letter", Encoding::cp437, {"Stra"}, "Stra\xe1" "e", false, {}},
      {"latin1: the pairs", Encoding::latin1, {"M\xfcller", "\xc9lise"}, "M\xdcLLER \xe9lise", false,
       {{0, 0}, {1, 7}}},
      {"latin1: José", Encoding::latin1, {"Jos"}, "Jos\xe9", false, {}},
      {"latin1: × separates", Encoding::latin1, {"A"}, "\xd7" "A\xf7", false, {{0, 1}}},
      {"utf8: the pairs", Encoding::utf8, {"M\xc3\xbcller", "\xc5\x81ukasz"},
       "M\xc3\x9cLLER \xc5\x82ukasz", false, {{0, 0}, {1, 8}}},
      {"utf8: Greek and Cyrillic", Encoding::utf8, {"\xce\xa3\xcf\x89", "\xd0\x96\xd0\xb0"},
       "\xcf\x83\xce\xa9 \xd0\xb6\xd0\x90", false, {{0, 0}, {1, 5}}},
      {"utf8: José does not hold Jos", Encoding::utf8, {"Jos"}, "Jos\xc3\xa9", false, {}},
      {"utf8: a letter before", Encoding::utf8, {"Smith"}, "\xc3\xa9Smith", false, {}},
      {"utf8: a dash after", Encoding::utf8, {"Smith"}, "Smith\xe2\x80\x94", true, {{0, 0}}},
      {"utf8: the check refuses é first", Encoding::utf8, {"\xc3\x89mile"}, "\xc3\xa9mile", true, {}},
      {"utf8: a broken sequence next to it", Encoding::utf8, {"Smith"}, "\xa9Smith\xc3", true, {{0, 1}}},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Fold& fold = Fold::of(c.encoding);
    const auto matcher = GetParam().make(folded_names(c.names, fold), &fold);
    // Starts with a hit that no case expects, so a search that adds to the list instead of
    // replacing it fails.
    std::vector<Hit> hits = {{9, 9}};
    matcher->search(c.text, c.case_check, false, hits);
    EXPECT_EQ(hits, c.hits);
    // FIRST mode over the text as one line finds the first of them.
    const std::string joined = c.text + ' ';
    // Line starts with the end of the text as a closing entry, so one line needs two values.
    const std::uint32_t starts[] = {0, static_cast<std::uint32_t>(joined.size())};
    scan::LineHit first;
    // Finding anything at all has to agree between the two modes, and ASSERT stops before the hit
    // is compared if it does not.
    ASSERT_EQ(matcher->first_line(joined, starts, c.case_check, first), !c.hits.empty());
    if (!c.hits.empty()) {
      EXPECT_EQ(first.hit, c.hits.front());
    }
  }
}

// The names as the data file lists them (upper-cased a..z alone): the
// matcher folds them by its fold, so an accented small letter in a name
// finds its capital in the text and the other way round.
TEST_P(EveryFoldingMatcher, FoldsTheNamesAsListed) {
  const std::vector<FoldCase> cases = {
      {"cp437: ü in the name, Ü in the text", Encoding::cp437, {"M\x81LLER"}, "M\x9aLLER", true, {{0, 0}}},
      {"cp437: É in the name, é in the text", Encoding::cp437, {"REN\x90", "REN\x82"}, "Ren\x82", false,
       {{0, 0}, {1, 0}}},
      {"latin1: ü in the name", Encoding::latin1, {"M\xfcLLER"}, "m\xdcller", false, {{0, 0}}},
      {"utf8: ł in the name", Encoding::utf8, {"\xc5\x82UKASZ"}, "\xc5\x81ukasz", false, {{0, 0}}},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Fold& fold = Fold::of(c.encoding);
    const auto matcher = GetParam().make(c.names, &fold);
    std::vector<Hit> hits;
    matcher->search(c.text, c.case_check, false, hits);
    EXPECT_EQ(hits, c.hits);
  }
}

// Random texts of letters, accented letters and separators, against names
// drawn from them: every engine finds what the reference finds, in both
// modes and with the check on and off. A list of 10,000 names or more takes
// the word set in "chosen".
TEST_P(EveryFoldingMatcher, AgreesWithTheReferenceOnRandomText) {
  // One alphabet for each encoding, in the order of `encodings` below; the two are read with the
  // same index. Entries can be several bytes long. The UTF-8 one also has a lone lead byte and a
  // lone continuation byte, so broken sequences turn up in names and texts, and the two together
  // form an é.
  const std::vector<std::vector<std::string>> alphabets = {
      {"a", "A", "e", "\x81", "\x9a", "\x82", "\x90", "\xa0", "\x87", "\x80", "\xe1", "\xe2", " ", "-", "1"},
      {"a", "A", "\xe9", "\xc9", "\xfc", "\xdc", "\xff", "\xdf", "\xd7", " ", "'"},
      {"a", "A", "\xc3\xa9", "\xc3\x89", "\xcf\x83", "\xce\xa3", "\xcf\x82", "\xc5\xbf", "\xe2\x80\x94", "\xc3", "\xa9",
       " ", "."},
  };
  const Encoding encodings[] = {Encoding::cp437, Encoding::latin1, Encoding::utf8};
  // The seed is fixed and the standard defines the sequence, so a failing text comes back on the
  // next run. All draws share this generator: one more or one fewer changes every text after it.
  std::mt19937 random(21);
  for (std::size_t e = 0; e < 3; ++e) {
    const Fold& fold = Fold::of(encodings[e]);
    const auto& alphabet = alphabets[e];
    // Joins 1 to `most` entries of the alphabet, so the result is never empty but can be longer
    // than `most` in bytes. It may contain separators or consist of nothing else, and so may the
    // names made with it.
    const auto word = [&](int most) {
      std::string out;
      const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(most));
      for (int i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
      return out;
    };
    for (const std::size_t list_size : {std::size_t{6}, std::size_t{10000}}) {
      std::vector<std::string> names;
      for (std::size_t i = 0; i < list_size; ++i) names.push_back(word(4));
      // Reference and engine get the same folded list, so names that occur twice in it have the
      // same indexes on both sides.
      const std::vector<std::string> folded = folded_names(names, fold);
      scan::ReferenceMatcher reference(folded, &fold);
      const auto engine = GetParam().make(folded, &fold);
      std::vector<Hit> want, got;
      for (int round = 0; round < 200; ++round) {
        std::string joined;
        // Ends with four entries for three lines: the start of each, noted before its text is
        // added, and the end of the last.
        std::vector<std::uint32_t> starts;
        for (int line = 0; line < 3; ++line) {
          starts.push_back(static_cast<std::uint32_t>(joined.size()));
          // The blank keeps the last word of a line apart from the first of the next; without it
          // two names could run together and the whole-word rule would refuse both.
          joined += word(24) + ' ';
        }
        starts.push_back(static_cast<std::uint32_t>(joined.size()));
        for (const bool check : {false, true}) {
          // The whole joined text is searched first and the full lists compared, so the order of
          // the hits has to match as well as their number.
          reference.search(joined, check, false, want);
          engine->search(joined, check, false, got);
          ASSERT_EQ(got, want) << base::encoding_name(encodings[e]) << " " << joined;
          scan::LineHit expected, found;
          const bool any = reference.first_line(joined, starts, check, expected);
          ASSERT_EQ(engine->first_line(joined, starts, check, found), any) << joined;
          // Line and hit are compared only after a find, since the result of a failed call is not
          // part of the agreement.
          if (any) {
            EXPECT_EQ(found.line, expected.line) << joined;
            EXPECT_EQ(found.hit, expected.hit) << joined;
          }
        }
      }
    }
  }
}

// The name function labels each run with its engine, so a failure shows which one disagrees.
INSTANTIATE_TEST_SUITE_P(Fold, EveryFoldingMatcher, ::testing::ValuesIn(testing_support::folding_engines),
                         testing_support::folding_engine_name);

}  // namespace
