// Message framing: the learning pass, start and end lines, the 240-line
// buffer with its over-long handling, the end of the input and the polls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/data_file.hpp"
#include "datafile/line_reader.hpp"
#include "scan/framer.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using Lines = std::vector<std::string>;

class FakeEvents : public scan::ScanEvents {
 public:
  // 0 means that Esc is never pressed, because the count is raised before it is compared and so
  // starts at 1.
  explicit FakeEvents(int esc_at_poll = 0) : esc_at_(esc_at_poll) {}
  // True at one poll only, the one numbered `esc_at_`. The count goes on for every call, so a test
  // can also see how often the framer asked.
  bool poll_esc() override { return ++polls == esc_at_; }
  void show_over_long() override { ++over_long_flags; }

  int polls = 0;
  int over_long_flags = 0;

 private:
  int esc_at_;
};

// What a whole run over one input produced. `messages` holds copies, as the one buffer is filled
// again for each message.
struct Framed {
  long long subject_position = 0;
  std::vector<Lines> messages;
  int polls = 0;
  int over_long_flags = 0;
  std::string end;  // "input", "esc", "error box", "esc in learning"
};

datafile::SearchSetup entries(std::string first, std::string subject, std::string last) {
  datafile::SearchSetup setup;
  setup.first_line = std::move(first);
  setup.subject = std::move(subject);
  setup.last_line = std::move(last);
  setup.names = {"X"};
  return setup;
}

// Runs both passes as the scanning loop does (counting each message after
// it is framed), at the given block size.
Framed frame(const std::string& bytes, const datafile::SearchSetup& setup, int esc_at_poll = 0,
             std::size_t block = 3) {
  datafile::LineReader reader(block);
  reader.open_source(std::make_unique<input::MemorySource>(bytes), "TEST.MSG");
  std::string current;
  scan::MessageBuffer buffer;
  FakeEvents events(esc_at_poll);
  Framed out;
  const scan::FramingInput in{reader, setup, current};
  if (scan::learn_subject_position(in, buffer, events).flow == scan::Flow::esc) {
    out.end = "esc in learning";
  } else {
    out.subject_position = buffer.subject_position;
    for (;;) {
      const scan::Flow flow = scan::frame_next_message(in, buffer, events, out.messages.empty()).flow;
      if (flow == scan::Flow::error_box) {
        out.end = "error box";
        break;
      }
      if (flow == scan::Flow::end || flow == scan::Flow::esc) {
        out.end = flow == scan::Flow::end ? "input" : "esc";
        break;
      }
      EXPECT_GE(buffer.n, 2);
      EXPECT_LE(buffer.n, scan::message_slots);
      Lines lines;
      for (int j = 1; j <= buffer.n; ++j) lines.emplace_back(buffer.line(j));
      for (int j = buffer.n + 1; j <= scan::message_slots; ++j) {
        EXPECT_TRUE(buffer.line(j).empty()) << "slot " << j << " keeps text of an earlier message";
      }
      out.messages.push_back(lines);
      if (flow == scan::Flow::last) {
        out.end = "input";
        break;
      }
    }
  }
  out.polls = events.polls;
  out.over_long_flags = events.over_long_flags;
  return out;
}

// One input with the expected result. `subject_position` counts lines from the start line as 1, so
// a subject right under it gives 2, which is also the value when there is no start line.
struct FrameCase {
  const char* what;
  std::string bytes;
  datafile::SearchSetup setup;
  long long subject_position;
  std::vector<Lines> messages;
  int polls;  // while start lines are sought and past line 240
};

const datafile::SearchSetup usual = entries("Msg", "Subj:", "---");

