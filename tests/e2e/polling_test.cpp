// Esc at each kind of polling point, through the headless program. Every
// poll takes one key of the script: one poll per line read while a message
// start is sought (in the learning pass too), one per line read past line 240
// of a message, and one after every message. Enter starts the search from
// the menu; the fillers before the Esc are other keys, which are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::after_label;
using testing_support::crlf;
using testing_support::hit_header;
using testing_support::results_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string esc = "\x1b";
const std::string news_dat = crlf({"MSG", "Msg", "Subj:", "---", "~~", "Smith"});

// `count` polls' worth of keys that are not Esc: letters, Enter and a
// special key (NUL and its code, taken by one poll).
std::string fillers(int count) {
  const std::string kinds[] = {"x", std::string("\0;", 2), "\r", "F"};
  std::string keys;
  for (int i = 0; i < count; ++i) keys += kinds[i % 4];
  return keys;
}

std::string copy_of(const std::vector<std::string>& lines, int hit_line, int hit_position) {
  std::string out = hit_header("SMITH", false) + "\n\r\r\n";
  for (std::size_t j = 0; j < lines.size(); ++j) {
    out += lines[j] + "\r\n";
    if (static_cast<int>(j) + 1 == hit_line) {
      out += std::string(static_cast<std::size_t>(hit_position - 1), ' ') + "~~~~~\r\n";
    }
  }
  return out;
}

struct PollCase {
  const char* what;
  int esc_at;  // the poll that reads the Esc, from 1; 0 for none
  bool completed;
  const char* searched;
  const char* matched;
  int messages_written;  // how many of the messages reach the results file
};

// Polls for this file:
//   1      the learning pass, on the start line "Msg 1"
//   2      the start line of message 1
//   3      after message 1
//   4, 5   "between" and the start line of message 2
//   6      after message 2
//   7      the start line of message 3
//   8      after message 3, the last line of the file
//   9      the read that finds nothing (only reached without an Esc)
const std::vector<std::vector<std::string>> three = {
    {"Msg 1", "Subj: Smith one", "---"}, {"Msg 2", "Subj: two Smith", "---"}, {"Msg 3", "Subj: three Smith", "---"}};
std::string three_messages() {
  return crlf(three[0]) + crlf({"between"}) + crlf(three[1]) + crlf(three[2]);
}
std::string expected_results(int written) {
  const int positions[] = {7, 11, 13};
  std::string out = results_header("NEWS.MSG");
  for (int m = 0; m < written; ++m) out += copy_of(three[static_cast<std::size_t>(m)], 2, positions[m]);
  return out;
}

TEST(Polling, EscAtEachPollBetweenAndAfterMessages) {
  const std::vector<PollCase> cases = {
      {"at the poll after message 1", 3, false, "1", "1", 1},
      {"on a line between messages", 4, false, "1", "1", 1},
      {"on the start line of message 2", 5, false, "1", "1", 1},
      {"after message 2", 6, false, "2", "2", 2},
      {"on the start line of the last message", 7, false, "2", "2", 2},
      {"after the last message", 8, true, "3", "3", 3},
      {"no Esc at all", 0, true, "3", "3", 3},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", news_dat);
    scratch.write("news.msg", three_messages());
    const std::string keys = "\r" + (c.esc_at > 0 ? fillers(c.esc_at - 1) + esc : fillers(12));
    const RunResult run = run_wordsnip(scratch, {"news.msg"}, keys);
    EXPECT_EQ(run.exit_status, 0);
    const std::string banner =
        std::string("WORDSNIPPER SEARCH ") + (c.completed ? "COMPLETED" : "ABANDONED") + "...Press Esc key to continue..";
    EXPECT_NE(run.rows[4].find(banner), std::string::npos) << run.screen;
    EXPECT_EQ(after_label(run, 1, "Messages searched:"), c.searched);
    EXPECT_EQ(after_label(run, 2, "Names matched:"), c.matched);
    EXPECT_NE(run.rows[1].find("NEWSSRT.MSG created"), std::string::npos) << run.rows[1];
    EXPECT_EQ(scratch.read("NEWSSRT.MSG"), expected_results(c.messages_written));
  }
}

