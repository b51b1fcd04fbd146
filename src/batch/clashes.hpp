// Two files of one batch must never write the same file. Report names keep
// only the first five letters of a file's name, so capture1.txt and
// capture2.txt beside each other both report to CAPTUSRT.TXT; a file named
// twice, or once through a link or another path, reports twice to the same
// files; and a report of one file may be the message file of another. Nor
// may a report be a file that the run reads: the data file, or the file's own
// message file. Before anything is written, every such clash is found, and the
// later file of each is refused: the earlier one is searched as usual.
// An existing file is known by its identity, through any link or second
// name; a file still to be made by where its name stands, also at the end of
// a link that leads to no file yet (the system makes that name when it opens
// the link). Report folders that do not exist yet (under -o DIR, made as a
// run needs them) are told apart by their path below the nearest one that
// does.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "console/settings.hpp"
#include "run/argument.hpp"

namespace batch {

// A file of the batch: how it is named to the user, and its names (none
// for a file that is not searched at all).
struct NamedFile {
  const std::string* shown;
  const run::ArgumentNames* names;
};

// For each file, why it is refused, or "" when it may be searched.
// `data_file` is the data file's name as the runs open it.
std::vector<std::string> find_report_clashes(const std::vector<NamedFile>& files, const console::Settings& settings,
                                             const std::string& data_file);

// The names of a file whose reports are looked for, and which file it is
// (one file may write under several names).
struct ReportWriter {
  const run::ArgumentNames* names;
  std::size_t file;
};

// For each of `files` (by its message file), whether it is a report file
// that a writer of another file writes (an existing file by its identity,
// as the runs would find it).
std::vector<bool> find_report_files(const std::vector<ReportWriter>& writers, const std::vector<ReportWriter>& files,
                                    const console::Settings& settings);

// The reports of archive entries, claimed as each entry comes: an archive
// is read forward once, so its entries are not known before anything is
// written (a first pass over a compressed tar would cost a second
// decompression). An entry is refused, with the words of the check above,
// when a report of it would be written by a file of the batch (`accepted`,
// as find_report_clashes let them through), would overwrite one of those
// files or the data file (by name, or by identity through a link: the
// archive itself is one of them), or would be written by an earlier entry of this
// or another archive. Between archives searched at the same time the entry
// that comes first keeps its reports; with -j 1 that is the command line's
// order. Safe to call from several workers at once.
class EntryClaims {
 public:
  EntryClaims(const std::vector<NamedFile>& accepted, const console::Settings& settings, const std::string& data_file);
  // Why the entry `shown` with `names` is refused, or "" when its reports
  // are its own from now on.
  std::string claim(const std::string& shown, const run::ArgumentNames& names);

 private:
  struct Owner {
    std::string file;
    bool writes = true;  // its report; false: the file itself is read there
    bool data = false;   // the data file
  };
  // Takes every key of the file `name` for `owner`, keeping earlier owners.
  void take(const std::string& name, const Owner& owner);

  console::Settings settings_;
  std::mutex mutex_;
  // By the identity of a file and by where its name stands (clashes.cpp).
  std::map<std::string, Owner> taken_;
};

}  // namespace batch
