// WORDSNIP.DAT: choosing the format section by the extension, the entries,
// the name list and its blanks, the broken layouts; and the error boxes that
// the program shows for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "support/run_binary.hpp"

namespace {

using datafile::LoadResult;
using datafile::SearchSetup;
using testing_support::crlf;

// The texts make a failed check readable, since an enum class value would print as a bare number
// or bytes. Each enumerator always gives the same literal, so callers may compare either the text
// or the pointer.
const char* result_name(LoadResult r) {
  switch (r) {
    case LoadResult::loaded: return "loaded";
    case LoadResult::no_section: return "no_section";
    case LoadResult::bad_section: return "bad_section";
    case LoadResult::no_names: return "no_names";
    case LoadResult::bad_name: return "bad_name";
  }
  // Reached only by a value outside the cases above. With no default label, a compiler can warn
  // when a new enumerator has no case here.
  return "?";
}

// Loads at two block sizes and checks that both agree.
LoadResult load(const std::string& bytes, const std::string& extension, SearchSetup& setup) {
  LoadResult first{};
  for (std::size_t block : {std::size_t{1}, datafile::LineReader::default_block}) {
    datafile::LineReader reader(block);
    reader.open_source(std::make_unique<input::MemorySource>(bytes), "WORDSNIP.DAT");
    SearchSetup got;
    const LoadResult result = datafile::load_data_file(reader, extension, got);
    reader.close();
    if (block == 1) {
      first = result;
      setup = got;
    } else {
      EXPECT_EQ(result_name(result), result_name(first)) << "block size changed the outcome";
      EXPECT_EQ(got.names, setup.names) << "block size changed the names";
    }
  }
  return first;
}

// The worked example: two sections, the separator, three names and an empty
// last line.
const std::string worked_example = crlf({"MSG CAP", "Msg#", "Subj:", "--- end ---", "TXT", "Date:", "Title:", "====",
                                         "~~", "Johnson", "SMITH  ", " Lee", ""});

// Both sections share the one name list behind the separator. "SMITH  " loses its trailing blanks,
// " Lee" keeps its leading one, and the empty last line gives no name.
TEST(DataFile, WorkedExampleLookups) {
  const std::vector<std::string> names = {"Johnson", "SMITH", " Lee"};
  {
    SearchSetup setup;
    ASSERT_STREQ(result_name(load(worked_example, "MSG", setup)), "loaded");
    EXPECT_EQ(setup.first_line, "Msg#");
    EXPECT_EQ(setup.subject, "Subj:");
    EXPECT_EQ(setup.last_line, "--- end ---");
    EXPECT_EQ(setup.names, names);
  }
  // "TX" has no line of its own. It is found inside the line "TXT", so both extensions must give
  // the same three entries.
  for (const char* extension : {"TXT", "TX"}) {
    SCOPED_TRACE(extension);
    SearchSetup setup;
    ASSERT_STREQ(result_name(load(worked_example, extension, setup)), "loaded");
    EXPECT_EQ(setup.first_line, "Date:");
    EXPECT_EQ(setup.subject, "Title:");
    EXPECT_EQ(setup.last_line, "====");
    EXPECT_EQ(setup.names, names);
  }
  {
    SearchSetup setup;
    EXPECT_STREQ(result_name(load(worked_example, "DOC", setup)), "no_section");
  }
  {
    // "Date:" is the first line with a capital D; its three entries run
    // into the separator line.
    SearchSetup setup;
    EXPECT_STREQ(result_name(load(worked_example, "D", setup)), "bad_section");
  }
}

// The loader tells where the chosen section and the name list stand.
TEST(DataFile, WhereTheSectionAndTheNamesStand) {
  struct Case {
    const char* extension;
    std::uint64_t section_line;
    const char* extension_line;
  };
  for (const Case& c : {Case{"MSG", 1, "MSG CAP"}, Case{"TXT", 5, "TXT"}}) {
    SearchSetup setup;
    ASSERT_STREQ(result_name(load(worked_example, c.extension, setup)), "loaded");
    EXPECT_EQ(setup.section_line, c.section_line);
    EXPECT_EQ(setup.section_extensions, c.extension_line);
    EXPECT_EQ(setup.first_name_line, 10u);  // the line after the separator on line 9
  }
}

// One row of the layout table: the bytes of a data file, the extension looked up in it and the
// expected outcome.
struct LayoutCase {
  const char* what;
  std::string bytes;
  std::string extension;
  LoadResult result;
  std::vector<std::string> names;  // when loaded
};

// A complete section with its separator but no names, so a row that appends lines to it varies the
// name list alone.
const std::string section = crlf({"MSG", "From:", "Subj:", "---", "~~"});

TEST(DataFile, LayoutTable) {
  // The failures fall into three kinds. no_section: no line before the separator holds the
  // extension and has a line after it. bad_section: such a line was found, but three entries and
  // then a line of exactly "~~" do not follow. no_names: the layout is right, but only blank
  // lines, or none, follow the separator. The LF-only file is no_section because its single line,
  // though it holds "MSG", is also the last.
  const std::vector<LayoutCase> cases = {
      {"trailing blanks go, a leading blank stays", section + crlf({"SMITH  ", "  Lee", "Jo Ann "}), "MSG",
       LoadResult::loaded, {"SMITH", "  Lee", "Jo Ann"}},
      {"only blanks are trimmed, tabs stay", section + crlf({"Tab\t", "Tab\t  ", "\tLead"}), "MSG",
       LoadResult::loaded, {"Tab\t", "Tab\t", "\tLead"}},
      {"empty names inside the list stay", section + crlf({"A", "", "   ", "B"}), "MSG", LoadResult::loaded,
       {"A", "", "", "B"}},
      {"empty names at the end are dropped", section + crlf({"A", "B", "", "  ", ""}), "MSG", LoadResult::loaded,
       {"A", "B"}},
      {"a later ~~ is a name", section + crlf({"A", "~~", "B"}), "MSG", LoadResult::loaded, {"A", "~~", "B"}},
      {"Ctrl-Z after the last name", section + crlf({"A", "B"}) + "\x1a" "C\r\n", "MSG", LoadResult::loaded,
       {"A", "B"}},
      {"Ctrl-Z right behind the last name", section + "A\r\nB\x1a\r\nC\r\n", "MSG", LoadResult::loaded, {"A", "B"}},
      {"no line end after the last name", section + "A\r\nB", "MSG", LoadResult::loaded, {"A", "B"}},
      {"lone CR line ends", "MSG\rFrom:\rSubj:\r---\r~~\rA\rB\r", "MSG", LoadResult::loaded, {"A", "B"}},
      {"code page 437 bytes in a name", section + crlf({"M\x81ller", "\xE1"}), "MSG", LoadResult::loaded,
       {"M\x81ller", "\xE1"}},
      {"the first section that applies wins", crlf({"MSG", "one", "s1", "e1", "MSG", "two", "s2", "e2", "~~", "A"}),
       "MSG", LoadResult::loaded, {"A"}},
      {"an extension line in small letters is never found", crlf({"msg", "a", "b", "c", "~~", "A"}), "MSG",
       LoadResult::no_section, {}},
      {"no separator and no extension", crlf({"TXT", "a", "b", "c"}), "MSG", LoadResult::no_section, {}},
      {"the extension line is the last line", crlf({"TXT", "a", "b", "c", "MSG"}), "MSG", LoadResult::no_section,
       {}},
      {"the extension only after the separator", crlf({"TXT", "a", "b", "c", "~~", "MSG"}), "MSG",
       LoadResult::no_section, {}},
      {"an empty data file", "", "MSG", LoadResult::no_section, {}},
      {"an LF-only data file is one line", "MSG\nFrom:\nSubj:\n---\n~~\nA\n", "MSG", LoadResult::no_section, {}},
      {"a separator among the entries", crlf({"MSG", "From:", "~~", "A", "B"}), "MSG", LoadResult::bad_section, {}},
      {"the file ends inside the entries", crlf({"MSG", "From:"}), "MSG", LoadResult::bad_section, {}},
      {"no separator after the entries", crlf({"MSG", "From:", "Subj:", "---", "A", "B"}), "MSG",
       LoadResult::bad_section, {}},
      {"a separator with a trailing blank is none", crlf({"MSG", "From:", "Subj:", "---", "~~ ", "A"}), "MSG",
       LoadResult::bad_section, {}},
      {"three tildes are no separator", crlf({"MSG", "From:", "Subj:", "---", "~~~", "A"}), "MSG",
       LoadResult::bad_section, {}},
      {"the separator is the last line", crlf({"MSG", "From:", "Subj:", "---", "~~"}), "MSG", LoadResult::no_names,
       {}},
      {"the separator without a line end", "MSG\r\nFrom:\r\nSubj:\r\n---\r\n~~", "MSG", LoadResult::no_names, {}},
      {"only blank lines after the separator", section + crlf({"", "   ", ""}), "MSG", LoadResult::no_names, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    SearchSetup setup;
    const LoadResult result = load(c.bytes, c.extension, setup);
    EXPECT_STREQ(result_name(result), result_name(c.result));
    // The names are compared only after a successful load; rows that fail leave their list empty.
    if (c.result == LoadResult::loaded) {
      EXPECT_EQ(setup.names, c.names);
      // Beside them, the same names in capitals: what the scan searches for.
      std::vector<std::string> upper = c.names;
      // The expected capitals come from base::upper_case itself, so this checks that search_names
      // matches names entry by entry, as in "Jo Ann" and "JO ANN", not how single bytes are
      // converted.
      for (std::string& name : upper) base::upper_case(name);
      EXPECT_EQ(setup.search_names, upper);
    }
  }
}

// Trimming is for names only. The empty second line is a valid entry too: it counts as the
// subject, which puts the separator on the fifth line, where it belongs.
TEST(DataFile, EntriesKeepTheirBlanks) {
  SearchSetup setup;
  ASSERT_STREQ(result_name(load(crlf({"CAP", "  Msg ", "", "--- ", "~~", "A"}), "CAP", setup)), "loaded");
  EXPECT_EQ(setup.first_line, "  Msg ");
  EXPECT_EQ(setup.subject, "");
  EXPECT_EQ(setup.last_line, "--- ");
}

TEST(DataFile, ErrorTexts) {
  EXPECT_EQ(datafile::load_error_message(LoadResult::no_section), "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT");
  // The box holds messages of 30 to 66 characters.
  for (LoadResult r : {LoadResult::no_section, LoadResult::bad_section, LoadResult::no_names}) {
    const std::size_t length = datafile::load_error_message(r).size();
    EXPECT_GE(length, 30u) << result_name(r);
    EXPECT_LE(length, 66u) << result_name(r);
  }
}

// Through the program: the kind 1 box over the title frame, before the set-up
// menu, with nothing created.

// The message line of a kind 1 box (row 10) for a message of `length` bytes.
std::string box_message_row(const std::string& message) {
  const int length = static_cast<int>(message.size());
  int c = (80 - length) / 2;
  // For 45 bytes, 35 / 2 is 17 and a half, which goes to 18; left is then 12 and right 68, with
  // five blanks on each side. For 43 bytes, 18 and a half also goes to 18, and the right side gets
  // seven blanks. Even lengths have five on the left and six on the right.
  if ((80 - length) % 2 != 0) c += c % 2;  // a half goes to the even neighbour
  const int left = c - 6;
  const int right = 86 - c;
  // The three bytes are the UTF-8 form of the double vertical line, which fills one column. The
  // row ends at the right border, with no blanks after it.
  return std::string(static_cast<std::size_t>(left - 1), ' ') + "\xE2\x95\x91" +
         std::string(static_cast<std::size_t>(c - left - 1), ' ') + message +
         std::string(static_cast<std::size_t>(right - c - length), ' ') + "\xE2\x95\x91";
}

// Looks anywhere on the screen, for texts whose position does not matter; the message row itself
// is compared exactly.
bool screen_shows(const testing_support::RunResult& run, const std::string& text) {
  return run.screen.find(text) != std::string::npos;
}

TEST(DataFileRun, LoadingFailuresShowTheKindOneBox) {
  struct BoxCase {
    const char* what;
    std::string data_file;
    std::string message_file;
    std::string message;
  };
  const std::vector<BoxCase> cases = {
      {"no section for DOC", worked_example, "news.doc", "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT"},
      {"the D section runs into the separator", worked_example, "news.d", "BAD FORMAT SECTION IN WORDSNIP.DAT"},
      {"no separator after the section", crlf({"MSG", "From:", "Subj:", "---", "Smith"}), "news.msg",
       "BAD FORMAT SECTION IN WORDSNIP.DAT"},
      {"no names after the separator", crlf({"MSG", "From:", "Subj:", "---", "~~", "", "  "}), "news.msg",
       "NO NAMES TO SEARCH FOR IN WORDSNIP.DAT"},
      {"an empty data file", "", "news.msg", "FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::Scratch scratch;
    scratch.write("WORDSNIP.DAT", c.data_file);
    // The message file is present and holds a name, so only the data file can be what stops the
    // run.
    scratch.write(c.message_file, crlf({"From: x", "Subj: y", "Smith", "---"}));
    // Enter and letters do not close the box; the script's end gives Esc.
    const auto run = testing_support::run_wordsnip(scratch, {c.message_file}, "\rFNx");
    // The program exits with 0 even though loading failed, so the failure shows on the screen
    // alone.
    EXPECT_EQ(run.exit_status, 0);
    // rows counts from 0, so row 10 of the screen is rows[9].
    EXPECT_EQ(run.rows[9], box_message_row(c.message));
    EXPECT_TRUE(screen_shows(run, "Syntax = WORDSNIP [d:][path]filename.ext"));
    EXPECT_TRUE(screen_shows(run, "Press Esc key to exit..."));
    EXPECT_FALSE(screen_shows(run, "SET-UP MENU")) << run.screen;
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", c.message_file}));
  }
}

// The lookup itself tells capitals from small letters, so this passes only if the program turns
// "txt" into capitals first. The results file takes the extension in capitals as well, and the
// name is reported as "JOHNSON" although the data file spells it "Johnson".
TEST(DataFileRun, ExtensionTypedInSmallLettersFindsItsSection) {
  testing_support::Scratch scratch;
  scratch.write("WORDSNIP.DAT", worked_example);
  scratch.write("news.txt", crlf({"Date: 1", "Title: about Johnson", "Johnson was here", "===="}));
  const auto run = testing_support::run_wordsnip(scratch, {"news.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(screen_shows(run, "COMPLETED")) << run.screen;
  const std::string results = scratch.read("NEWSSRT.TXT");
  EXPECT_NE(results.find("***  Name found:  JOHNSON"), std::string::npos) << results;
}

TEST(DataFileRun, DataFileIsFoundWhateverTheCaseOfItsName) {
  testing_support::Scratch scratch;
  scratch.write("wordsnip.dat", worked_example);
  // No listed name occurs in this message, yet the run completes and still creates the results
  // file.
  scratch.write("news.msg", crlf({"Msg# 1", "Subj: x", "---"}));
  const auto run = testing_support::run_wordsnip(scratch, {"news.msg"}, "\r");
  EXPECT_TRUE(screen_shows(run, "COMPLETED")) << run.screen;
  EXPECT_TRUE(scratch.exists("NEWSSRT.MSG"));
}

// A missing data file gives a different text from an empty one, which reports the extension as not
// found. The run ends before the set-up menu, and the directory still holds just the message file.
TEST(DataFileRun, MissingDataFileIsFileNotFound) {
  testing_support::Scratch scratch;
  scratch.write("news.msg", crlf({"Msg# 1", "Subj: x", "---"}));
  const auto run = testing_support::run_wordsnip(scratch, {"news.msg"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(screen_shows(run, "File not found")) << run.screen;
  EXPECT_FALSE(screen_shows(run, "SET-UP MENU"));
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"news.msg"});
}

}  // namespace
