// The plain matcher: one substring search per name over the upper-cased
// text, each name's occurrences tried in text order until one is accepted,
// and FIRST mode line by line. The rule as it reads, and the engine that the
// tests and the benchmark hold the others to.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/match/name_matcher.hpp"

namespace scan {

class ReferenceMatcher : public NameMatcher {
 public:
  // `names` are the upper-cased names in list order (as listed; with a fold, the matcher folds them).
  explicit ReferenceMatcher(std::vector<std::string> names, const base::Fold* fold = nullptr);
  void search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) override;
  bool first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                  LineHit& result) override;
  std::unique_ptr<NameMatcher> clone() const override;

 private:
  ReferenceMatcher(std::shared_ptr<const std::vector<std::string>> names, const base::Fold* fold);

  std::shared_ptr<const std::vector<std::string>> names_;
  const base::Fold* fold_;
  std::string upper_;
  std::vector<Hit> line_hits_;
};

}  // namespace scan