TEST(Polling, EscAfterTheLastMessageWithLinesLeftIsAbandoned) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", news_dat);
  scratch.write("news.msg", three_messages() + crlf({"trailing noise"}));
  const RunResult run = run_wordsnip(scratch, {"news.msg"}, "\r" + fillers(7) + esc);
  EXPECT_NE(run.rows[4].find("WORDSNIPPER SEARCH ABANDONED"), std::string::npos) << run.screen;
  EXPECT_EQ(after_label(run, 1, "Messages searched:"), "3");
}

TEST(Polling, EscDuringTheLearningPass) {
  // Polls 1 and 2 are the lines before the first start line, 3 the start line.
  for (int esc_at = 1; esc_at <= 3; ++esc_at) {
    SCOPED_TRACE(esc_at);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", news_dat);
    scratch.write("news.msg", crlf({"noise 1", "noise 2"}) + three_messages());
    // Keys after the Esc go to the final wait and change nothing.
    const RunResult run = run_wordsnip(scratch, {"news.msg"}, "\r" + fillers(esc_at - 1) + esc + "xF\r");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.rows[4].find("WORDSNIPPER SEARCH ABANDONED...Press Esc key to continue.."), std::string::npos)
        << run.screen;
    // No report file exists, and rows 2..4 keep the progress header.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "news.msg"}));
    EXPECT_NE(run.rows[1].find(" Searching:  NEWS.MSG"), std::string::npos) << run.rows[1];
    EXPECT_NE(run.rows[2].find(" for FIRST Names, Sound OFF, and UPPER CASE Check"), std::string::npos)
        << run.rows[2];
    EXPECT_EQ(run.screen.find("created"), std::string::npos);
    EXPECT_EQ(after_label(run, 1, "Messages searched:"), "0");
    EXPECT_EQ(after_label(run, 2, "Names matched:"), "0");
  }
}

// A short message, one of 260 lines, and a short one again. Polls: 1 the
// learning pass, 2 the start of message 1, 3 after it, 4 the start of message
// 2, 5..24 its lines 241..260, 25 after it, 26 the start of message 3, 27
// after it.
TEST(Polling, EscPastLine240OfALaterMessage) {
  std::vector<std::string> long_one = {"Msg 2", "Subj: long Smith"};
  for (int i = 3; i < 260; ++i) long_one.push_back("line " + std::to_string(i));
  long_one.push_back("---");
  const std::string file = crlf(three[0]) + crlf(long_one) + crlf(three[2]);
  struct OverLongCase {
    int esc_at;
    bool completed;
    const char* searched;  // "!" while the over-long flag covers the counter
    const char* matched;
  };
  for (const OverLongCase& c : {OverLongCase{5, false, "!", "1"}, OverLongCase{9, false, "!", "1"},
                                OverLongCase{24, false, "!", "1"}, OverLongCase{25, false, "2", "2"},
                                OverLongCase{27, true, "3", "3"}}) {
    SCOPED_TRACE(c.esc_at);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", news_dat);
    scratch.write("news.msg", file);
    const RunResult run = run_wordsnip(scratch, {"news.msg"}, "\r" + fillers(c.esc_at - 1) + esc);
    const std::string outcome = c.completed ? "COMPLETED" : "ABANDONED";
    EXPECT_NE(run.rows[4].find("WORDSNIPPER SEARCH " + outcome), std::string::npos) << run.screen;
    EXPECT_EQ(after_label(run, 1, "Messages searched:"), c.searched);
    EXPECT_EQ(after_label(run, 2, "Names matched:"), c.matched);
    const std::string results = scratch.read("NEWSSRT.MSG");
    // Message 1 is written; the over-long message only once it was counted.
    EXPECT_EQ(results.substr(0, results_header("NEWS.MSG").size() + copy_of(three[0], 2, 7).size()),
              results_header("NEWS.MSG") + copy_of(three[0], 2, 7));
    EXPECT_EQ(results.find("Msg 2") != std::string::npos, c.esc_at >= 25);
  }
}

}  // namespace
