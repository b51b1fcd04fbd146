// The identity of a message (-u), the set of the identities seen and the
// order in which the places of a batch decide which copy is kept.
#include "scan/identity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scan/identity_set.hpp"
#include "scan/message.hpp"
#include "scan/unique.hpp"

namespace {

using scan::Identity;
using scan::IdentityRoom;
using scan::IdentityRule;
using scan::MessageBuffer;
using scan::MessageView;

// A message in the buffer, its subject line at `subject`.
MessageBuffer buffered(const std::vector<std::string>& lines, long long subject = 2) {
  MessageBuffer buffer;
  buffer.clear();
  for (const std::string& line : lines) buffer.add_line(line);
  buffer.subject_position = subject;
  return buffer;
}

// The same lines held as read: each followed by its CR LF.
struct AsRead {
  std::string text;
  std::vector<std::uint32_t> starts{0};
  long long subject = 2;
  explicit AsRead(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      text += line + "\r\n";
      starts.push_back(static_cast<std::uint32_t>(text.size()));
    }
  }
  MessageView view() const { return {text.data(), starts.data(), static_cast<int>(starts.size()) - 1, subject, 2}; }
};

std::optional<Identity> identity(const MessageView& message) {
  IdentityRoom room;
  return scan::identity_of(message, IdentityRule{}, room);
}

const std::vector<std::string> original = {"Msg 1 of 40", "Subj: modem", "It works now.", "Thanks, Lee", "---"};

TEST(Identity, CopiesAreTheSameAndOtherMessagesAreNot) {
  struct Case {
    std::vector<std::string> lines;
    bool same;
    const char* what;
  };
  const std::vector<Case> cases = {
      {original, true, "the message itself"},
      {{"Msg 977 of 1200 (echo)", "Subj: modem", "It works now.", "Thanks, Lee", "---"}, true,
       "another board's start line"},
      {{"Msg 1 of 40", "Subj: modem  ", "It works now.\t", "Thanks, Lee \t ", "---"}, true, "blanks at line ends"},
      {{"Msg 1 of 40", "Subj: modem", "It works now.", "Thanks, Lee", "--- read next?"}, true, "another end line"},
      {{"Msg 1 of 40", "Subj: modem", " It works now.", "Thanks, Lee", "---"}, false, "a blank at a line's start"},
      {{"Msg 1 of 40", "Subj: modem", "It works", "now. Thanks, Lee", "---"}, false, "the lines cut elsewhere"},
      {{"Msg 1 of 40", "Subj: modem", "It works now.Thanks, Lee", "---"}, false, "two lines joined"},
      {{"Msg 1 of 40", "Subj: modem", "It works now.", "Thanks, Lee", "", "---"}, false, "a blank line more"},
      {{"Msg 1 of 40", "Subj: Modem", "It works now.", "Thanks, Lee", "---"}, false, "a letter's case"},
      {{"Msg 1 of 40", "Subj: modem", "It works now.", "---"}, false, "a line less"},
  };
  const std::optional<Identity> first = identity(buffered(original));
  ASSERT_TRUE(first.has_value());
  for (const Case& c : cases) {
    const std::optional<Identity> got = identity(buffered(c.lines));
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(*got == *first, c.same) << c.what;
    // Held as read, each line followed by its CR LF, a message is the same.
    const std::optional<Identity> as_read = identity(AsRead(c.lines).view());
    ASSERT_TRUE(as_read.has_value()) << c.what;
    EXPECT_EQ(*as_read, *got) << c.what << ", held as read";
  }
}

TEST(Identity, TheRuleTakesTheLinesFromTheSubjectLineToTheLastSearchedLine) {
  std::vector<std::string_view> lines;
  const MessageBuffer message = buffered(original);
  scan::identity_lines(message, IdentityRule{}, lines);
  EXPECT_EQ(lines, (std::vector<std::string_view>{"Subj: modem", "It works now.", "Thanks, Lee"}));
  // A rule that names its first line takes it in place of the subject line's.
  scan::identity_lines(message, IdentityRule{.first_line = 3}, lines);
  EXPECT_EQ(lines, (std::vector<std::string_view>{"It works now.", "Thanks, Lee"}));
}

TEST(Identity, AMessageWithNothingFromItsSubjectLineOnHasNone) {
  // The subject position lies past the message's searched lines.
  EXPECT_FALSE(identity(buffered({"Msg 1", "---"}, 2)).has_value());
  EXPECT_FALSE(identity(buffered({"Msg 1", "Subj: x", "---"}, 5)).has_value());
  // No subject line was learned.
  EXPECT_FALSE(identity(buffered(original, 0)).has_value());
  // Nothing but blanks.
  EXPECT_FALSE(identity(buffered({"Msg 1", "   ", "\t", "", "---"})).has_value());
  EXPECT_TRUE(identity(buffered({"Msg 1", "   ", ".", "---"})).has_value());
}

