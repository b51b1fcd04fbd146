#include "scan/search.hpp"

#include "base/bytes.hpp"
#include "base/failure.hpp"

namespace scan {

MessageSearch::MessageSearch(NameMatcher& matcher, const std::vector<std::string>& upper_names)
    : matcher_(matcher), whole_message_(dynamic_cast<FirstLineSearch*>(&matcher)), names_(upper_names) {}

// FIRST mode in one pass: lines 1..n-1, each followed by one blank, as one
// text (with no length limit: FIRST mode searches lines, not a joined text).
void MessageSearch::search_first(const MessageBuffer& buffer, bool case_check, HitState& hits, Reports& reports,
                                 ScanEvents& events) {
  FirstLineSearch::Result found;
  if (!whole_message_->first_line(buffer.search_text(), buffer.line_starts(), case_check, found)) return;
  hits.hit_position = found.hit.position + 1;
  hits.hit_line = static_cast<int>(found.line) + 1;
  hits.hit_name = static_cast<int>(found.hit.name) + 1;
  record(hits.hit_name, hits, reports, events, false);
}

void MessageSearch::record(int k, HitState& hits, Reports& reports, ScanEvents& events, bool all_mode) {
  events.mark_hit(k);
  reports.hit_header(names_[static_cast<std::size_t>(k - 1)], !hits.hit || !all_mode, all_mode);
  hits.hit = true;
}

void MessageSearch::search(const MessageBuffer& buffer, const base::Settings& settings, HitState& hits,
                           Reports& reports, ScanEvents& events, long long message_number) {
  const bool case_check = settings.upper_case_check;
  if (!settings.all_mode && whole_message_ != nullptr) {
    search_first(buffer, case_check, hits, reports, events);
    return;
  }
  if (!settings.all_mode) {
    for (int j = 1; j < buffer.n; ++j) {
      matcher_.search(buffer.line(j), case_check, true, found_);
      if (found_.empty()) continue;
      const Hit& hit = found_.front();
      hits.hit_position = hit.position + 1;
      hits.hit_line = j;
      hits.hit_name = static_cast<int>(hit.name) + 1;
      record(hits.hit_name, hits, reports, events, false);
      return;
    }
    return;
  }
  const std::string_view joined = buffer.search_text();
  if (joined.size() > base::max_text_length) {
    throw base::Failure("Illegal function call", "joining message " + std::to_string(message_number));
  }
  matcher_.search(joined, case_check, false, found_);
  for (const Hit& hit : found_) {
    hits.hit_position = hit.position + 1;
    record(static_cast<int>(hit.name) + 1, hits, reports, events, true);
  }
}

}  // namespace scan
