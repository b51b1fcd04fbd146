// The scanning pass over the message file, one message a step: the framer
// reads it into the buffer, the search makes its hits (a value), and the
// commit step shows and writes it.
#pragma once

#include <string>
#include <vector>

#include "base/settings.hpp"
#include "scan/commit.hpp"
#include "scan/events.hpp"
#include "scan/framer.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/match/name_matcher.hpp"
#include "scan/reports.hpp"

namespace scan {

class MessageScan {
 public:
  // After the learning pass, with the report files created. `names` are the
  // upper-cased names in list order.
  MessageScan(FramingInput in, MessageBuffer& buffer, const base::Settings& settings,
              const std::vector<std::string>& names, NameMatcher& matcher, Reports& reports, ScanEvents& events);

  // Frames, searches and commits the next message. `go_on` and `last` (the
  // input ends with it) when a message has been committed; `end`, `esc` and
  // `error_box` come from the framer, with nothing committed.
  Flow next();

  long long messages_searched() const { return commit_.messages_searched(); }

 private:
  FramingInput in_;
  MessageBuffer& buffer_;
  const base::Settings& settings_;
  NameMatcher& matcher_;
  ScanEvents& events_;
  MessageHits hits_;
  MessageCommit commit_;
};

}  // namespace scan
