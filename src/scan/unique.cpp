#include "scan/unique.hpp"

#include <chrono>
#include <optional>

#include "base/signals.hpp"

namespace scan {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

IdentitiesInOrder::IdentitiesInOrder(std::size_t places, std::chrono::milliseconds guess_after)
    : guess_after_(guess_after), guesses_(places), ended_(places, 0) {}

void IdentitiesInOrder::may_guess(std::size_t place) {
  if (place < guesses_.size()) guesses_[place].allowed = true;
}

bool IdentitiesInOrder::add(const Identity& identity) {
  if (!set_.insert(identity)) return false;
  if (++added_ % wake_every == 0 && waiting_.load(std::memory_order_relaxed) > 0) {
    {
      const std::lock_guard lock(mutex_);
      generation_.fetch_add(1, std::memory_order_release);
    }
    changed_.notify_all();
  }
  return true;
}

void IdentitiesInOrder::wait_for_change(std::size_t place, unsigned long long seen) {
  std::unique_lock lock(mutex_);
  waiting_.fetch_add(1, std::memory_order_relaxed);
  changed_.wait_for(lock, std::chrono::milliseconds(10), [&] {
    return generation_.load(std::memory_order_relaxed) != seen || first_unended(place);
  });
  waiting_.fetch_sub(1, std::memory_order_relaxed);
  lock.unlock();
  base::check_signal();
}

bool IdentitiesInOrder::repeats(std::size_t place, const Identity& identity) {
  Guesses* guesses = place < guesses_.size() ? &guesses_[place] : nullptr;
  std::optional<Clock::time_point> since;  // of the first wait
  for (;;) {
    const unsigned long long seen = generation_.load(std::memory_order_acquire);
    const bool guessing = guesses != nullptr && guesses->kept;
    if (!guessing && first_unended(place)) return !add(identity);
    if (set_.contains(identity)) return true;
    if (guessing) return !guesses->kept->insert(identity);
    // An earlier place still runs: it may yet add the identity.
    if (!since) since = Clock::now();
    if (guesses != nullptr && guesses->allowed && Clock::now() - *since >= guess_after_) {
      guesses->kept = std::make_unique<IdentitySet>();
      return !guesses->kept->insert(identity);
    }
    wait_for_change(place, seen);
  }
}

void IdentitiesInOrder::wait_for_turn(std::size_t place) {
  while (!first_unended(place)) {
    {
      std::unique_lock lock(mutex_);
      ended_cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return first_unended(place); });
    }
    base::check_signal();
  }
}

IdentitiesInOrder::Ended IdentitiesInOrder::finish(std::size_t place) {
  if (place < guesses_.size() && guesses_[place].kept) {
    Guesses& guesses = guesses_[place];
    wait_for_turn(place);
    const std::vector<Identity> guessed = guesses.kept->all();
    guesses.kept.reset();
    bool right = true;
    for (const Identity& identity : guessed) right = right && !set_.contains(identity);
    if (!right) {
      guesses.allowed = false;
      return Ended::run_again;
    }
    for (const Identity& identity : guessed) (void)add(identity);
  }
  {
    const std::lock_guard lock(mutex_);
    if (place < ended_.size()) ended_[place] = 1;
    std::size_t front = front_.load(std::memory_order_relaxed);
    while (front < ended_.size() && ended_[front] != 0) ++front;
    front_.store(front, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
  }
  changed_.notify_all();
  ended_cv_.notify_all();
  return Ended::ended;
}

}  // namespace scan
