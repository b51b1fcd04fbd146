// The spellings a name is searched by: the groups of --variants, the plain
// spellings of --translit in each encoding with their bound, and the loader
// that prepares them (and the names given on the command line) as it
// prepares the data file's names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text_rules.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "datafile/spellings.hpp"
#include "input/byte_source.hpp"
#include "support/run_binary.hpp"

namespace {

using base::Encoding;
using Strings = std::vector<std::string>;
using testing_support::crlf;

TEST(Spellings, GroupsAreCutAtTheBarsWithoutBlanksAtTheEndsOrEmptyParts) {
  const struct {
    const char* name;
    Strings spellings;
  } cases[] = {
      {"Smith|Smyth|Smithe", {"Smith", "Smyth", "Smithe"}},
      {" Smith | Smyth ", {"Smith", "Smyth"}},
      {"Jo Ann|Joann", {"Jo Ann", "Joann"}},
      {"|Smith||Smyth|", {"Smith", "Smyth"}},
      {"Smith|Smith|smith", {"Smith", "smith"}},  // the same bytes once; case is the loader's
      {"| |", {}},
      {"Smith", {"Smith"}},
  };
  for (const auto& c : cases) EXPECT_EQ(datafile::group_spellings(c.name), c.spellings) << c.name;
}

TEST(Spellings, AccentedLettersGiveTheirPlainSpellingsInEachEncoding) {
  const struct {
    const char* what;
    std::string name;
    Encoding encoding;
    Strings spellings;
  } cases[] = {
      {"utf-8 umlaut", "Müller", Encoding::utf8, {"Müller", "Mueller", "Muller"}},
      {"cp437 umlaut (129)", "M\x81ller", Encoding::cp437, {"M\x81ller", "Mueller", "Muller"}},
      {"latin-1 umlaut (252)", "M\xfcller", Encoding::latin1, {"M\xfcller", "Mueller", "Muller"}},
      {"a capital takes capitals", "Ødegaard", Encoding::utf8, {"Ødegaard", "OEdegaard", "Odegaard"}},
      {"latin-1 capital (216)", "\xd8stby", Encoding::latin1, {"\xd8stby", "OEstby", "Ostby"}},
      {"sharp s, one form", "Strauß", Encoding::utf8, {"Strauß", "Strauss"}},
      {"cp437 sharp s (225)", "Strau\xe1", Encoding::cp437, {"Strau\xe1", "Strauss"}},
      {"two letters, every combination", "Åsæ", Encoding::utf8, {"Åsæ", "Åsae", "AAsæ", "AAsae", "Asæ", "Asae"}},
      {"one form each", "Renée", Encoding::utf8, {"Renée", "Renee"}},
      {"l with stroke, utf-8 only", "Łukasz", Encoding::utf8, {"Łukasz", "Lukasz"}},
      {"no accent: unchanged", "Smith", Encoding::cp437, {"Smith"}},
      {"a sign is no letter", "Caf\x9c", Encoding::cp437, {"Caf\x9c"}},  // the pound sign of cp437
      {"broken utf-8 stays", "M\xfcller", Encoding::utf8, {"M\xfcller"}},
  };
  for (const auto& c : cases) EXPECT_EQ(datafile::plain_spellings(c.name, c.encoding), c.spellings) << c.what;
}

TEST(Spellings, ANameOfTooManyCombinationsGivesThreeSpellings) {
  // Six letters of three choices: 729 combinations, over the bound.
  const std::string name = "üöäüöä";
  const Strings three = {name, "ueoeaeueoeae", "uoauoa"};
  EXPECT_EQ(datafile::plain_spellings(name, Encoding::utf8), three);
  // Three of them: 27, under it, every one.
  EXPECT_EQ(datafile::plain_spellings("üöä", Encoding::utf8).size(), 27u);
}

// The data file of one section whose list is `names`, loaded by `rules`.
datafile::SearchSetup loaded(const Strings& names, const base::TextRules& rules,
                             datafile::LoadResult want = datafile::LoadResult::loaded) {
  Strings lines = {"CAP", "Msg", "Subj:", "---", "~~"};
  lines.insert(lines.end(), names.begin(), names.end());
  datafile::LineReader reader;
  reader.open_source(std::make_unique<input::MemorySource>(crlf(lines)), "WORDSNIP.DAT");
  datafile::SearchSetup setup;
  EXPECT_EQ(static_cast<int>(datafile::load_data_file(reader, "CAP", setup, rules)), static_cast<int>(want));
  return setup;
}

TEST(Spellings, TheLoaderGroupsExpandsAndUpperCasesEachSpellingUnderItsName) {
  base::TextRules rules;
  rules.variants = true;
  rules.translit = true;
  rules.encoding = Encoding::utf8;
  const datafile::SearchSetup setup = loaded({"Smith|Smyth", "", "Müller|Miller", "Lee", "| |"}, rules);
  EXPECT_EQ(setup.names, (Strings{"Smith", "", "Müller", "Lee", ""}));
  EXPECT_EQ(setup.search_names, (Strings{"SMITH", "", "MüLLER", "LEE", ""}));
  EXPECT_EQ(setup.spellings, (Strings{"SMITH", "SMYTH", "", "MüLLER", "MUELLER", "MULLER", "MILLER", "LEE", ""}));
  EXPECT_EQ(setup.spelling_of, (std::vector<std::uint32_t>{0, 0, 1, 2, 2, 2, 2, 3, 4}));
  // With -i by the encoding's fold, and two spellings that fold alike count once.
  rules.fold_case = true;
  const datafile::SearchSetup folded = loaded({"Müller|MÜLLER"}, rules);
  EXPECT_EQ(folded.spellings, (Strings{"MÜLLER", "MUELLER", "MULLER"}));
}

TEST(Spellings, WithoutTheOptionsABarIsAByteAndEachNameItsOneSpelling) {
  const datafile::SearchSetup setup = loaded({"Smith|Smyth", "Müller"}, {});
  EXPECT_EQ(setup.search_names, (Strings{"SMITH|SMYTH", "MüLLER"}));
  EXPECT_TRUE(setup.spellings.empty());
  EXPECT_TRUE(setup.spelling_of.empty());
}

TEST(Spellings, GivenNamesTakeTheListsPlaceAndTellWhereEachWasGiven) {
  base::TextRules rules;
  rules.names_utf8 = true;
  rules.given_names = std::make_shared<const std::vector<base::GivenName>>(std::vector<base::GivenName>{
      {"Baker  ", "-e", 1}, {"Østergaard", "names.txt", 4}, {"", "names.txt", 5}, {"Chen", "names.txt", 6}});
  // The data file's own list goes unread, even when it has none.
  const datafile::SearchSetup setup = loaded({}, rules);
  EXPECT_TRUE(setup.names_given);
  EXPECT_EQ(setup.search_names, (Strings{"BAKER", "", "", "CHEN"}));
  ASSERT_EQ(setup.left_out.size(), 1u);
  EXPECT_EQ(setup.left_out_at(1), &setup.left_out.front());
  EXPECT_EQ(datafile::name_fault_text(setup.left_out.front(), "WORDSNIP.DAT"),
            "the name \"Østergaard\" (line 4 of names.txt) has a character (U+00D8) that cp437 cannot hold");
  // A name of -e that is no UTF-8 ends the load, named by its place.
  rules.given_names = std::make_shared<const std::vector<base::GivenName>>(
      std::vector<base::GivenName>{{"Lee", "-e", 1}, {"M\xfcller", "-e", 2}});
  const datafile::SearchSetup bad = loaded({"Smith"}, rules, datafile::LoadResult::bad_name);
  EXPECT_EQ(datafile::name_fault_text(bad.name_fault, "WORDSNIP.DAT"),
            "the name on -e number 2 is not UTF-8 (--names-utf8 reads names as UTF-8)");
  EXPECT_EQ(datafile::load_error_message(datafile::LoadResult::bad_name, "WORDSNIP.DAT", bad.name_fault),
            "NAME 2 OF -e IS NOT UTF-8");
}

}  // namespace
