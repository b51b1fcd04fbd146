#include "scan/search.hpp"

#include "base/bytes.hpp"

namespace scan {

void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name) {
  hits.clear();
  const bool case_check = settings.upper_case_check;
  // Both modes search lines 1..n-1 as the buffer holds them: each followed by
  // one blank. FIRST mode has no length limit, as it searches lines.
  const std::string_view text = buffer.search_text();
  if (!settings.all_mode) {
    if (count_every_name) {
      hits.every_counted = true;
      matcher.search(text, case_check, false, hits.every);
    }
    LineHit first;
    if (!matcher.first_line(text, buffer.line_starts(), case_check, first)) return;
    hits.line = static_cast<int>(first.line) + 1;
    hits.found.push_back(first.hit);
    return;
  }
  if (text.size() > base::max_text_length) {
    hits.too_long = true;
    return;
  }
  matcher.search(text, case_check, false, hits.found);
}

}  // namespace scan
