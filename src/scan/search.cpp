#include "scan/search.hpp"

#include <algorithm>
#include <span>

#include "base/bytes.hpp"

namespace scan {
namespace {

// The text that ALL mode searches: lines 1..n-1, each followed by one blank.
// A message held as read is that text where no name tells a line end from a
// blank; else its lines are joined into the room.
std::string_view all_mode_text(const MessageView& buffer, SearchRoom& room) {
  const std::string_view text = buffer.search_text();
  if (!buffer.as_read() || !room.join_lines) return text;
  std::string& joined = room.joined;
  joined.clear();
  for (int i = 1; i < buffer.n; ++i) {
    joined += buffer.line(i);
    joined += ' ';
  }
  return joined;
}

// A message searched as read has its hits placed in the text as read; in
// the joined text each line before a hit's has one byte less behind it.
void place_in_joined(const MessageView& buffer, std::vector<Hit>& hits) {
  if (!buffer.as_read()) return;
  const std::span<const std::uint32_t> starts = buffer.line_starts();
  for (Hit& hit : hits) {
    const auto lines_before = std::upper_bound(starts.begin(), starts.end(), hit.position) - starts.begin() - 1;
    hit.position -= static_cast<std::uint32_t>(lines_before);
  }
}

}  // namespace

bool names_cross_lines(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return name.find_first_of(" \r\n") != std::string::npos;
  });
}

void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name, SearchRoom* room) {
  hits.clear();
  // With no room of the searcher's, the lines of a message held as read are
  // joined in one of the call's own.
  SearchRoom own{.join_lines = true, .joined = {}};
  SearchRoom& kept = room != nullptr ? *room : own;
  const bool case_check = settings.upper_case_check;
  if (!settings.all_mode) {
    if (count_every_name) {
      hits.every_counted = true;
      const std::string_view text = all_mode_text(buffer, kept);
      matcher.search(text, case_check, false, hits.every);
      if (text.data() == buffer.text) place_in_joined(buffer, hits.every);
    }
    // FIRST mode has no length limit, as it searches lines; a name is found
    // only within one.
    LineHit first;
    if (!matcher.first_line(buffer.search_text(), buffer.line_starts(), case_check, first)) return;
    hits.line = static_cast<int>(first.line) + 1;
    hits.found.push_back(first.hit);
    return;
  }
  if (buffer.joined_size() > base::max_text_length) {
    hits.too_long = true;
    return;
  }
  const std::string_view text = all_mode_text(buffer, kept);
  matcher.search(text, case_check, false, hits.found);
  if (text.data() == buffer.text) place_in_joined(buffer, hits.found);
}

}  // namespace scan
