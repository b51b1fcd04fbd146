// The field kinds of the message bases: a run that reads a base (QWK,
// FidoNet packets, JAM bases, stored messages) reads its messages' fields by the rendered layout
// (input/bases.hpp), whatever field entries say for the extension. Each
// field is its header line's value, a marker at its line's start; the
// header ends at its empty line. Dates are read as each base writes them:
// QWK's MM-DD-YY, FidoNet's DD MON YY (JAM's dates are rendered so, and
// stored messages write them so). On the bases of FidoNet (packets, JAM,
// stored messages) a message's identity (-u) is its MSGID where it has one.
#pragma once

#include "base/text_rules.hpp"
#include "fields/field_config.hpp"

namespace fields {

// The kind that reads the fields of `format`'s messages; null for text.
const KindFields* base_kind(base::BaseFormat format);

}  // namespace fields
