#include "automaton_matcher.hpp"

#include <deque>
#include <limits>

#include "base/bytes.hpp"
#include "base/failure.hpp"

namespace scan {

namespace {
constexpr std::uint32_t output_bit = 0x80000000u;
constexpr std::uint32_t missing = std::numeric_limits<std::uint32_t>::max();
}  // namespace

AutomatonMatcher::AutomatonMatcher(const std::vector<std::string>& names) : patterns_(names), sink_(patterns_) {
  // Byte classes: every byte that occurs in a name gets one, a..z share the
  // class of A..Z, and every other byte falls into class 0.
  std::uint32_t classes = 1;
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    for (unsigned char b : patterns_.text(p)) {
      if (klass_[b] == 0) klass_[b] = static_cast<std::uint8_t>(classes++);
    }
  }
  for (int b = 'a'; b <= 'z'; ++b) klass_[b] = klass_[b - 32];
  stride_ = classes;
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    const auto first = static_cast<unsigned char>(patterns_.text(p)[0]);
    starts_[first] = true;
    if (base::is_capital(first)) starts_[first + 32] = true;
  }

  // The trie, in offsets of state * stride.
  std::vector<std::uint32_t> go(stride_, missing);
  output_.assign(1, -1);
  depth_.assign(1, 0);
  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    std::uint32_t state = 0;
    for (unsigned char b : patterns_.text(p)) {
      std::uint32_t& slot = go[state * stride_ + klass_[b]];
      if (slot == missing) {
        slot = static_cast<std::uint32_t>(output_.size());
        output_.push_back(-1);
        depth_.push_back(depth_[state] + 1);
        go.resize(go.size() + stride_, missing);
      }
      state = go[state * stride_ + klass_[b]];
    }
    output_[state] = static_cast<std::int32_t>(p);
  }
  const std::size_t states = output_.size();
  if (states * stride_ >= output_bit) throw base::Failure("Out of memory", "building the name automaton");

  // Failure links by breadth, completing the transitions into a DFA.
  std::vector<std::uint32_t> fail(states, 0);
  link_.assign(states, 0);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t c = 0; c < stride_; ++c) {
    std::uint32_t& slot = go[c];
    if (slot == missing) {
      slot = 0;
    } else {
      fail[slot] = 0;
      queue.push_back(slot);
    }
  }
  while (!queue.empty()) {
    const std::uint32_t s = queue.front();
    queue.pop_front();
    for (std::uint32_t c = 0; c < stride_; ++c) {
      std::uint32_t& slot = go[s * stride_ + c];
      const std::uint32_t via_fail = go[fail[s] * stride_ + c];
      if (slot == missing) {
        slot = via_fail;
        continue;
      }
      fail[slot] = via_fail;
      link_[slot] = output_[via_fail] >= 0 ? via_fail : link_[via_fail];
      queue.push_back(slot);
    }
  }
  next_.resize(go.size());
  for (std::size_t i = 0; i < go.size(); ++i) {
    const std::uint32_t t = go[i];
    std::uint32_t entry = t * stride_;
    if (output_[t] >= 0 || link_[t] != 0) entry |= output_bit;
    next_[i] = entry;
  }
}

std::size_t AutomatonMatcher::memory_size() const {
  return next_.size() * sizeof(std::uint32_t) + output_.size() * sizeof(std::int32_t) +
         link_.size() * sizeof(std::uint32_t) + depth_.size() * sizeof(std::uint32_t);
}

void AutomatonMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  sink_.begin(as_read, case_check, first_only, hits);
  if (patterns_.size() == 0) return;
  const auto* text = reinterpret_cast<const unsigned char*>(as_read.data());
  const std::size_t size = as_read.size();
  const std::uint32_t* next = next_.data();
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (offset == 0) {
      while (i < size && !starts_[text[i]]) ++i;
      if (i == size) break;
    }
    const std::uint32_t entry = next[offset + klass_[text[i]]];
    offset = entry & ~output_bit;
    if ((entry & output_bit) == 0) continue;
    std::uint32_t state = offset / stride_;
    if (output_[state] < 0) state = link_[state];
    while (state != 0) {
      sink_.candidate(static_cast<std::uint32_t>(output_[state]), i + 1 - depth_[state], depth_[state]);
      state = link_[state];
    }
  }
  sink_.finish();
}

bool AutomatonMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                  LineHit& result) {
  return first_line_by_lines(*this, joined, starts, case_check, line_hits_, result);
}

}  // namespace scan
