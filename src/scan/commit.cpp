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

void MessageCommit::count_spellings(std::vector<std::uint32_t> first_spelling, std::size_t spellings) {
  if (tally_.name_messages.empty()) return;
  first_spelling_ = std::move(first_spelling);
  tally_.spelling_messages.assign(spellings, 0);
}

void MessageCommit::commit(const MessageView& buffer, const MessageHits& hits) {
  if (hits.too_long) throw JoinedTooLong(tally_.messages + 1);
  if (gate_ != nullptr && hits.has_identity() && gate_->repeats(hits.identity)) {
    ++tally_.duplicates;
    return;
  }
  const bool counting = !tally_.name_messages.empty();
  // Each hit is marked and its part of the header written before the next
  // one is marked: a write that fails stops the marks at that hit.
  // FIRST mode lists more than one name only under a rule, with ALL mode's label.
  const bool names_label = all_mode_ || hits.found.size() > 1;
  for (std::size_t i = 0; i < hits.found.size(); ++i) {
    const std::uint32_t name = hits.found[i].name;
    screen_.mark_hit(static_cast<int>(name) + 1);
    ++tally_.names_matched;
    if (counting && !hits.every_counted) {
      ++tally_.name_messages[name];
      if (!first_spelling_.empty()) ++tally_.spelling_messages[first_spelling_[name] + hits.found[i].spelling];
    }
    if (i < hits.spellings.size() && !hits.spellings[i].empty()) {
      // A near miss: SMITH (~SMYTH).
      reports_.hit_header(names_[name] + " (~" + hits.spellings[i] + ")", i == 0, names_label);
    } else {
      reports_.hit_header(names_[name], i == 0, names_label);
    }
  }
  if (counting) {
    for (const Hit& hit : hits.every) {
      ++tally_.name_messages[hit.name];
      if (!first_spelling_.empty()) ++tally_.spelling_messages[first_spelling_[hit.name] + hit.spelling];
    }
    const std::vector<Hit>& counted = hits.every_counted ? hits.every : hits.found;
    const std::vector<std::string>& spelled = hits.every_counted ? hits.every_spellings : hits.spellings;
    for (std::size_t i = 0; i < spelled.size() && i < counted.size(); ++i) {
      if (spelled[i].empty()) continue;
      Tally::NearMisses& near = tally_.near[counted[i].name];
      ++near.messages;
      if (near.spellings.size() < Tally::most_spellings) near.spellings.insert(spelled[i]);
    }
  }
  ++tally_.messages;
  if (hits.passed_over) ++tally_.passed_over;
  if (hits.any()) ++tally_.messages_with_hits;
  if (hits.rule_failed) ++tally_.rule_failed;
  screen_.count_message();
  reports_.write_subject(buffer);
  reports_.write_copy(buffer, hits, names_);
}

}  // namespace scan