// The sums of polls follow the passes: first the lines read by the learning pass up to the start
// line, then the lines read in search of each message, then the read that finds the end. In the
// first case "header" and "Msg 1" cost 2 in each pass, "noise" and "Msg 2" another 2, and the end
// 1.
TEST(Framer, CaseTable) {
  // Where a body line begins with a hex digit after the Ctrl-Z escape, the literal is split in
  // two; in one piece the escape would take in the "d" as well.
  const std::vector<FrameCase> cases = {
      {"two plain messages with lines between",
       crlf({"header", "Msg 1", "Subj: a", "body", "---", "noise", "Msg 2", "Subj: b", "--- end"}), usual, 2,
       {{"Msg 1", "Subj: a", "body", "---"}, {"Msg 2", "Subj: b", "--- end"}}, 2 + 2 + 2 + 1},
      {"a start line loses one leading LF, a body line keeps it", "x\r\n\n\nMsg 1\r\n\nSubj: a\r\n---\r\n", usual,
       2, {{"\nMsg 1", "\nSubj: a", "---"}}, 2 + 2 + 1},
      {"a First Line entry inside a body is a body line",
       crlf({"Msg 1", "Subj: a", "Msg 2 quoted", "---", "Msg 3", "---"}), usual, 2,
       {{"Msg 1", "Subj: a", "Msg 2 quoted", "---"}, {"Msg 3", "---"}}, 1 + 1 + 1 + 1},
      {"no end line: the message runs to the end of the input", crlf({"Msg 1", "Subj: a", "Msg 2", "b"}), usual, 2,
       {{"Msg 1", "Subj: a", "Msg 2", "b", ""}}, 1 + 1},
      {"the end line begins with the entry, byte for byte", crlf({"Msg 1", " ---", "-- -", "--", "---x", "Msg 2"}),
       usual, 6, {{"Msg 1", " ---", "-- -", "--", "---x"}, {"Msg 2", ""}}, 1 + 1 + 1},
      {"start lines are case-sensitive", crlf({"msg 1", "MSG 2", "Msg 3", "---"}), usual, 2,
       {{"Msg 3", "---"}}, 3 + 3 + 1},
      {"the start line is never an end line", crlf({"Msg 1", "Msg 2", "x", "Msg 3"}), entries("Msg", "", "Msg"), 2,
       {{"Msg 1", "Msg 2"}, {"Msg 3", ""}}, 1 + 1 + 2},
      {"an empty First Line entry: every non-empty line starts a message",
       crlf({"", "one", "---", "", "", "two", "---"}), entries("", "Subj:", "---"), 6,
       {{"one", "---"}, {"two", "---"}}, 2 + 2 + 3 + 1},
      {"an empty Last Line entry: two lines a message", crlf({"Msg 1", "a", "b", "Msg 2", "c"}),
       entries("Msg", "Subj:", ""), 5, {{"Msg 1", "a"}, {"Msg 2", "c"}}, 1 + 1 + 2 + 1},
      {"an empty Subject entry: the first non-empty line", crlf({"Msg 1", "", "", "x", "---"}),
       entries("Msg", "", "---"), 4, {{"Msg 1", "", "", "x", "---"}}, 1 + 1 + 1},
      {"no Subject line in the first message: the count runs on",
       crlf({"Msg 1", "a", "---", "Msg 2", "Subj: b", "---"}), usual, 5,
       {{"Msg 1", "a", "---"}, {"Msg 2", "Subj: b", "---"}}, 1 + 1 + 1 + 1},
      {"no Subject line at all: the lines to the end", crlf({"Msg 1", "a", "---"}), usual, 3,
       {{"Msg 1", "a", "---"}}, 1 + 1 + 1},
      {"the only start line is the last line", crlf({"a", "b", "Msg 1"}), usual, 2, {{"Msg 1", ""}}, 3 + 3},
      {"the only start line is the last line, without a line end", "a\r\nMsg 1", usual, 2, {{"Msg 1", ""}},
       2 + 2},
      {"Ctrl-Z inside the file ends both passes", crlf({"Msg 1", "a", "---"}) + "\x1a" + crlf({"Msg 2", "---"}),
       usual, 3, {{"Msg 1", "a", "---"}}, 1 + 1 + 1},
      {"Ctrl-Z inside a message ends it", "Msg 1\r\nSubj: a\r\nbo\x1a" "dy\r\n---\r\n", usual, 2,
       {{"Msg 1", "Subj: a", "bo", ""}}, 1 + 1},
      {"an LF-only file is one line", "Msg 1\nSubj: a\n---\n", usual, 2, {{"Msg 1\nSubj: a\n---\n", ""}}, 1 + 1},
      {"an LF-only file without a start line", "Hello\nSubj: a\n---\n", usual, 2, {}, 2 + 2},
      {"no start line at all", crlf({"a", "b", "c"}), usual, 2, {}, 4 + 4},
      {"an empty file", "", usual, 2, {}, 1 + 1},
      {"a file that ends right after the end line", crlf({"Msg 1", "Subj: a", "---"}), usual, 2,
       {{"Msg 1", "Subj: a", "---"}}, 1 + 2},
  };
  for (const FrameCase& c : cases) {
    // Blocks of 1 and 3 bytes make lines and their CR LF pairs fall across block borders. Neither
    // the messages nor the number of polls may depend on the block size.
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, datafile::LineReader::default_block}) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
      const Framed got = frame(c.bytes, c.setup, 0, block);
      EXPECT_EQ(got.end, "input");
      EXPECT_EQ(got.subject_position, c.subject_position);
      EXPECT_EQ(got.messages, c.messages);
      EXPECT_EQ(got.polls, c.polls);
      EXPECT_EQ(got.over_long_flags, 0);
    }
  }
}

