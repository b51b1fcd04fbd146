// The one step in which a searched message takes effect, in this order: for
// each name found, in list order, its mark on the progress screen and its
// part of the hit header; then the message count, the subject line and the
// copy of the message (in FIRST mode with the underline under the hit).
#pragma once

#include <string>
#include <vector>

#include "scan/events.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/reports.hpp"

namespace scan {

class MessageCommit {
 public:
  // `names` are the upper-cased names in list order.
  MessageCommit(const std::vector<std::string>& names, bool all_mode, Reports& reports, ScanEvents& events);

  // Applies a message (the buffer, or one framed ahead) with its hits. A
  // message that could not be searched (too long a joined text) fails here,
  // before anything of it is shown or written.
  void commit(const MessageView& buffer, const MessageHits& hits);

  // The messages committed so far: the scan's count of messages searched.
  long long messages_searched() const { return messages_searched_; }

 private:
  const std::vector<std::string>& names_;
  bool all_mode_;
  Reports& reports_;
  ScanEvents& events_;
  long long messages_searched_ = 0;
};

}  // namespace scan
