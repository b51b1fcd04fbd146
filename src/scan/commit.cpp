#include "scan/commit.hpp"

#include "base/failure.hpp"

namespace scan {

MessageCommit::MessageCommit(const std::vector<std::string>& names, bool all_mode, Reports& reports,
                             ScanEvents& events)
    : names_(names), all_mode_(all_mode), reports_(reports), events_(events) {}

void MessageCommit::commit(const MessageView& buffer, const MessageHits& hits) {
  if (hits.too_long) {
    throw base::joined_text_too_long(static_cast<std::uint64_t>(messages_searched_) + 1);
  }
  // Each hit is marked and its part of the header written before the next
  // one is marked: a write that fails stops the marks at that hit.
  for (std::size_t i = 0; i < hits.found.size(); ++i) {
    const std::uint32_t name = hits.found[i].name;
    events_.mark_hit(static_cast<int>(name) + 1);
    reports_.hit_header(names_[name], i == 0, all_mode_);
  }
  ++messages_searched_;
  events_.count_message();
  reports_.write_subject(buffer);
  reports_.write_copy(buffer, hits, names_);
}

}  // namespace scan
