#include "batch/clashes.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "run/argument.hpp"

namespace batch {
namespace {

// Where a name leads: an existing file by its identity (through links), or a
// file still to be made by its directory's identity and its name in it.
struct Spot {
  dev_t device = 0;
  ino_t inode = 0;
  std::string leaf;  // empty for an existing file
  auto operator<=>(const Spot& other) const = default;
};

// The path that `path` leads to once the symbolic links at its end are
// followed, as the system follows them when it opens the name: `path` itself
// when it is no link, and for a link to a name that does not exist yet the
// name the system would create.
std::string followed(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(4096, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) break;
    target.resize(static_cast<std::size_t>(size));
    if (target.front() == '/') {
      path = std::move(target);
    } else {
      const std::size_t cut = path.find_last_of('/');
      path = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + target;
    }
  }
  return path;
}

// Where the name `path` stands: its folder's identity and its leaf in
// capitals (it is looked up ignoring case), behind the folders still to be
// made on its way, as given.
std::optional<Spot> name_spot(const std::string& path) {
  auto [directory, leaf] = base::split_path(path);
  leaf = base::upper_cased(leaf);
  struct stat st {};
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

// An existing file by its identity, a file still to be made by where its
// name stands (through a link that leads to no file yet, where that link
// leads).
std::optional<Spot> spot_of(const std::string& name) {
  const std::string path = base::resolve_path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Spot{st.st_dev, st.st_ino, {}};
  return name_spot(followed(path));
}

// The report files of `names` and where they lead.
using Reports = std::vector<std::pair<std::string, Spot>>;

// Each is shown by its path as the summaries show it, the folders in their
// own case.
Reports reports_of(const run::ArgumentNames& names, const console::Settings& settings) {
  Reports reports;
  for (const std::string& name : run::report_files(names, settings).made()) {
    const std::string lookup = run::report_lookup_name(names, name);
    if (const auto spot = spot_of(lookup)) reports.emplace_back(base::resolve_path(lookup), *spot);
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

std::vector<std::string> find_report_clashes(const std::vector<NamedFile>& files, const console::Settings& settings,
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

std::vector<bool> find_report_files(const std::vector<ReportWriter>& writers, const std::vector<ReportWriter>& files,
                                    const console::Settings& settings) {
  std::map<Spot, std::set<std::size_t>> written;  // each report spot with the files that write it
  for (const ReportWriter& writer : writers) {
    for (const auto& [name, spot] : reports_of(*writer.names, settings)) written[spot].insert(writer.file);
  }
  std::vector<bool> reports(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<Spot> spot = spot_of(files[i].names->message_file_as_typed);
    if (!spot) continue;
    const auto it = written.find(*spot);
    reports[i] = it != written.end() && (it->second.size() > 1 || it->second.count(files[i].file) == 0);
  }
  return reports;
}

namespace {

std::string key_text(const Spot& spot) {
  return std::to_string(spot.device) + ":" + std::to_string(spot.inode) + "/" + spot.leaf;
}

// The keys of the file `name` lies or will lie at: the identity of the file
// when it exists, and where its name stands (after the links at its end), so
// that a file made after a key was taken is still met by its name, and one
// reached through a link or a second name by its identity.
std::vector<std::string> keys_of(const std::string& name) {
  std::vector<std::string> keys;
  const std::string path = base::resolve_path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) keys.push_back(key_text(Spot{st.st_dev, st.st_ino, {}}));
  if (const auto spot = name_spot(followed(path))) {
    keys.push_back(key_text(*spot));
  } else {
    keys.push_back(base::upper_cased(path));
  }
  return keys;
}

}  // namespace

void EntryClaims::take(const std::string& name, const Owner& owner) {
  for (std::string& key : keys_of(name)) taken_.emplace(std::move(key), owner);
}

EntryClaims::EntryClaims(const std::vector<NamedFile>& accepted, const console::Settings& settings,
                         const std::string& data_file)
    : settings_(settings) {
  take(data_file, Owner{data_file, false, true});
  for (const NamedFile& file : accepted) {
    if (file.names == nullptr) continue;
    take(file.names->message_file_as_typed, Owner{*file.shown, false, false});
    for (const std::string& report : run::report_files(*file.names, settings_).made()) {
      take(run::report_lookup_name(*file.names, report), Owner{*file.shown, true, false});
    }
  }
}

std::string EntryClaims::claim(const std::string& shown, const run::ArgumentNames& names) {
  std::vector<std::pair<std::string, std::string>> reports;  // shown, lookup name
  for (const std::string& report : run::report_files(names, settings_).made()) {
    std::string lookup = run::report_lookup_name(names, report);
    reports.emplace_back(base::resolve_path(lookup), std::move(lookup));
  }
  const std::lock_guard lock(mutex_);
  // The reports of the archive itself, which writes none: a QWK packet's
  // MESSAGES.DAT is reported under the packet's names, once.
  std::vector<std::string> archives_own;
  for (const auto& [report, lookup] : reports) {
    for (const std::string& key : keys_of(lookup)) {
      const auto it = taken_.find(key);
      if (it == taken_.end()) continue;
      const Owner& o = it->second;
      if (o.writes && !o.data && shown.starts_with(o.file + ":")) {
        archives_own.push_back(key);
        continue;
      }
      if (o.data) return "report file " + report + " would overwrite the data file " + o.file + "; not searched";
      if (o.writes) return "report file " + report + " would also be written for " + o.file + "; not searched";
      return "report file " + report + " would overwrite " + o.file + ", searched in this batch; not searched";
    }
  }
  for (const auto& [report, lookup] : reports) take(lookup, Owner{shown, true, false});
  for (const std::string& key : archives_own) taken_[key] = Owner{shown, true, false};
  return {};
}

}  // namespace batch
