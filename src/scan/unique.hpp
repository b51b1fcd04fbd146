// The same message once (-u): which copy of a message is kept, the same
// whatever runs side by side.
//
// The invariant: the copy kept is the first in the order of the places (the
// files of a batch as given, an archive's entries within its file) and, in
// a place, of its messages; every later copy is a duplicate. So a message
// is a duplicate when its identity is held (an earlier place, or earlier in
// its own place, kept it), and is kept only once every earlier place has
// ended without it: a place whose earlier places still run waits for them
// to add it or to end. Only the first place that has not ended ever adds,
// so a held identity stays the earliest copy's, and no place waits for a
// later one. A message without an identity is always kept.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
  explicit IdentitiesInOrder(std::size_t places);

  // The decision for a message of `place`, taken in its order there. While
  // it waits, a terminating signal ends the wait (base::check_signal).
  bool repeats(std::size_t place, const Identity& identity);
  // `place` has ended (searched, failed or refused): no message of it comes
  // any more. Each place ends once.
  void finish(std::size_t place);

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
  // The first place that adds wakes the waiting ones after this many
  // additions, and when a place ends.
  static constexpr unsigned wake_every = 256;

  IdentitySet set_;
  std::atomic<std::size_t> front_{0};  // every place before it has ended
  std::atomic<unsigned> added_{0};
  std::atomic<int> waiting_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_, so that a wait on `changed_` never misses it.
  std::atomic<unsigned long long> generation_{0};
  std::vector<char> ended_;            // guarded by mutex_
};

}  // namespace scan