// A message of `count` lines: the start line, numbered body lines, and the
// end line "---" when `ended`.
Lines message_lines(int count, bool ended, const std::string& tag = "") {
  // `tag` goes in front of the body lines, so text left over from another message would be
  // noticed.
  Lines lines = {"Msg " + tag};
  // Stops one short of `count`, because the last line is added below: one start line, `count` - 2
  // body lines and the final one. `count` must be at least 2.
  for (int i = 2; i < count; ++i) lines.push_back(tag + "line " + std::to_string(i));
  if (ended) {
    lines.push_back("---");
  } else {
    lines.push_back(tag + "line " + std::to_string(count));
  }
  return lines;
}

Lines over_long_copy(const Lines& read, const std::string& last) {
  Lines kept(read.begin(), read.begin() + 238);
  kept.emplace_back(scan::size_notice);
  kept.push_back(last);
  return kept;
}

// The limit itself is not over-long: with its end line in slot 240 the message is kept whole and
// no line past the limit is polled for.
TEST(Framer, TwoHundredFortyLinesFitTheBuffer) {
  const Lines lines = message_lines(240, true);
  const Framed got = frame(crlf(lines) + crlf({"Msg 2", "---"}), usual);
  ASSERT_EQ(got.messages.size(), 2u);
  EXPECT_EQ(got.messages[0], lines);
  EXPECT_EQ(got.over_long_flags, 0);
  EXPECT_EQ(got.polls, 1 + 1 + 1 + 1);
}

TEST(Framer, TwoHundredFortyOneLinesAreOverLong) {
  const Lines lines = message_lines(241, true);
  const Framed got = frame(crlf(lines) + crlf({"Msg 2", "---"}), usual);
  ASSERT_EQ(got.messages.size(), 2u);
  // Lines 1..238 as read, the notice, the end line: the 239th and 240th
  // lines read are lost.
  EXPECT_EQ(got.messages[0], over_long_copy(lines, "---"));
  // Index 238 is slot 239, since the vector counts from 0.
  EXPECT_EQ(got.messages[0][238].size(), 58u);
  // The next message is found as usual, so the over-long one was read up to its end line and no
  // further.
  EXPECT_EQ(got.messages[1], (Lines{"Msg 2", "---"}));
  EXPECT_EQ(got.over_long_flags, 1);
  // One poll for the one line read past the limit.
  EXPECT_EQ(got.polls, 1 + 1 + 1 + 1 + 1);
}

TEST(Framer, OverLongMessageReadsOnToItsEndLine) {
  const Lines lines = message_lines(300, true);
  const Framed got = frame(crlf(lines), usual);
  ASSERT_EQ(got.messages.size(), 1u);
  EXPECT_EQ(got.messages[0], over_long_copy(lines, "---"));
  EXPECT_EQ(got.polls, 1 + 1 + 60 + 1);
}

