#include "scan/unique.hpp"

#include <chrono>

#include "base/signals.hpp"

namespace scan {

IdentitiesInOrder::IdentitiesInOrder(std::size_t places) : ended_(places, 0) {}

bool IdentitiesInOrder::repeats(std::size_t place, const Identity& identity) {
  for (;;) {
    const unsigned long long seen = generation_.load(std::memory_order_acquire);
    if (front_.load(std::memory_order_acquire) >= place) {
      if (!set_.insert(identity)) return true;
      if ((added_.fetch_add(1, std::memory_order_relaxed) + 1) % wake_every == 0 &&
          waiting_.load(std::memory_order_relaxed) > 0) {
        {
          const std::lock_guard lock(mutex_);
          generation_.fetch_add(1, std::memory_order_release);
        }
        changed_.notify_all();
      }
      return false;
    }
    if (set_.contains(identity)) return true;
    // An earlier place still runs: it may yet add the identity.
    std::unique_lock lock(mutex_);
    waiting_.fetch_add(1, std::memory_order_relaxed);
    changed_.wait_for(lock, std::chrono::milliseconds(50), [&] {
      return generation_.load(std::memory_order_relaxed) != seen || front_.load(std::memory_order_acquire) >= place;
    });
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    base::check_signal();
  }
}

void IdentitiesInOrder::finish(std::size_t place) {
  {
    const std::lock_guard lock(mutex_);
    if (place < ended_.size()) ended_[place] = 1;
    std::size_t front = front_.load(std::memory_order_relaxed);
    while (front < ended_.size() && ended_[front] != 0) ++front;
    front_.store(front, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
  }
  changed_.notify_all();
}

}  // namespace scan
