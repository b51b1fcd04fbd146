#include "scan/identity_set.hpp"

#include <cstdint>
#include <thread>

namespace scan {
namespace {

constexpr std::size_t first_slots = 16;

// The identity as a slot holds it: never all zero bits.
Identity held_as(const Identity& identity) {
  if (identity.low == 0 && identity.high == 0) return Identity{1, 0};
  return identity;
}

bool is_empty(const Identity& slot) { return slot.low == 0 && slot.high == 0; }

// The slot a probe for `identity` starts at, among `slots` (any count).
std::size_t home_of(const Identity& identity, std::size_t slots) {
  // The top bits of the low half scale to the count (no division).
  return static_cast<std::size_t>((identity.low >> 32) * slots >> 32);
}

// The slot that holds `identity`, or the empty one where it would go.
std::size_t probe(const std::vector<Identity>& slots, const Identity& identity) {
  std::size_t i = home_of(identity, slots.size());
  while (!is_empty(slots[i]) && !(slots[i] == identity)) {
    if (++i == slots.size()) i = 0;
  }
  return i;
}

// Slots enough for `held` identities: at most 7/8 full.
bool too_full(std::size_t held, std::size_t slots) { return held * 8 > slots * 7; }

void grow(std::vector<Identity>& slots) {
  const std::size_t count = slots.empty() ? first_slots : slots.size() + (slots.size() * 3 + 9) / 10;
  std::vector<Identity> larger(count);
  for (const Identity& identity : slots) {
    if (!is_empty(identity)) larger[probe(larger, identity)] = identity;
  }
  slots.swap(larger);
}

}  // namespace

void IdentitySet::SpinLock::lock() noexcept {
  for (int spins = 0; held_.test_and_set(std::memory_order_acquire); ++spins) {
    // A long wait is a growth: the processor goes to other work meanwhile.
    if (spins >= 64) std::this_thread::yield();
  }
}

bool IdentitySet::contains(const Identity& identity) const {
  const Identity held = held_as(identity);
  const Shard& shard = shards_[shard_index(held)];
  const std::lock_guard lock(shard.mutex);
  if (shard.slots.empty()) return false;
  return !is_empty(shard.slots[probe(shard.slots, held)]);
}

bool IdentitySet::insert(const Identity& identity) {
  const Identity held = held_as(identity);
  Shard& shard = shards_[shard_index(held)];
  const std::lock_guard lock(shard.mutex);
  if (shard.slots.empty()) grow(shard.slots);
  std::size_t i = probe(shard.slots, held);
  if (!is_empty(shard.slots[i])) return false;
  if (too_full(shard.held + 1, shard.slots.size())) {
    grow(shard.slots);
    i = probe(shard.slots, held);
  }
  shard.slots[i] = held;
  ++shard.held;
  return true;
}

std::vector<Identity> IdentitySet::all() const {
  std::vector<Identity> out;
  for (const Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    for (const Identity& slot : shard.slots) {
      if (!is_empty(slot)) out.push_back(slot);
    }
  }
  return out;
}

std::size_t IdentitySet::size() const {
  std::size_t total = 0;
  for (const Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    total += shard.held;
  }
  return total;
}

std::size_t IdentitySet::bytes() const {
  std::size_t total = 0;
  for (const Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    total += shard.slots.capacity() * sizeof(Identity);
  }
  return total;
}

}  // namespace scan
