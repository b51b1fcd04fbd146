// The built program's screens, headless: the set-up menu with its keys, Esc
// on the menu, and the progress screen at the end of a search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/expected_screen.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::ExpectedScreen;
using testing_support::MenuValues;
using testing_support::run_wordsnip;
using testing_support::Scratch;

const std::string data_file = crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "Jo Ann"});
// Message 1 holds Smith, message 2 no name, message 3 both Lee and Jo Ann. So FIRST mode counts 2
// hits, ALL mode 3, and message 2 is left for the LEFTOVER file.
const std::string capture = crlf({"Msg 1 from Anne", "Subj: lunch", "Smith said hi.", "---", "Msg 2", "Subj: none",
                                  "nothing here", "---", "Msg 3", "Subj: jo", "JO ANN and Lee", "---"});

// The scratch member is built before the constructor's body runs, though it is declared below it,
// so the writes have a folder to go to.
struct Folder {
  Folder() {
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", capture);
  }
  Scratch scratch;
};

struct MenuCase {
  const char* name;
  std::string keys;  // then the script runs out: Esc
  MenuValues values;
};

class MenuThroughTheProgram : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuThroughTheProgram, EscLeavesTitleMenuAndNoticeAndCreatesNothing) {
  Folder f;
  // Both runs share one folder, so a file left by the first would also show in the second.
  for (bool no_color : {false, true}) {
    const auto run = run_wordsnip(f.scratch, {"capture.txt"}, GetParam().keys, {{}, no_color});
    EXPECT_EQ(run.exit_status, 0);
    testing_support::expect_rows(run.rows, testing_support::menu_screen(GetParam().values));
    EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
  }
}

// Arguments follow the field order of MenuValues. The speed keeps its leading space, as in " 5",
// because rows are compared as shown.
MenuValues values(std::string subject, std::string mode, std::string leftover, std::string upper, std::string sound,
                  std::string speed) {
  return {std::move(subject), std::move(mode), std::move(leftover), std::move(upper), std::move(sound),
          std::move(speed)};
}

// Letters work in either case and toggle, so "ss" ends at the defaults. "\x1b" "F" is split
// because F is a hex digit and would join the escape; the F behind Esc must change nothing. The
// function keys need an explicit length, since their NUL bytes would end a plain C string.
INSTANTIATE_TEST_SUITE_P(
    Screens, MenuThroughTheProgram,
    ::testing::Values(MenuCase{"Defaults", "", {}}, MenuCase{"EscAtOnce", "\x1b" "F", {}},
                      MenuCase{"SpeedRating1", "LSF\x1b", values("YES", "FIRST", "YES", "YES", "ON", " 1")},
                      MenuCase{"SpeedRating10", "nu", values("NO", "ALL", "NO", "NO", "OFF", " 10")},
                      MenuCase{"ToggleTwice", "ss", {}},
                      MenuCase{"SmallF", "f", values("YES", "FIRST", "NO", "YES", "OFF", " 5")},
                      MenuCase{"FunctionKeyIgnored", std::string("\0;\0D", 4), {}}),
    [](const ::testing::TestParamInfo<MenuCase>& param_info) { return std::string(param_info.param.name); });

const std::string header_row3 = " for FIRST Names, Sound OFF, and UPPER CASE Check";

TEST(Screens, CompletedSearchWithTheDefaults) {
  Folder f;
  // Return starts the search; the script then runs out, which counts as the Esc that the final
  // banner waits for.
  const auto run = run_wordsnip(f.scratch, {"capture.txt"}, "\r");
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s = testing_support::progress_frame(header_row3);
  // The report name is CAPTU, the first five letters of the capture's name, plus SRT. The text
  // fills columns 4 to 23, so blanking starts at 24.
  s.at(2, 4, "CAPTUSRT.TXT created").blank(2, 24, 52);
  s.blank(3, 4, 57);
  // FIRST mode: one hit a message, the first name of the list on the line.
  s.at(2, 74, " 3 ").at(3, 74, " 2 ");
  s.at(5, 10, "\xB4 WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.. \xC3");
  // A star goes in the column before a name that was hit. Jo Ann has none: message 3 stops at Lee,
  // which is earlier in the list.
  s.at(6, 4, "*Smith").at(6, 19, "*Lee").at(6, 35, "Jo Ann");
  testing_support::expect_rows(run.rows, s);
  EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"CAPTUSRT.TXT", "WORDSNIP.DAT", "capture.txt"}));
}

