// Two files of one batch must never write the same file. Report names keep
// only the first five letters of a file's name, so capture1.txt and
// capture2.txt beside each other both report to CAPTUSRT.TXT; a file named
// twice, or once through a link or another path, reports twice to the same
// files; and a report of one file may be the message file of another. Nor
// may a report be a file that the run reads: the data file, or the file's own
// message file. Before anything is written, every such clash is found, and the
// later file of each is refused: the earlier one is searched as usual.
#pragma once

#include <string>
#include <vector>

#include "base/settings.hpp"

namespace cli {

// For each file (as given on the command line), why it is refused, or ""
// when it may be searched. A file whose name the run itself rejects (no
// extension) writes nothing and is left to the run. `data_file` is the data
// file's name as the runs open it.
std::vector<std::string> find_report_clashes(const std::vector<std::string>& files, const base::Settings& settings,
                                             const std::string& data_file);

}  // namespace cli
