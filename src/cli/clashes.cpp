#include "cli/clashes.hpp"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "run/argument.hpp"

namespace cli {
namespace {

// Where a name leads: an existing file by its identity (through links), or a
// file still to be made by its directory's identity and its name in it.
struct Spot {
  dev_t device = 0;
  ino_t inode = 0;
  std::string leaf;  // empty for an existing file
  auto operator<=>(const Spot& other) const = default;
};

// A file still to be made is named by its leaf in capitals (it is looked up
// ignoring case), behind the folders still to be made on its way, as given.
std::optional<Spot> spot_of(const std::string& name) {
  const std::string path = base::resolve_path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Spot{st.st_dev, st.st_ino, {}};
  auto [directory, leaf] = base::split_path(path);
  leaf = base::upper_cased(leaf);
  for (;;) {
    if (::stat(directory.empty() ? "." : directory.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return std::nullopt;
      return Spot{st.st_dev, st.st_ino, leaf};
    }
    // The folder is still to be made: its name goes before the leaf.
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    if (directory.empty()) return std::nullopt;
    auto [parent, folder] = base::split_path(directory);
    if (folder.empty() || folder == "." || folder == "..") return std::nullopt;
    leaf = folder + "/" + leaf;
    directory = parent;
  }
}

// The report files of `names` and where they lead.
using Reports = std::vector<std::pair<std::string, Spot>>;

Reports reports_of(const run::ArgumentNames& names, const base::Settings& settings) {
  Reports reports;
  for (std::string& name : run::report_files(names, settings).made()) {
    if (const auto spot = spot_of(run::report_lookup_name(names, name))) reports.emplace_back(std::move(name), *spot);
  }
  return reports;
}

// Who, of the files accepted so far, reads or writes a spot.
struct Owner {
  const std::string* file;
  std::string report;  // the report file's name, or empty for the message file
};

// The file that every run of the batch reads besides its message file.
struct DataFile {
  const std::string& name;
  std::optional<Spot> spot;  // none when it does not exist: the runs fail on it
};

// Why a file that reads `message` and writes `reports` clashes with a file
// that it reads itself or with the files accepted so far, or "".
std::string clash(const std::optional<Spot>& message, const Reports& reports, const DataFile& data,
                  const std::map<Spot, Owner>& taken) {
  for (const auto& [name, spot] : reports) {
    if (spot == data.spot) return "report file " + name + " would overwrite the data file " + data.name + "; not searched";
    if (spot == message) return "report file " + name + " would overwrite the file itself; not searched";
  }
  if (message) {
    if (const auto it = taken.find(*message); it != taken.end()) {
      const Owner& o = it->second;
      if (o.report.empty()) return "the same file as " + *o.file + ", given before; not searched";
      return "it is report file " + o.report + " of " + *o.file + " in this batch; not searched";
    }
  }
  for (const auto& [name, spot] : reports) {
    if (const auto it = taken.find(spot); it != taken.end()) {
      const Owner& o = it->second;
      if (o.report.empty()) {
        return "report file " + name + " would overwrite " + *o.file + ", searched in this batch; not searched";
      }
      return "report file " + name + " would also be written for " + *o.file + "; not searched";
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> find_report_clashes(const std::vector<NamedFile>& files, const base::Settings& settings,
                                             const std::string& data_file) {
  std::vector<std::string> refused(files.size());
  const DataFile data{data_file, spot_of(data_file)};
  std::map<Spot, Owner> taken;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].names == nullptr) continue;
    const run::ArgumentNames& names = *files[i].names;
    const std::optional<Spot> message = spot_of(names.message_file_as_typed);
    const Reports reports = reports_of(names, settings);
    refused[i] = clash(message, reports, data, taken);
    if (!refused[i].empty()) continue;
    if (message) taken.emplace(*message, Owner{files[i].shown, {}});
    for (const auto& [name, spot] : reports) taken.emplace(spot, Owner{files[i].shown, name});
  }
  return refused;
}

std::vector<bool> find_report_files(const std::vector<const run::ArgumentNames*>& files,
                                    const base::Settings& settings) {
  std::map<Spot, std::set<std::size_t>> written;  // each report spot with the files that write it
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const auto& [name, spot] : reports_of(*files[i], settings)) written[spot].insert(i);
  }
  std::vector<bool> reports(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<Spot> spot = spot_of(files[i]->message_file_as_typed);
    if (!spot) continue;
    const auto it = written.find(*spot);
    reports[i] = it != written.end() && (it->second.size() > 1 || it->second.count(i) == 0);
  }
  return reports;
}

namespace {

// Where a file lies or will lie: the identity of its folder (when that
// exists) and its name in capitals, since reports are looked up ignoring
// case; the same for a file made after the key was taken.
std::string report_key(const std::string& name) {
  const std::string path = base::resolve_path(name);
  auto [directory, leaf] = base::split_path(path);
  struct stat st {};
  if (::stat(directory.empty() ? "." : directory.c_str(), &st) == 0) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + base::upper_cased(leaf);
  }
  return base::upper_cased(path);
}

}  // namespace

EntryClaims::EntryClaims(const std::vector<NamedFile>& accepted, const base::Settings& settings,
                         const std::string& data_file)
    : settings_(settings) {
  taken_.emplace(report_key(data_file), Owner{data_file, false, true});
  for (const NamedFile& file : accepted) {
    if (file.names == nullptr) continue;
    taken_.emplace(report_key(file.names->message_file_as_typed), Owner{*file.shown, false, false});
    for (const std::string& report : run::report_files(*file.names, settings_).made()) {
      taken_.emplace(report_key(run::report_lookup_name(*file.names, report)), Owner{*file.shown, true, false});
    }
  }
}

std::string EntryClaims::claim(const std::string& shown, const run::ArgumentNames& names) {
  std::vector<std::pair<std::string, std::string>> reports;  // name, key
  for (std::string& report : run::report_files(names, settings_).made()) {
    std::string key = report_key(run::report_lookup_name(names, report));
    reports.emplace_back(std::move(report), std::move(key));
  }
  const std::lock_guard lock(mutex_);
  for (const auto& [report, key] : reports) {
    const auto it = taken_.find(key);
    if (it == taken_.end()) continue;
    if (it->second.data) return "report file " + report + " would overwrite the data file " + it->second.file + "; not searched";
    if (it->second.writes) return "report file " + report + " would also be written for " + it->second.file + "; not searched";
    return "report file " + report + " would overwrite " + it->second.file + ", searched in this batch; not searched";
  }
  for (const auto& [report, key] : reports) taken_.emplace(key, Owner{shown, true, false});
  return {};
}

}  // namespace cli
