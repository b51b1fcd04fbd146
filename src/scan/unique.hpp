// The same message once (-u): which copy of a message is kept, the same
// whatever runs side by side.
//
// The invariant: the copy kept is the first in the order of the places (the
// files of a batch as given, an archive's entries within its file) and, in
// a place, of its messages; every later copy is a duplicate. The identities
// that the places before the first one still running kept are the set; only
// that first place adds to it, so what it holds is always the earliest
// copies'. A message of a later place is a duplicate when the set holds its
// identity. Else that place waits for the earlier ones to add it or to end;
// or, when it may and the identity has not come for a while, it goes on
// guessing that no earlier place holds it: it keeps the identities it
// guessed in a set of its own, and when every place before it has ended,
// they are checked against the set and added. A guess that was wrong is a
// place to run again, as the first one (`finish` says so). A message
// without an identity is always kept.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "scan/identity.hpp"
#include "scan/identity_set.hpp"

namespace scan {

// What the commit step asks before it applies a message.
class UniqueGate {
 public:
  virtual ~UniqueGate() = default;
  // True when the message of `identity` is a duplicate; else it is kept,
  // and is one from now on. May wait for earlier places.
  virtual bool repeats(const Identity& identity) = 0;
};

class IdentitiesInOrder {
 public:
  // `places`: how many places the order holds, numbered from 0.
  // `guess_after`: how long a place that may guess waits for one identity
  // from the places before it.
  explicit IdentitiesInOrder(std::size_t places, std::chrono::milliseconds guess_after = std::chrono::milliseconds(20));

  // `place` can be run again from its start (a file read where it stands):
  // it may go on by guessing rather than wait.
  void may_guess(std::size_t place);

  // The decision for a message of `place`, taken in its order there. While
  // it waits, a terminating signal ends the wait (base::check_signal).
  bool repeats(std::size_t place, const Identity& identity);

  enum class [[nodiscard]] Ended { ended, run_again };
  // `place` has ended (searched, failed or refused): no message of it comes
  // any more. A place that guessed waits here for the places before it and
  // has its guesses checked; when one was wrong its run must be done again
  // (it then guesses no more) and it has not ended.
  Ended finish(std::size_t place);

  const IdentitySet& identities() const { return set_; }

  // The gate of one place.
  class Place final : public UniqueGate {
   public:
    Place(IdentitiesInOrder& order, std::size_t place) : order_(order), place_(place) {}
    bool repeats(const Identity& identity) override { return order_.repeats(place_, identity); }

   private:
    IdentitiesInOrder& order_;
    std::size_t place_;
  };

 private:
  // The first place wakes the waiting ones after this many additions, and
  // when a place ends.
  static constexpr unsigned wake_every = 256;

  // A place's own, touched only by the thread that runs it.
  struct Guesses {
    bool allowed = false;
    std::unique_ptr<IdentitySet> kept;  // the identities guessed; none while it waits
  };

  bool first_unended(std::size_t place) const { return front_.load(std::memory_order_acquire) >= place; }
  bool add(const Identity& identity);
  // Waits a while for the set to change from generation `seen` or the
  // places before `place` to end.
  void wait_for_change(std::size_t place, unsigned long long seen);
  // Waits until every place before `place` has ended.
  void wait_for_turn(std::size_t place);

  IdentitySet set_;
  std::chrono::milliseconds guess_after_;
  std::vector<Guesses> guesses_;
  std::atomic<std::size_t> front_{0};  // every place before it has ended
  unsigned added_ = 0;                 // the first place's only
  std::atomic<int> waiting_{0};
  std::mutex mutex_;
  std::condition_variable changed_;  // the set grew, or a place ended
  std::condition_variable ended_cv_;  // a place ended
  // Changed under mutex_, so that a wait on `changed_` never misses it.
  std::atomic<unsigned long long> generation_{0};
  std::vector<char> ended_;  // guarded by mutex_
};

}  // namespace scan
