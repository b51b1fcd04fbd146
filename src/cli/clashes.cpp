#include "cli/clashes.hpp"

#include <sys/stat.h>

#include <map>
#include <optional>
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

std::optional<Spot> spot_of(const std::string& name) {
  const std::string path = base::resolve_path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Spot{st.st_dev, st.st_ino, {}};
  const auto [directory, leaf] = base::split_path(path);
  if (::stat(directory.empty() ? "." : directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return Spot{st.st_dev, st.st_ino, base::upper_cased(leaf)};
}

// Who, of the files accepted so far, reads or writes a spot.
struct Owner {
  const std::string* file;
  std::string report;  // the report file's name, or empty for the message file
};

using Reports = std::vector<std::pair<std::string, Spot>>;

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

std::vector<std::string> find_report_clashes(const std::vector<std::string>& files, const base::Settings& settings,
                                             const std::string& data_file) {
  std::vector<std::string> refused(files.size());
  const DataFile data{data_file, spot_of(data_file)};
  std::map<Spot, Owner> taken;
  for (std::size_t i = 0; i < files.size(); ++i) {
    run::ArgumentNames names;
    std::string ignored;
    if (!run::parse_argument(files[i], names, ignored)) continue;
    const std::optional<Spot> message = spot_of(names.message_file_as_typed);
    Reports reports;
    for (std::string& name : run::report_files(names, settings).made()) {
      if (const auto spot = spot_of(run::report_lookup_name(names, name))) reports.emplace_back(std::move(name), *spot);
    }
    refused[i] = clash(message, reports, data, taken);
    if (!refused[i].empty()) continue;
    if (message) taken.emplace(*message, Owner{&files[i], {}});
    for (const auto& [name, spot] : reports) taken.emplace(spot, Owner{&files[i], name});
  }
  return refused;
}

}  // namespace cli
