// What the search of one message found: a value that the search fills and
// that the commit step and the report writer only read.
#pragma once

#include <string>
#include <vector>

#include "scan/identity.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

struct MessageHits {
  // The names found, each once, in list order: the name's index (from 0) and
  // the position (from 0) of its accepted occurrence, in the joined text in
  // ALL mode and in its line in FIRST mode, which finds one name at most.
  std::vector<Hit> found;
  // FIRST mode: the line (1..n-1) that holds the hit; 0 when there is none,
  // and always in ALL mode.
  int line = 0;
  // ALL mode: the joined text is longer than a text can be, and the message
  // cannot be searched; committing it fails.
  bool too_long = false;
  // FIRST mode with every name counted (--tally): the names that ALL mode
  // would find in the joined text, for the tally alone.
  bool every_counted = false;
  std::vector<Hit> every;
  // A filter on the fields (--since, --area, ...) passed the message over:
  // it was not searched, and goes where a message without a hit goes.
  bool passed_over = false;
  // Its date, on this line of the message (from 1), could not be read by
  // a date filter's layout; 0 when it could, or none was asked for.
  int unreadable_date_line = 0;
  // With near misses (--fuzzy): for each hit of `found`, the spelling of the
  // text that a near miss stands for (a..z as A..Z), empty for an exact hit;
  // and the same for `every`. Both empty while no hit is a near miss.
  std::vector<std::string> spellings;
  std::vector<std::string> every_spellings;
  // With a rule (--rule): names were found, but the rule did not hold, and
  // the message keeps no hit.
  bool rule_failed = false;
  // With -u: the message's identity (identity.hpp); all zero bits when it
  // has none (no hash is, identity.hpp).
  Identity identity;

  // With --html, on the threads' scan: the message as the HTML report shows
  // it (html_report.hpp), made on the search thread; empty when not made.
  // The one part that the report writer does not only read: it takes the
  // text (moves it to its page thread) when it commits the message.
  mutable std::string html;
  // With --html, on the threads' scan: what the message's heading says after
  // its link (append_html_heading); empty when not made.
  std::string html_heading;

  bool has_identity() const { return identity.low != 0 || identity.high != 0; }

  bool any() const { return !found.empty(); }
  // Empties the value for the next message, keeping the room of `found`.
  void clear() {
    found.clear();
    line = 0;
    too_long = false;
    every_counted = false;
    every.clear();
    passed_over = false;
    unreadable_date_line = 0;
    spellings.clear();
    every_spellings.clear();
    rule_failed = false;
    identity = {};
    html.clear();
    html_heading.clear();
  }
};

}  // namespace scan