// The input runs out before an end line and no message has been completed, so the result is the
// error box instead of a message. The over-long flag was still raised on the way.
TEST(Framer, FirstMessageThatNeverEndsIsTheErrorBox) {
  const Lines lines = message_lines(300, false);
  const Framed got = frame(crlf(lines), usual);
  EXPECT_EQ(got.end, "error box");
  EXPECT_TRUE(got.messages.empty());
  EXPECT_EQ(got.over_long_flags, 1);
  // 60 lines read past the limit, then the read that finds nothing.
  EXPECT_EQ(got.polls, 1 + 1 + 60 + 1);
}

// The same 300 lines as a second message are accepted, because one message was already handed on.
// A short message cut off by the end of the input gets an empty closing line; here slot 240 holds
// the last line read.
TEST(Framer, LaterOverLongMessageRunsToTheEndWithoutError) {
  const Lines first = {"Msg 1", "Subj: a", "---"};
  const Lines second = message_lines(300, false, "b");
  const Framed got = frame(crlf(first) + crlf(second), usual);
  EXPECT_EQ(got.end, "input");
  ASSERT_EQ(got.messages.size(), 2u);
  // The last line read stands in slot 240.
  EXPECT_EQ(got.messages[1], over_long_copy(second, second.back()));
  EXPECT_EQ(got.over_long_flags, 1);
}

TEST(Framer, ShortMessageAfterAnOverLongOneHoldsNoOldText) {
  const Framed got = frame(crlf(message_lines(260, true)) + crlf({"Msg 2", "Subj: b", "---"}), usual);
  ASSERT_EQ(got.messages.size(), 2u);
  EXPECT_EQ(got.messages[1], (Lines{"Msg 2", "Subj: b", "---"}));  // the frame checks the empty slots
}

TEST(Framer, SubjectPositionBeyondTheBuffer) {
  Lines lines = message_lines(300, true);
  lines[259] = "Subj: far down";
  datafile::LineReader reader;
  reader.open_source(std::make_unique<input::MemorySource>(crlf(lines)), "TEST.MSG");
  std::string current;
  scan::MessageBuffer buffer;
  FakeEvents events;
  const scan::FramingInput in{reader, usual, current};
  ASSERT_EQ(scan::learn_subject_position(in, buffer, events).flow, scan::Flow::go_on);
  EXPECT_EQ(buffer.subject_position, 260);
  ASSERT_EQ(scan::frame_next_message(in, buffer, events, true).flow, scan::Flow::go_on);
  EXPECT_EQ(buffer.subject_line(), "");
}

TEST(Framer, EscAtEachPollOfTheLearningPass) {
  const std::string bytes = crlf({"a", "b", "Msg 1", "Subj: x", "---"});
  // The lines "a", "b" and "Msg 1" cost one poll each, and Esc at any of them ends the learning
  // pass on the spot, with no further poll.
  for (int poll = 1; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Framed got = frame(bytes, usual, poll);
    EXPECT_EQ(got.end, "esc in learning");
    EXPECT_EQ(got.polls, poll);
  }
  // The subject search of the learning pass polls nothing.
  EXPECT_EQ(frame(bytes, usual, 4).end, "esc");
}

TEST(Framer, EscWhileTheNextStartIsSoughtAndPastTheLimit) {
  const std::string bytes = crlf({"Msg 1", "Subj: a", "---", "between"}) + crlf(message_lines(245, true, "b"));
  // Polls: 1 learning; 1 for message 1; 2 for the start of message 2; then
  // one for each of the 5 lines past the limit.
  EXPECT_EQ(frame(bytes, usual).polls, 1 + 1 + 2 + 5 + 1);
  {
    // Esc between two messages keeps the first message, and no over-long flag can have been raised
    // yet.
    const Framed got = frame(bytes, usual, 3);  // on the line "between"
    EXPECT_EQ(got.end, "esc");
    EXPECT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.over_long_flags, 0);
  }
  for (int poll = 5; poll <= 9; ++poll) {
    SCOPED_TRACE(poll);
    const Framed got = frame(bytes, usual, poll);
    EXPECT_EQ(got.end, "esc");
    EXPECT_EQ(got.messages.size(), 1u) << "the over-long message must not be handed on";
    EXPECT_EQ(got.over_long_flags, 1);
  }
}

}  // namespace
