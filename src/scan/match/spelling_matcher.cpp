#include "scan/match/spelling_matcher.hpp"

#include <algorithm>

namespace scan {

SpellingMatcher::SpellingMatcher(std::unique_ptr<NameMatcher> engine,
                                 std::shared_ptr<const std::vector<std::uint32_t>> of)
    : engine_(std::move(engine)), of_(std::move(of)) {
  for (std::uint32_t s = 0; s < of_->size(); ++s) {
    if (first_.size() <= (*of_)[s]) first_.resize((*of_)[s] + 1, s);
  }
}

void SpellingMatcher::as_names(std::vector<Hit>& hits, bool first_only) const {
  for (Hit& hit : hits) {
    const std::uint32_t spelling = hit.name;
    hit.name = (*of_)[spelling];
    hit.spelling = spelling - first_[hit.name];
  }
  in_list_order(hits, first_only);
}

void SpellingMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  // Every spelling: another spelling of the first name found may stand earlier.
  engine_->search(as_read, case_check, false, hits);
  as_names(hits, first_only);
}

bool SpellingMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                 LineHit& result) {
  // The engine finds the line; on it, every spelling decides the name and its occurrence.
  LineHit line_hit;
  if (!engine_->first_line(joined, starts, case_check, line_hit)) return false;
  const std::size_t i = line_hit.line;
  const std::string_view line = joined.substr(starts[i], starts[i + 1] - starts[i] - 1);
  engine_->search(line, case_check, false, line_hits_);
  as_names(line_hits_, true);
  result.line = i;
  if (line_hits_.empty()) {  // not met again on its own line: the engine's choice
    line_hits_.assign(1, line_hit.hit);
    as_names(line_hits_, true);
  }
  result.hit = line_hits_.front();
  return true;
}

std::unique_ptr<NameMatcher> SpellingMatcher::clone() const {
  return std::make_unique<SpellingMatcher>(engine_->clone(), of_);
}

}  // namespace scan
