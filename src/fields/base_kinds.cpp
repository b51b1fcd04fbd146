#include "fields/base_kinds.hpp"

#include <string>
#include <string_view>

#include "input/base_layout.hpp"

namespace fields {
namespace {

// A layout's label without its blank: the marker.
std::string marker(std::string_view label) { return std::string(label.substr(0, label.size() - 1)); }

KindFields layout_kind(const char* name, const char* date_layout, bool fido) {
  namespace layout = input::layout;
  KindFields kind;
  kind.name = name;
  kind.markers[static_cast<std::size_t>(Field::from)] = marker(layout::label_from);
  kind.markers[static_cast<std::size_t>(Field::to)] = marker(layout::label_to);
  kind.markers[static_cast<std::size_t>(Field::date)] = marker(layout::label_date);
  kind.markers[static_cast<std::size_t>(Field::area)] = marker(layout::label_area);
  kind.markers[static_cast<std::size_t>(Field::number)] = marker(layout::label_number);
  kind.markers[static_cast<std::size_t>(Field::reply_to)] = marker(layout::label_reply);
  if (fido) {
    kind.markers[static_cast<std::size_t>(Field::msgid)] = marker(layout::label_msgid);
    kind.identity_field = Field::msgid;
  }
  kind.date_layout = *parse_layout(date_layout);
  kind.header_lines = 16;
  kind.layout_header = true;
  return kind;
}

}  // namespace

const KindFields* base_kind(base::BaseFormat format) {
  static const KindFields qwk = layout_kind("QWK", "MM-DD-YY", false);
  static const KindFields pkt = layout_kind("PKT", "DD MON YY", true);
  switch (format) {
    case base::BaseFormat::qwk: return &qwk;
    case base::BaseFormat::pkt:
    case base::BaseFormat::jam:
    case base::BaseFormat::msg: return &pkt;
    case base::BaseFormat::text:
    case base::BaseFormat::automatic: break;
  }
  return nullptr;
}

}  // namespace fields
