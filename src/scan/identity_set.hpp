// The identities seen so far in a run or a batch: a set of 128-bit hashes,
// held flat, 16 bytes a slot, in shards of their own lock so that the runs
// of a batch look up and add side by side.
//
// The invariant: a slot holds an identity or is empty (all zero bits; an
// identity of all zero bits is held as the one after it, a difference that
// a 128-bit hash never meets). Each shard keeps its slots at most 7/8 full
// and grows by 3/10 when it would be fuller, so that it is always at least
// 2/3 full once it has grown: at most 24 bytes a distinct message.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "scan/identity.hpp"

namespace scan {

class IdentitySet {
 public:
  // True when `identity` is held.
  bool contains(const Identity& identity) const;
  // Adds `identity`; false when it was held already.
  bool insert(const Identity& identity);

  // Every identity held, in no order.
  std::vector<Identity> all() const;

  // The identities held, and the bytes their slots take.
  std::size_t size() const;
  std::size_t bytes() const;

 private:
  static constexpr std::size_t shard_count = 64;
  // A lock held for one probe or one growth: the runs of a batch meet on
  // it often and briefly, so a waiter spins rather than sleeps.
  class SpinLock {
   public:
    void lock() noexcept;
    void unlock() noexcept { held_.clear(std::memory_order_release); }

   private:
    std::atomic_flag held_ = ATOMIC_FLAG_INIT;
  };
  struct Shard {
    mutable SpinLock mutex;
    std::vector<Identity> slots;
    std::size_t held = 0;
  };
  // The high bits pick the shard, the low ones the slot in it.
  static std::size_t shard_index(const Identity& identity) {
    return static_cast<std::size_t>(identity.high >> 58) % shard_count;
  }
  std::array<Shard, shard_count> shards_;
};

}  // namespace scan
