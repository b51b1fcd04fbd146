#include "scan/match/reference_matcher.hpp"

#include <cstring>
#include <utility>

#include "base/bytes.hpp"

namespace scan {

namespace {

std::vector<std::string> held(std::vector<std::string> names, const base::Fold* fold) {
  if (fold != nullptr) {
    for (std::string& name : names) name = fold->folded(name);
  }
  return names;
}

}  // namespace

ReferenceMatcher::ReferenceMatcher(std::vector<std::string> names, const base::Fold* fold)
    : ReferenceMatcher(std::make_shared<const std::vector<std::string>>(held(std::move(names), fold)), fold) {}

ReferenceMatcher::ReferenceMatcher(std::shared_ptr<const std::vector<std::string>> names, const base::Fold* fold)
    : names_(std::move(names)), fold_(fold) {}

std::unique_ptr<NameMatcher> ReferenceMatcher::clone() const {
  return std::unique_ptr<NameMatcher>(new ReferenceMatcher(names_, fold_));
}

void ReferenceMatcher::search(std::string_view as_read, bool case_check, bool first_only, std::vector<Hit>& hits) {
  hits.clear();
  if (fold_ != nullptr) {
    fold_->fold_into(as_read, upper_);
  } else {
    base::upper_case_into(as_read, upper_);
  }
  const char* text = upper_.data();
  const std::size_t size = upper_.size();
  const std::vector<std::string>& names = *names_;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    // A skipped name still uses up its index k, so the hits of later names keep their place in the
    // list.
    if (name.empty() || name.size() > size) continue;
    std::size_t from = 0;
    while (from + name.size() <= size) {
      const void* found = ::memmem(text + from, size - from, name.data(), name.size());
      if (found == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
      if (accepted_occurrence(fold_, as_read, at, name.size(), case_check)) {
        hits.push_back(Hit{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(at)});
        break;
      }
      // Occurrences may overlap, so go on by one byte: with ABA in ABABA, a refusal at 0 leaves 2
      // to be tried.
      from = at + 1;
    }
    if (first_only && !hits.empty()) return;
  }
}

bool ReferenceMatcher::first_line(std::string_view joined, std::span<const std::uint32_t> starts, bool case_check,
                                  LineHit& result) {
  return first_line_by_lines(*this, joined, starts, case_check, line_hits_, result);
}

}  // namespace scan
