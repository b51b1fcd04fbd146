// A message's identity: the bytes that tell whether two messages are one
// message caught twice (the same conference captured night after night, the
// same echomail on several boards), and their 128-bit hash.
//
// The invariant: two messages have the same identity exactly when the rule
// takes the same lines from both, byte for byte once the blanks (spaces and
// tabs) at their ends are dropped; how a message is held (copied into the
// buffer or held as read) never changes it. The rule is the one pure
// function below, apart from the hashing; the default rule takes the lines
// from the subject line on, so that the lines above it (the message number,
// the board's own header) and the end line may differ between copies. A
// message of which the rule takes nothing but blanks has no identity: it is
// never taken for a copy of another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/message.hpp"

namespace scan {

// Which lines of a message make its identity. The default: from the
// subject line (the position the learning pass found) to the last searched
// line, n - 1.
struct IdentityRule {
  // The first line taken: 0 for the subject line's position, else a line
  // number from 1.
  int first_line = 0;
};

struct Identity {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// The lines that make the identity of `message` by `rule`, in order, each
// without the blanks at its end, into `lines` (emptied first). Lines past
// the message or an empty range give none.
void identity_lines(const MessageView& message, const IdentityRule& rule, std::vector<std::string_view>& lines);

// Room that the hashing keeps from one message to the next.
struct IdentityRoom {
  std::vector<std::string_view> lines;
  std::string bytes;
};

// The hash of the lines, each preceded by its length (so that line
// boundaries count); none when the lines hold no byte at all. It is never
// all zero bits (a hash that is counts as the one after it, a difference
// that 128 bits never meet), which stands for none where a value must.
std::optional<Identity> hash_identity(const std::vector<std::string_view>& lines, std::string& bytes);

// Both: the identity of `message` by `rule`, or none.
std::optional<Identity> identity_of(const MessageView& message, const IdentityRule& rule, IdentityRoom& room);

}  // namespace scan
