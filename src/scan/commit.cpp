#include "scan/commit.hpp"

#include "base/failure.hpp"

namespace scan {

MessageCommit::MessageCommit(const std::vector<std::string>& names, bool all_mode, Reports& reports,
                             CommitScreen& screen, bool count_names)
    : names_(names),
      all_mode_(all_mode),
      reports_(reports),
      screen_(screen),
      tally_(Tally::empty(count_names ? names.size() : 0)) {}

void MessageCommit::commit(const MessageView& buffer, const MessageHits& hits) {
  if (hits.too_long) throw JoinedTooLong(tally_.messages + 1);
  if (gate_ != nullptr && hits.has_identity() && gate_->repeats(hits.identity)) {
    ++tally_.duplicates;
    return;
  }
  const bool counting = !tally_.name_messages.empty();
  // Each hit is marked and its part of the header written before the next
  // one is marked: a write that fails stops the marks at that hit.
  for (std::size_t i = 0; i < hits.found.size(); ++i) {
    const std::uint32_t name = hits.found[i].name;
    screen_.mark_hit(static_cast<int>(name) + 1);
    ++tally_.names_matched;
    if (counting && !hits.every_counted) ++tally_.name_messages[name];
    reports_.hit_header(names_[name], i == 0, all_mode_);
  }
  if (counting) {
    for (const Hit& hit : hits.every) ++tally_.name_messages[hit.name];
  }
  ++tally_.messages;
  if (hits.any()) ++tally_.messages_with_hits;
  screen_.count_message();
  reports_.write_subject(buffer);
  reports_.write_copy(buffer, hits, names_);
}

}  // namespace scan
