// Name matching over a message, through every engine: FIRST and ALL mode on
// a message buffer and its commit, and the limit of the joined text. (The
// word rule itself is tested in match/word_rule_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "console/settings.hpp"
#include "scan/commit.hpp"
#include "scan/framer.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/reports.hpp"
#include "scan/search.hpp"
#include "support/run_binary.hpp"
#include "support/engines.hpp"

namespace {

using testing_support::MatcherEngine;

// The list is taken by value, so the folding works on a copy and a shared constant such as
// example_names keeps its own case.
std::vector<std::string> upper(std::vector<std::string> names) {
  for (auto& name : names) base::upper_case(name);
  return names;
}

// The search of a message buffer and its commit, with the results file in a
// scratch folder and the progress screen's marks counted, through each engine.

class Marks : public scan::CommitScreen {
 public:
  void count_message() override { ++searched; }
  // Names arrive numbered from 1, so Smith, at index 0 of the list, is marked as 1. The order of
  // the calls is kept, which lets the tests check list order as well as the set of names.
  void mark_hit(int k) override { marked.push_back(k); }
  std::vector<int> marked;
  long long searched = 0;
};

class SearchRun {
 public:
  // create_directory returns false when the folder already exists, so the loop draws another
  // number until it has made a folder of its own. Runs side by side therefore do not share a
  // results file, and the destructor removes nothing that was there before.
  explicit SearchRun(const MatcherEngine& engine) : engine_(engine) {
    std::random_device rd;
    for (;;) {
      dir_ = std::filesystem::temp_directory_path() / ("wordsnip-search-" + std::to_string(rd()));
      if (std::filesystem::create_directory(dir_)) break;
    }
  }
  ~SearchRun() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Searches and commits `lines` (lines 1..n) and returns the hit header
  // text written.
  std::string search(const std::vector<std::string>& names, const std::vector<std::string>& lines, bool all_mode,
                     bool case_check) {
    names_ = upper(names);
    scan::MessageBuffer buffer;
    for (const std::string& line : lines) buffer.add_line(line);
    console::Settings settings;
    settings.all_mode = all_mode;
    settings.upper_case_check = case_check;
    scan::Reports reports;
    const std::string results = (dir_ / "MAILSRT.CAP").string();
    reports.create({"MAIL.CAP", results, "", ""}, base::FileIdentity{});
    const auto matcher = engine_.make(names_);
    scan::MessageHits found;
    hits = Recorded{};
    marks = Marks{};
    scan::search_message(buffer, settings, *matcher, found);
    scan::MessageCommit commit(names_, all_mode, reports, marks);
    commit.commit(buffer, found);
    hits.hit = found.any();
    hits.hit_line = found.line;
    hits.hit_name = found.line > 0 ? static_cast<int>(found.found.front().name) + 1 : 0;
    hits.hit_position = found.any() ? found.found.back().position + 1 : 0;
    reports.close_all();
    std::ifstream in(results, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    const std::string header = testing_support::results_header("MAIL.CAP");
    EXPECT_EQ(all.str().substr(0, header.size()), header);
    // The copy of the message follows its separator.
    const std::string written = all.str().substr(header.size());
    return written.substr(0, written.find("\n\r\r\n"));
  }

  // The hits as the cases give them: the line and the name (from 1) of a
  // FIRST mode hit, and the column (from 1) of the last name found.
  struct Recorded {
    bool hit = false;
    int hit_line = 0;
    int hit_name = 0;
    std::size_t hit_position = 0;
  };
  Recorded hits;
  Marks marks;

 private:
  // Held by reference: the engine must outlive the run, as the test parameter does.
  const MatcherEngine& engine_;
  std::filesystem::path dir_;
  std::vector<std::string> names_;
};

const std::vector<std::string> example_names = {"Smith", "Lee", "Jo Ann"};
// LEEDS and Smithers hold listed names inside longer words and must be rejected; "jo ann" passes
// only with the upper-case check off. The last string is the end line, which is not searched.
const std::vector<std::string> example_message = {"Msg 12 From: ANNE LEEDS", "Subj: lunch with jo ann",
                                                  "Smithers said Lee and Smith agree.", "---"};

class MessageSearch : public ::testing::TestWithParam<MatcherEngine> {};

TEST_P(MessageSearch, WorkedExampleFirstMode) {
  SearchRun run(GetParam());
  EXPECT_EQ(run.search(example_names, example_message, false, true), "\n\r\n\r***  Name found:  SMITH");
  EXPECT_TRUE(run.hits.hit);
  EXPECT_EQ(run.hits.hit_line, 3);
  EXPECT_EQ(run.hits.hit_name, 1);
  EXPECT_EQ(run.hits.hit_position, 23u);
  EXPECT_EQ(run.marks.marked, std::vector<int>{1});

  EXPECT_EQ(run.search(example_names, example_message, false, false), "\n\r\n\r***  Name found:  JO ANN");
  EXPECT_EQ(run.hits.hit_line, 2);
  EXPECT_EQ(run.hits.hit_name, 3);
  EXPECT_EQ(run.hits.hit_position, 18u);
  EXPECT_EQ(run.marks.marked, std::vector<int>{3});
}

TEST_P(MessageSearch, WorkedExampleAllMode) {
  SearchRun run(GetParam());
  EXPECT_EQ(run.search(example_names, example_message, true, true), "\n\r\n\r***  Names found:  SMITH, LEE");
  EXPECT_EQ(run.marks.marked, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.hits.hit_line, 0);
  EXPECT_EQ(run.hits.hit_position, 63u);  // the last one accepted: LEE

  EXPECT_EQ(run.search(example_names, example_message, true, false),
            "\n\r\n\r***  Names found:  SMITH, LEE, JO ANN");
  EXPECT_EQ(run.marks.marked, (std::vector<int>{1, 2, 3}));
  // JO ANN is now last in the list order: 24 + 17 = 41, column 42, although LEE and SMITH stand
  // further on in the text.
  EXPECT_EQ(run.hits.hit_position, 42u);
}

struct MessageCase {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> lines;
  bool all_mode;
  bool case_check;
  std::vector<int> marked;  // names recorded, from 1, in order
  // Stays 0 in ALL mode and when nothing is found.
  int hit_line;             // FIRST mode
  // A column from 1, within the line in FIRST mode and within the joined text in ALL mode. For
  // "Msg bob", "x", "Bob here" the last line starts at offset 8 + 2 = 10, so Bob is at 11.
  std::size_t hit_position;
};

TEST_P(MessageSearch, CaseTable) {
  const std::vector<MessageCase> cases = {
      {"the end line is never searched", {"Smith"}, {"Msg 1", "text", "Smith"}, false, true, {}, 0, 0},
      {"the end line is never searched (ALL)", {"Smith"}, {"Msg 1", "text", "Smith"}, true, true, {}, 0, 0},
      {"the start line is searched", {"Smith"}, {"Msg from Smith", "---"}, false, true, {1}, 1, 10},
      {"FIRST stops at the topmost line", {"Lee", "Smith"}, {"Msg", "Smith", "Lee", "---"}, false, true, {2}, 2, 1},
      {"FIRST takes the list order on a line", {"Lee", "Smith"}, {"Msg", "Smith and Lee", "---"}, false, true, {1},
       2, 11},
      {"FIRST: a name failing the check on one line, found on a later one", {"Bob"}, {"bob", "Bob", "---"}, false,
       true, {1}, 2, 1},
      {"ALL: bob then Bob is found at Bob", {"Bob"}, {"Msg bob", "x", "Bob here", "---"}, true, true, {1}, 0, 11},
      {"Smiths Smith at a line end (FIRST)", {"Smith"}, {"Msg", "Smiths Smith", "---"}, false, true, {1}, 2, 8},
      {"ANNE ANN. (FIRST)", {"Ann"}, {"ANNE ANN.", "---"}, false, true, {1}, 1, 6},
      {"ANNE ANN. (ALL)", {"Ann"}, {"ANNE ANN.", "---"}, true, true, {1}, 0, 6},
      {"a blank across a line end (ALL)", {"Jo Ann"}, {"Msg from JO", "ANN said hi", "---"}, true, true, {1}, 0, 10},
      {"a blank across a line end is not found in FIRST mode", {"Jo Ann"}, {"Msg from JO", "ANN said hi", "---"},
       false, true, {}, 0, 0},
      {"across a line end only when the line ends exactly", {"Jo Ann"}, {"Msg from JO ", "ANN", "---"}, true, true,
       {}, 0, 0},
      {"ALL: a name once however often it stands", {"Lee"}, {"Lee", "Lee Lee", "---"}, true, true, {1}, 0, 1},
      {"an empty name never hits (FIRST)", {"", "Lee"}, {"Msg", "text", "---"}, false, false, {}, 0, 0},
      {"an empty name never hits (ALL)", {"", "Lee"}, {"Msg", "Lee", "---"}, true, false, {2}, 0, 5},
      {"an empty line yields nothing", {"Lee"}, {"", "", "---"}, false, false, {}, 0, 0},
      {"the size notice is searched like a line", {"Message"}, {"Msg", std::string(scan::size_notice), "---"},
       false, true, {1}, 2, 5},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    SearchRun run(GetParam());
    run.search(c.names, c.lines, c.all_mode, c.case_check);
    EXPECT_EQ(run.marks.marked, c.marked);
    EXPECT_EQ(run.hits.hit, !c.marked.empty());
    EXPECT_EQ(run.hits.hit_line, c.hit_line);
    if (!c.marked.empty()) {
      EXPECT_EQ(run.hits.hit_position, c.hit_position);
    }
  }
}

// The joined text of ALL mode may hold 32,767 characters, the blank after each searched line
// included; the end line does not count.
TEST_P(MessageSearch, JoinedTextOverTheLimitIsIllegalFunctionCall) {
  SearchRun run(GetParam());
  // Two lines and their blanks: 16,383 + 1 + 16,383 + 1 = 32,768 characters.
  const std::vector<std::string> too_long = {std::string(16383, 'a'), std::string(16383, 'b'), "---"};
  try {
    run.search({"Lee"}, too_long, true, true);
    ADD_FAILURE() << "no failure";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(failure.description(), "Illegal function call");
    EXPECT_NE(failure.where().find('1'), std::string::npos) << failure.where();
  }
  // One character less is the longest text that can be held.
  const std::vector<std::string> longest = {std::string(16383, 'a'), std::string(16380, 'b') + " L", "---"};
  EXPECT_NO_THROW(run.search({"L"}, longest, true, true));
  EXPECT_EQ(run.marks.marked, std::vector<int>{1});
  EXPECT_EQ(run.hits.hit_position, 32766u);
  // FIRST mode has no joined text.
  EXPECT_NO_THROW(run.search({"Lee"}, too_long, false, true));
}

INSTANTIATE_TEST_SUITE_P(Matchers, MessageSearch, ::testing::ValuesIn(testing_support::every_engine),
                         testing_support::engine_name);

}  // namespace