std::vector<Identity> random_identities(std::size_t count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Identity> out(count);
  for (Identity& identity : out) identity = {random(), random()};
  return out;
}

TEST(IdentitySet, HoldsWhatWasAddedOnceAndAtMost24BytesADistinctMessage) {
  scan::IdentitySet set;
  const std::vector<Identity> added = random_identities(300000, 1);
  const std::vector<Identity> never = random_identities(1000, 2);
  EXPECT_FALSE(set.contains(Identity{0, 0}));
  for (std::size_t i = 0; i < added.size(); ++i) {
    ASSERT_TRUE(set.insert(added[i])) << i;
    if (i + 1 >= 20000 && (i + 1) % 10000 == 0) {
      // Once every shard has grown, the slots are at least 2/3 full.
      EXPECT_LE(set.bytes(), set.size() * 24) << i + 1;
    }
  }
  EXPECT_EQ(set.size(), added.size());
  for (const Identity& identity : added) {
    ASSERT_TRUE(set.contains(identity));
    ASSERT_FALSE(set.insert(identity));
  }
  for (const Identity& identity : never) EXPECT_FALSE(set.contains(identity));
  // The identity of all zero bits is held as any other.
  EXPECT_TRUE(set.insert(Identity{0, 0}));
  EXPECT_TRUE(set.contains(Identity{0, 0}));
  EXPECT_FALSE(set.insert(Identity{0, 0}));
}

using Ended = scan::IdentitiesInOrder::Ended;

const Identity x{11, 12};
const Identity y{21, 22};

TEST(IdentitiesInOrder, TheFirstCopyInTheOrderOfThePlacesIsKept) {
  scan::IdentitiesInOrder order(3);
  // Place 0 comes first: its own second copy is a duplicate.
  EXPECT_FALSE(order.repeats(0, x));
  EXPECT_TRUE(order.repeats(0, x));
  EXPECT_EQ(order.finish(0), Ended::ended);
  // Place 2 ends before place 1 has begun: place 1 keeps y, as one run of
  // the places in order would.
  EXPECT_TRUE(order.repeats(2, x));  // held already: decided at once
  EXPECT_EQ(order.finish(2), Ended::ended);
  EXPECT_FALSE(order.repeats(1, y));
  EXPECT_EQ(order.finish(1), Ended::ended);
  EXPECT_TRUE(order.repeats(2, y));
}

TEST(IdentitiesInOrder, ALaterPlaceWaitsForTheEarlierOnesAndItsCopyLoses) {
  // Place 1 asks first; what it is told waits for place 0, whatever the
  // threads' timing: x comes in place 0 later, y never does.
  scan::IdentitiesInOrder order(2);
  bool x_repeats = false;
  bool y_repeats = true;
  std::thread later([&] {
    x_repeats = order.repeats(1, x);
    y_repeats = order.repeats(1, y);
  });
  EXPECT_FALSE(order.repeats(0, x));
  EXPECT_EQ(order.finish(0), Ended::ended);
  later.join();
  EXPECT_TRUE(x_repeats);
  EXPECT_FALSE(y_repeats);
}

TEST(IdentitiesInOrder, APlaceThatGuessedIsCheckedOnceThePlacesBeforeItHaveEnded) {
  // Place 1 may guess: with place 0 still running and adding nothing, it
  // goes on, keeping x and y for now.
  scan::IdentitiesInOrder order(2);
  order.may_guess(1);
  EXPECT_FALSE(order.repeats(1, x));
  EXPECT_FALSE(order.repeats(1, y));
  EXPECT_TRUE(order.repeats(1, y));  // its own copy: a duplicate all the same
  // Place 0 then keeps x: place 1 guessed wrong and is run again, after it,
  // guessing no more; there x is a duplicate and y kept.
  EXPECT_FALSE(order.repeats(0, x));
  EXPECT_EQ(order.finish(0), Ended::ended);
  EXPECT_EQ(order.finish(1), Ended::run_again);
  EXPECT_TRUE(order.repeats(1, x));
  EXPECT_FALSE(order.repeats(1, y));
  EXPECT_EQ(order.finish(1), Ended::ended);

  // A guess that no earlier place contradicts stands, and its identities
  // join the set.
  scan::IdentitiesInOrder right(3);
  right.may_guess(1);
  EXPECT_FALSE(right.repeats(1, y));
  EXPECT_FALSE(right.repeats(0, x));
  EXPECT_EQ(right.finish(0), Ended::ended);
  EXPECT_EQ(right.finish(1), Ended::ended);
  EXPECT_TRUE(right.repeats(2, y));
  EXPECT_EQ(right.identities().size(), 2u);
}

}  // namespace