TEST(Screens, CompletedSearchCreatingEveryFile) {
  Folder f;
  // F and L add the two extra files, N selects ALL names and U turns the upper-case check off.
  const auto run = run_wordsnip(f.scratch, {"capture.txt"}, "FLNU\r", {{}, true});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s = testing_support::progress_frame(" for ALL Names, Sound OFF, and NO UPPER CASE Check",
                                                     " Creating SUBJECT File and LEFTOVER File");
  s.at(2, 4, "CAPTUSRT.TXT created").blank(2, 24, 52);
  s.at(3, 4, "CAPTUSUB.TXT created").blank(3, 24, 57);
  s.at(4, 4, "CAPTULFT.TXT created").blank(4, 24, 52);
  // Row 3 counts names matched, not messages with a hit: message 3 adds two.
  s.at(2, 74, " 3 ").at(3, 74, " 3 ");
  s.at(5, 10, "\xB4 WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.. \xC3");
  s.at(6, 4, "*Smith").at(6, 19, "*Lee").at(6, 34, "*Jo Ann");
  testing_support::expect_rows(run.rows, s);
  EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"CAPTULFT.TXT", "CAPTUSRT.TXT", "CAPTUSUB.TXT",
                                                           "WORDSNIP.DAT", "capture.txt"}));
}

// Name k of a long list: letters only, so that no name is a word of another.
std::string letter_name(int k) {
  // Name 1 is NmAa, 27 is NmBa and 96 is NmDr (95 / 26 = 3, remainder 17). Beyond 676 the first
  // letter would run past Z.
  return std::string("Nm") + static_cast<char>('A' + (k - 1) / 26) + static_cast<char>('a' + (k - 1) % 26);
}

TEST(Screens, HitsBeyondTheGridMarkTheFrameTitle) {
  Scratch scratch;
  std::vector<std::string> data{"TXT", "Msg", "Subj:", "---", "~~"};
  for (int k = 1; k <= 100; ++k) data.push_back(letter_name(k));
  scratch.write("WORDSNIP.DAT", crlf(data));
  scratch.write("capture.txt", crlf({"Msg 1", "Subj: x", "NMDR and NMAE", "---"}));  // names 96 and 5
  const auto run = run_wordsnip(scratch, {"capture.txt"}, "N\r");
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s = testing_support::progress_frame(" for ALL Names, Sound OFF, and UPPER CASE Check");
  // The grid has 19 rows of 5 names, filled across: name 5 lands at row 6, column 64, name 6 at
  // row 7, column 4, and name 95 at row 24.
  for (int k = 1; k <= 95; ++k) s.at(5 + (k + 4) / 5, 4 + 15 * ((k - 1) % 5), " " + letter_name(k));
  // These stars must follow the loop, whose leading space would overwrite the one for name 5. Name
  // 96 has no cell, so its star goes to the title.
  s.at(6, 64, "*").at(5, 33, "*");
  s.at(2, 4, "CAPTUSRT.TXT created").blank(2, 24, 52);
  s.blank(3, 4, 57);
  s.at(2, 74, " 1 ").at(3, 74, " 2 ");
  // The banner covers the marker place in the title.
  s.at(5, 10, "\xB4 WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue.. \xC3");
  testing_support::expect_rows(run.rows, s);
}

TEST(Screens, AbandonedWhileTheFirstMessageIsSought) {
  Folder f;
  // Esc is taken before any message is found, so no report file exists yet and no name has a star.
  const auto run = run_wordsnip(f.scratch, {"capture.txt"}, "L\r\x1b");
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen s = testing_support::progress_frame(header_row3, " Creating LEFTOVER File");
  s.at(5, 10, "\xB4 WORDSNIPPER SEARCH ABANDONED...Press Esc key to continue.. \xC3");
  s.at(6, 5, "Smith").at(6, 20, "Lee").at(6, 35, "Jo Ann");
  testing_support::expect_rows(run.rows, s);
  EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
}

TEST(Screens, EachPollTakesTheNextWaitingKey) {
  // The learning pass polls once after every line while it looks for the
  // first message start: "a" is taken after line 1, Esc after line 2.
  Folder f;
  // This replaces the folder's capture; the junk lines give the search polls before the first
  // message start.
  f.scratch.write("capture.txt", crlf({"junk 1", "junk 2", "junk 3", "junk 4"}) + capture);
  const auto run = run_wordsnip(f.scratch, {"capture.txt"}, "\ra\x1b");
  EXPECT_EQ(run.exit_status, 0);
  // rows counts from 0 and utf8 from 1, so both mean the banner's row.
  EXPECT_EQ(run.rows[4], testing_support::progress_frame(header_row3)
                             .at(5, 10, "\xB4 WORDSNIPPER SEARCH ABANDONED...Press Esc key to continue.. \xC3")
                             .utf8(5));
  EXPECT_EQ(f.scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "capture.txt"}));
}

}  // namespace
