// Two files of one batch must never write the same file. Report names keep
// only the first five letters of a file's name, so capture1.txt and
// capture2.txt beside each other both report to CAPTUSRT.TXT; a file named
// twice, or once through a link or another path, reports twice to the same
// files; and a report of one file may be the message file of another. Nor
// may a report be a file that the run reads: the data file, or the file's own
// message file. Before anything is written, every such clash is found, and the
// later file of each is refused: the earlier one is searched as usual.
// Report folders that do not exist yet (under -o DIR, made as a run needs
// them) are told apart by their path below the nearest one that does.
#pragma once

#include <string>
#include <vector>

#include "base/settings.hpp"
#include "run/argument.hpp"

namespace cli {

// A file of the batch: how it is named to the user, and its names (none
// for a file that is not searched at all).
struct NamedFile {
  const std::string* shown;
  const run::ArgumentNames* names;
};

// For each file, why it is refused, or "" when it may be searched.
// `data_file` is the data file's name as the runs open it.
std::vector<std::string> find_report_clashes(const std::vector<NamedFile>& files, const base::Settings& settings,
                                             const std::string& data_file);

// For each file, whether it is a report file that another of them writes
// (an existing file by its identity, as the runs would find it).
std::vector<bool> find_report_files(const std::vector<const run::ArgumentNames*>& files,
                                    const base::Settings& settings);

}  // namespace cli
