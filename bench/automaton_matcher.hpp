// An Aho-Corasick automaton of our own over classes of folded bytes, with a
// skip loop over bytes that no name starts with: the engine that the
// matcher benchmark sets against the library's, and that the tests and the
// fuzz checks hold to the reference. The program never uses it (the
// library's engine is faster at every size of name list measured; see
// bench/RESULTS.md). Its FIRST mode searches line by line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/match/multi_literal.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

class AutomatonMatcher : public NameMatcher {
 public:
  // `names` are the upper-cased names in list order.
  explicit AutomatonMatcher(const std::vector<std::string>& names);
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  // Shares the automaton.
  std::unique_ptr<NameMatcher> clone() const override;
  std::size_t memory_size() const;

 private:
  // The patterns and the automaton: built once, then only read.
  struct Automaton {
    explicit Automaton(const std::vector<std::string>& names);
    PatternSet patterns;
    std::uint8_t klass[256]{};         // byte -> class of its folded form; 0: in no name
    bool starts[256]{};                // byte (either case) begins some name
    std::uint32_t stride = 1;          // classes
    std::vector<std::uint32_t> next;   // state * stride + class -> state, top bit: state has output
    std::vector<std::int32_t> output;  // state -> pattern ending here, or -1
    std::vector<std::uint32_t> link;   // state -> nearest proper suffix state with output, 0 none
    std::vector<std::uint32_t> depth;
  };
  explicit AutomatonMatcher(std::shared_ptr<const Automaton> automaton);

  std::shared_ptr<const Automaton> automaton_;
  CandidateSink sink_;
  std::vector<Hit> line_hits_;
};

}  // namespace scan
