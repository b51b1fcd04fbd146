#include "scan/search.hpp"

#include <algorithm>
#include <span>

#include "base/bytes.hpp"
#include "scan/rule.hpp"

namespace scan {
namespace {

// Whether the joined text of a message held as read could hold an
// occurrence across a line end: the bytes around each line end, as the
// joined text has them (an empty line stands for its blank). Where a line
// on either side holds fewer than two bytes, one byte a side is looked at.
bool lines_may_join(const MessageView& buffer, const LineJoins& joins) {
  const int last = buffer.n - 1;  // the last line searched
  const auto capital = [](char c) { return base::capital_of[static_cast<unsigned char>(c)]; };
  int before = LineJoins::none;
  for (int i = 1; i <= last; ++i) {
    const std::string_view line = buffer.line(i);
    if (!line.empty()) before = capital(line.back());
    if (i < last) {
      const std::string_view next = buffer.line(i + 1);
      if (line.size() >= 2 && next.size() >= 2) {
        if (joins.may_join(capital(line[line.size() - 2]), capital(line.back()), capital(next[0]), capital(next[1]))) {
          return true;
        }
      } else if (joins.may_join(before, next.empty() ? ' ' : capital(next.front()))) {
        return true;
      }
    } else if (joins.may_join(before, LineJoins::none)) {
      return true;
    }
    before = ' ';
  }
  return false;
}

// The text that ALL mode searches: lines 1..n-1, each followed by one blank.
// A message held as read is that text where no occurrence can tell a line
// end from a blank; else its lines are joined into the room.
std::string_view all_mode_text(const MessageView& buffer, SearchRoom& room) {
  const std::string_view text = buffer.search_text();
  if (!buffer.as_read() || room.joins == nullptr || room.joins->never() || !lines_may_join(buffer, *room.joins)) {
    return text;
  }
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

// The spellings of the near misses among `hits`, from the text they were
// found in (`line_start` is where a FIRST-mode hit's line begins), into
// `spellings`; nothing when every hit is exact.
void spell_near_misses(std::string_view text, std::size_t line_start, const std::vector<Hit>& hits,
                       std::vector<std::string>& spellings) {
  if (std::none_of(hits.begin(), hits.end(), [](const Hit& hit) { return hit.near != 0; })) return;
  spellings.assign(hits.size(), std::string());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].near == 0) continue;
    std::string& spelling = spellings[i];
    spelling.assign(text.substr(line_start + hits[i].position, hits[i].near));
    for (char& c : spelling) c = static_cast<char>(base::capital_of[static_cast<unsigned char>(c)]);
  }
}

}  // namespace

LineJoins::LineJoins(const std::vector<std::string>& names, bool fold) {
  const auto capital = [](char c) { return base::capital_of[static_cast<unsigned char>(c)]; };
  for (const std::string& name : names) {
    if (name.find_first_of("\r\n") != std::string::npos) {
      // A CR or an LF of a name could meet the text's own as read.
      never_ = false;
      always_ = true;
      continue;
    }
    for (std::size_t k = name.find(' '); k != std::string::npos; k = name.find(' ', k + 1)) {
      never_ = false;
      if (fold) {
        always_ = true;
        break;
      }
      if (pairs_.empty()) {
        pairs_.assign((sides * sides + 63) / 64, 0);
        quads_.assign((std::size_t{1} << quad_bits) / 64, 0);
      }
      const int before = k > 0 ? capital(name[k - 1]) : -1;
      const int after = k + 1 < name.size() ? capital(name[k + 1]) : -1;
      add(pairs_, before, after);
      if (k >= 2 && k + 2 < name.size()) {
        const std::size_t bit = quad_bit(capital(name[k - 2]), capital(name[k - 1]), capital(name[k + 1]),
                                         capital(name[k + 2]));
        quads_[bit / 64] |= std::uint64_t{1} << (bit % 64);
      } else {
        if (short_pairs_.empty()) short_pairs_.assign((sides * sides + 63) / 64, 0);
        add(short_pairs_, before, after);
      }
    }
  }
}

void LineJoins::add(std::vector<std::uint64_t>& pairs, int before, int after) {
  const auto set = [&pairs](int b, int a) {
    const auto bit = static_cast<std::size_t>(b) * sides + static_cast<std::size_t>(a);
    pairs[bit / 64] |= std::uint64_t{1} << (bit % 64);
  };
  for (int b = before < 0 ? 0 : before; b <= (before < 0 ? none : before); ++b) {
    for (int a = after < 0 ? 0 : after; a <= (after < 0 ? none : after); ++a) set(b, a);
  }
}

void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name, SearchRoom* room, const Rule* rule) {
  hits.clear();
  // With no room of the searcher's, the lines of a message held as read are
  // joined in one of the call's own.
  static const std::shared_ptr<const LineJoins> every_line = std::make_shared<const LineJoins>(
      std::vector<std::string>{"\n"}, false);
  SearchRoom own{.joins = every_line, .joined = {}};
  SearchRoom& kept = room != nullptr ? *room : own;
  const bool case_check = settings.upper_case_check;
  if (!settings.all_mode) {
    if (count_every_name) {
      hits.every_counted = true;
      const std::string_view text = all_mode_text(buffer, kept);
      matcher.search(text, case_check, false, hits.every);
      spell_near_misses(text, 0, hits.every, hits.every_spellings);
      if (text.data() == buffer.text) place_in_joined(buffer, hits.every);
      if (rule != nullptr && !rule->holds(hits.every)) return;
    }
    // FIRST mode has no length limit, as it searches lines; a name is found
    // only within one.
    LineHit first;
    if (!matcher.first_line(buffer.search_text(), buffer.line_starts(), case_check, first)) return;
    hits.line = static_cast<int>(first.line) + 1;
    hits.found.push_back(first.hit);
    spell_near_misses(buffer.search_text(), buffer.line_starts()[first.line], hits.found, hits.spellings);
    return;
  }
  if (buffer.joined_size() > base::max_text_length) {
    hits.too_long = true;
    return;
  }
  const std::string_view text = all_mode_text(buffer, kept);
  matcher.search(text, case_check, false, hits.found);
  spell_near_misses(text, 0, hits.found, hits.spellings);
  if (text.data() == buffer.text) place_in_joined(buffer, hits.found);
}

}  // namespace scan
