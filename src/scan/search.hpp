// The search of one message. FIRST mode tries the lines 1..n-1 one by one and
// stops at the first line that holds any name, taking on it the first name of
// the list that is found. ALL mode joins lines 1..n-1, each followed by one
// blank, and records every name found, each once, in list order. Line n, the
// end line, is never searched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/settings.hpp"
#include "scan/events.hpp"
#include "scan/message.hpp"
#include "scan/multi_literal.hpp"
#include "scan/name_matcher.hpp"
#include "scan/reports.hpp"

namespace scan {

class MessageSearch {
 public:
  // A matcher that can also search a whole message in FIRST mode at once
  // (FirstLineSearch) is used that way.
  MessageSearch(NameMatcher& matcher, const std::vector<std::string>& upper_names);

  // Searches the message in the buffer and records every hit: the progress
  // screen's mark, the hit header text, the hit flag. `message_number` names
  // the message in a failure.
  void search(const MessageBuffer& buffer, const base::Settings& settings, HitState& hits, Reports& reports,
              ScanEvents& events, long long message_number);

 private:
  void record(int k, HitState& hits, Reports& reports, ScanEvents& events, bool all_mode);

  void search_first(const MessageBuffer& buffer, bool case_check, HitState& hits, Reports& reports,
                    ScanEvents& events);

  NameMatcher& matcher_;
  FirstLineSearch* whole_message_ = nullptr;
  const std::vector<std::string>& names_;
  std::vector<Hit> found_;
};

}  // namespace scan
