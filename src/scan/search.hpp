// The search of one message, a function of the message and the settings
// alone: it fills the message's hits and touches no screen, counter, bell or
// file. FIRST mode takes the topmost of lines 1..n-1 that holds any name and
// on it the first name of the list that is found. ALL mode joins lines
// 1..n-1, each followed by one blank, and takes every name found, each once,
// in list order. Line n, the end line, is never searched.
#pragma once

#include "console/settings.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

// Fills `hits` (emptied first; its room is kept) with what `matcher` finds in
// a message (the buffer, or one framed ahead). With `count_every_name`,
// FIRST mode also finds every name of the joined text, as ALL mode does
// (with no length limit, as nothing of it is written), for the tally.
void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name = false);

}  // namespace scan
