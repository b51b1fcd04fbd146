#include "automaton_matcher.hpp"

#include <deque>
#include <limits>
#include <utility>

#include "base/bytes.hpp"
#include "base/failure.hpp"

namespace scan {

namespace {
constexpr std::uint32_t output_bit = 0x80000000u;
constexpr std::uint32_t missing = std::numeric_limits<std::uint32_t>::max();
}  // namespace

AutomatonMatcher::Automaton::Automaton(const std::vector<std::string>& names) : patterns(names) {
  // Byte classes: every byte that occurs in a name gets one, a..z share the
  // class of A..Z, and every other byte falls into class 0.
  std::uint32_t classes = 1;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    for (unsigned char b : patterns.text(p)) {
      if (klass[b] == 0) klass[b] = static_cast<std::uint8_t>(classes++);
    }
  }
  for (int b = 0; b < 256; ++b) klass[b] = klass[base::capital_of[static_cast<unsigned char>(b)]];
  stride = classes;
  for (std::size_t p = 0; p < patterns.size(); ++p) starts[static_cast<unsigned char>(patterns.text(p)[0])] = true;
  for (int b = 0; b < 256; ++b) starts[b] = starts[base::capital_of[static_cast<unsigned char>(b)]];

  // The trie, in offsets of state * stride.
  std::vector<std::uint32_t> go(stride, missing);
  output.assign(1, -1);
  depth.assign(1, 0);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    std::uint32_t state = 0;
    for (unsigned char b : patterns.text(p)) {
      std::uint32_t& slot = go[state * stride + klass[b]];
      if (slot == missing) {
        slot = static_cast<std::uint32_t>(output.size());
        output.push_back(-1);
        depth.push_back(depth[state] + 1);
        go.resize(go.size() + stride, missing);
      }
      state = go[state * stride + klass[b]];
    }
    output[state] = static_cast<std::int32_t>(p);
  }
  const std::size_t states = output.size();
  if (states * stride >= output_bit) throw base::Failure("Out of memory", "building the name automaton");

  // Failure links by breadth, completing the transitions into a DFA.
  std::vector<std::uint32_t> fail(states, 0);
  link.assign(states, 0);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t c = 0; c < stride; ++c) {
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
    for (std::uint32_t c = 0; c < stride; ++c) {
      std::uint32_t& slot = go[s * stride + c];
      const std::uint32_t via_fail = go[fail[s] * stride + c];
      if (slot == missing) {
        slot = via_fail;
        continue;
      }
      fail[slot] = via_fail;
      link[slot] = output[via_fail] >= 0 ? via_fail : link[via_fail];
      queue.push_back(slot);
    }
  }
  next.resize(go.size());
  for (std::size_t i = 0; i < go.size(); ++i) {
    const std::uint32_t t = go[i];
    std::uint32_t entry = t * stride;
    if (output[t] >= 0 || link[t] != 0) entry |= output_bit;
    next[i] = entry;
  }
}

AutomatonMatcher::AutomatonMatcher(const std::vector<std::string>& names)
    : AutomatonMatcher(std::make_shared<const Automaton>(names)) {}

// `automaton_` is declared before `sink_`, so it is already set when the sink's initializer reads
// the patterns through it.
AutomatonMatcher::AutomatonMatcher(std::shared_ptr<const Automaton> automaton)
    : automaton_(std::move(automaton)), sink_(automaton_->patterns) {}

std::unique_ptr<NameMatcher> AutomatonMatcher::clone() const {
  return std::unique_ptr<NameMatcher>(new AutomatonMatcher(automaton_));
}

std::size_t AutomatonMatcher::memory_size() const {
  const Automaton& a = *automaton_;
  // Counts the four vectors only, not the patterns or the fixed 256-entry tables.
  return a.next.size() * sizeof(std::uint32_t) + a.output.size() * sizeof(std::int32_t) +
         a.link.size() * sizeof(std::uint32_t) + a.depth.size() * sizeof(std::uint32_t);
}

void AutomatonMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  sink_.begin(as_read, case_check, first_only, hits);
  const Automaton& a = *automaton_;
  if (a.patterns.size() == 0) return;
  const auto* text = reinterpret_cast<const unsigned char*>(as_read.data());
  const std::size_t size = as_read.size();
  const std::uint32_t* next = a.next.data();
  const std::uint32_t stride = a.stride;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Offset 0 is the root, where a byte that starts no name would lead back to the root, so
    // skipping it loses nothing.
    if (offset == 0) {
      while (i < size && !a.starts[text[i]]) ++i;
      if (i == size) break;
    }
    const std::uint32_t entry = next[offset + a.klass[text[i]]];
    offset = entry & ~output_bit;
    if ((entry & output_bit) == 0) continue;
    std::uint32_t state = offset / stride;
    // The flag is also set for a state that ends no name itself but has a suffix that does, so the
    // walk then starts at the link.
    if (a.output[state] < 0) state = a.link[state];
    while (state != 0) {
      // The end is i + 1 and the depth is the name's length: ANNA ending at i = 3 starts at 0,
      // then NA at 2.
      sink_.candidate(static_cast<std::uint32_t>(a.output[state]), i + 1 - a.depth[state], a.depth[state]);
      state = a.link[state];
    }
  }
  sink_.finish();
}

bool AutomatonMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                  LineHit& result) {
  return first_line_by_lines(*this, joined, starts, case_check, line_hits_, result);
}

}  // namespace scan
