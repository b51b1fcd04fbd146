// The search of one message, a function of the message and the settings
// alone: it fills the message's hits and touches no screen, counter, bell or
// file. FIRST mode takes the topmost of lines 1..n-1 that holds any name and
// on it the first name of the list that is found. ALL mode joins lines
// 1..n-1, each followed by one blank, and takes every name found, each once,
// in list order. Line n, the end line, is never searched.
//
// A message held as read (message.hpp) is searched where it stands, its CR
// LF in place of the blank: CR and LF are separators as the blank is, and no
// line as read holds either. Only a name that holds a blank (or a CR or an
// LF) could tell the two apart, where ALL mode finds it across a line end;
// with such a name in the list, ALL mode searches the lines joined.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/settings.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"
#include "scan/match/name_matcher.hpp"

namespace scan {

// What a searcher keeps between messages: whether the list holds a name
// that tells a blank from a line end, and room for the joined lines.
struct SearchRoom {
  bool join_lines = false;
  std::string joined;
};

// Whether a name of the list holds a blank, a CR or an LF.
bool names_cross_lines(const std::vector<std::string>& names);

// Fills `hits` (emptied first; its room is kept) with what `matcher` finds in
// a message (the buffer, or one framed ahead). With `count_every_name`,
// FIRST mode also finds every name of the joined text, as ALL mode does
// (with no length limit, as nothing of it is written), for the tally.
// `room` is the searcher's (none: the lines of a message held as read are
// joined for ALL mode whatever the names).
void search_message(const MessageView& buffer, const console::Settings& settings, NameMatcher& matcher,
                    MessageHits& hits, bool count_every_name = false, SearchRoom* room = nullptr);

}  // namespace scan
