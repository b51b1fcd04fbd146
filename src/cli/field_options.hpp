// The field entries a run reads by, once the command line is parsed: the
// file that --fields names, else the one $WORDSNIP_FIELDS names, else
// wordsnip.toml beside the data file. They are read only when a filter or
// --fields is given, and for --hits, -u and --html when there are any;
// without these no field is read and nothing changes. With
// --format=qwk|pkt|auto the default file may be missing: a base's fields are
// read by its layout (fields/base_kinds.hpp), and a text capture then has no
// entries.
#pragma once

#include <string>

#include "cli/options.hpp"

namespace cli {

// Reads the entries into the command line's run options. The error's text
// (the file, its line and key), or "" when all is well.
std::string load_field_run(CommandLine& line);

}  // namespace cli
