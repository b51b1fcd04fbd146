#include "scan/scan.hpp"

#include "scan/search.hpp"

namespace scan {

MessageScan::MessageScan(FramingInput in, MessageBuffer& buffer, const base::Settings& settings,
                         const std::vector<std::string>& names, NameMatcher& matcher, Reports& reports,
                         ScanEvents& events)
    : in_(in),
      buffer_(buffer),
      settings_(settings),
      matcher_(matcher),
      events_(events),
      commit_(names, settings.all_mode, reports, events) {}

Flow MessageScan::next() {
  const Flow framed = frame_next_message(in_, buffer_, events_, commit_.messages_searched() == 0);
  if (framed != Flow::go_on && framed != Flow::last) return framed;
  search_message(buffer_, settings_, matcher_, hits_);
  commit_.commit(buffer_, hits_);
  return framed;
}

}  // namespace scan
