// The one step in which a searched message takes effect, in this order: for
// each name found, in list order, its mark on the progress screen and its
// part of the hit header; then the message count, the subject line and the
// copy of the message (in FIRST mode with the underline under the hit). The
// step keeps the run's counts: the screen only draws them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "scan/events.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/reports.hpp"
#include "scan/unique.hpp"

namespace scan {

// The failure of a message whose joined text is longer than a text can be
// (ALL mode): "Illegal function call" at "joining message N".
class JoinedTooLong : public base::Failure {
 public:
  explicit JoinedTooLong(long long message)
      : base::Failure("Illegal function call", "joining message " + std::to_string(message)) {}
};

// The counts of the messages committed so far.
struct Tally {
  long long messages = 0;            // messages searched
  long long messages_with_hits = 0;  // messages with at least one name found
  long long names_matched = 0;       // names found, one per message in FIRST mode
  long long passed_over = 0;         // messages that a filter on the fields passed over
  long long rule_failed = 0;         // with a rule: messages with a name found that failed it
  // Per name (index k - 1): the messages it was found in; in FIRST mode the
  // messages whose hit it is, or with every name counted those in which ALL
  // mode would find it. Empty when the names are not counted.
  std::vector<long long> name_messages;
  // With near misses (--fuzzy), for each name found as one (index k - 1):
  // the messages of its count in which it was a near miss, and the
  // spellings it was found as (a..z as A..Z), the first few in order.
  struct NearMisses {
    long long messages = 0;
    std::set<std::string> spellings;
  };
  std::map<std::uint32_t, NearMisses> near;
  static constexpr std::size_t most_spellings = 16;
  // Per spelling, when a name stands for several (--variants, --translit)
  // and the names are counted: the messages whose hit of its name (counted
  // as name_messages counts it) was that spelling; empty otherwise.
  std::vector<long long> spelling_messages;
  // With -u: the messages passed over as copies of one seen earlier, which
  // none of the counts above takes in.
  long long duplicates = 0;

  // No message committed, for a list of `names` names (0: none counted).
  static Tally empty(std::size_t names) {
    Tally tally;
    tally.name_messages.assign(names, 0);
    return tally;
  }
};

class MessageCommit {
 public:
  // `names` are the upper-cased names in list order; `count_names`: the
  // tally keeps a count per name (a long list costs 8 bytes a name).
  MessageCommit(const std::vector<std::string>& names, bool all_mode, Reports& reports, CommitScreen& screen,
                bool count_names = true);

  // With -u: each message with an identity is first put to `gate`, and a
  // duplicate is counted as one and neither shown, written nor counted
  // otherwise. Null: every message is applied.
  void keep_unique(UniqueGate* gate) { gate_ = gate; }

  // Applies a message (the buffer, or one framed ahead) with its hits. A
  // message that could not be searched (too long a joined text) fails here,
  // before anything of it is shown, written or counted. A hit is counted as
  // it is marked, and the message once its hits are.
  void commit(const MessageView& buffer, const MessageHits& hits);

  // Counts the spellings too (Tally::spelling_messages), for a list whose
  // name k has its first spelling at first_spelling[k], of `spellings` in
  // all; only when the names are counted.
  void count_spellings(std::vector<std::uint32_t> first_spelling, std::size_t spellings);

  // The messages committed so far: the scan's count of messages searched.
  long long messages_searched() const { return tally_.messages; }
  const Tally& tally() const { return tally_; }
  // Hands the tally out, leaving this one's empty.
  Tally take_tally() noexcept { return std::exchange(tally_, Tally{}); }

 private:
  const std::vector<std::string>& names_;
  bool all_mode_;
  Reports& reports_;
  CommitScreen& screen_;
  UniqueGate* gate_ = nullptr;
  Tally tally_;
  std::vector<std::uint32_t> first_spelling_;  // empty: the spellings are not counted
};

}  // namespace scan
