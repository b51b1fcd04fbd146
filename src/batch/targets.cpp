#include "batch/targets.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "batch/clashes.hpp"
#include "batch/walk.hpp"
#include "datafile/data_file.hpp"
#include "input/capture.hpp"

namespace batch {
namespace {

constexpr std::string_view folder_without_r = "Is a folder (-r searches it)";

bool is_folder(const std::string& operand) {
  struct stat st {};
  return ::stat(base::resolve_path(operand).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lines of the data file that choose a section, read once for all walks;
// the error of the data file when it cannot be read.
class ExtensionLines {
 public:
  ExtensionLines(const std::string& data_file, bool lf_ends_lines)
      : data_file_(data_file), lf_ends_lines_(lf_ends_lines) {}
  const std::vector<std::string>* get(std::string& error) {
    if (!read_) {
      read_ = true;
      try {
        lines_ = datafile::read_extension_lines(data_file_, lf_ends_lines_);
      } catch (const base::Failure& failure) {
        error_ = base::description_line(failure);
      }
    }
    error = error_;
    return error_.empty() ? &lines_ : nullptr;
  }

 private:
  std::string data_file_;
  bool lf_ends_lines_;
  bool read_ = false;
  std::vector<std::string> lines_;
  std::string error_;
};

// The targets of one walked folder: its files that have a section, and
// the folders that could not be read.
void walk_into(const std::string& root, const TargetRules& rules, ExtensionLines& extensions,
               std::vector<Target>& out, std::vector<bool>& walked, Walks& walks, std::vector<std::string>& met,
               std::vector<std::size_t>& met_at) {
  std::string error;
  const std::vector<std::string>* lines = extensions.get(error);
  if (lines == nullptr) {
    out.push_back(run::unsearched(root, root, error));
    walked.push_back(false);
    return;
  }
  for (const WalkEntry& entry : walk_folder(root)) {
    if (!entry.error.empty()) {
      out.push_back(run::unsearched(entry.path, entry.path, entry.error));
      walked.push_back(false);
      continue;
    }
    met.push_back(entry.path);
    Target target = run::name_path(entry.path, rules.options.output_dir, entry.folder, rules.options.decompress);
    if (!target.error.empty()) {
      ++walks.passed_over[""];
      continue;
    }
    if (!datafile::has_section(*lines, target.names.extension)) {
      ++walks.passed_over[target.names.extension];
      continue;
    }
    out.push_back(std::move(target));
    walked.push_back(true);
    met_at.push_back(met.size() - 1);
  }
}

// The names of the file at `path` that a run of any settings reports
// under beside the file: as it stands, and without a compression suffix,
// as -z names it.
std::vector<run::ArgumentNames> names_beside(const std::string& path) {
  std::vector<run::ArgumentNames> all;
  std::string error;
  for (const std::string& name : {path, input::without_compression_suffix(path)}) {
    if (!all.empty() && name == path) break;
    run::ArgumentNames names;
    if (run::names_of_path(name, nullptr, names, error)) all.push_back(std::move(names));
  }
  return all;
}

}  // namespace

Target msg_folder_target(const std::string& folder, const run::OutputFolder& output) {
  std::string file = folder;
  while (file.size() > 1 && (file.back() == '/' || file.back() == '\\')) file.pop_back();
  const std::string leaf = base::split_path(file).second;
  if (leaf.empty() || leaf == "." || leaf == ".." || file == "/") {
    // "." and the like are named by the folder they stand for.
    char* real = ::realpath(base::resolve_path(folder).c_str(), nullptr);
    if (real != nullptr) {
      file = real;
      std::free(real);
    }
  }
  Target target = run::name_path(file + ".MSG", output, {}, false);
  if (file == "/") target.error = "the root folder is no folder of stored messages";
  target.shown = folder;
  target.path = folder;
  target.names.message_file_as_typed = folder;
  target.names.message_file_in_errors = folder;
  return target;
}

std::vector<Target> list_targets(const std::vector<std::string>& operands, const TargetRules& rules,
                                   Walks* walks) {
  Walks passed;
  std::vector<Target> all;
  std::vector<bool> walked;  // for each target: a file found by a walk
  std::vector<std::string> met;     // every regular file the walks met, searched or passed over
  std::vector<std::size_t> met_at;  // for each file found by a walk, in order: its place in `met`
  ExtensionLines extensions(rules.options.data_file_to_read(), rules.options.text.lf_ends_lines);
  for (const std::string& operand : operands) {
    if (operand == input::standard_input) {
      all.push_back(run::name_standard_input(rules.label, rules.options.output_dir, rules.options.decompress));
      walked.push_back(false);
    } else if (!is_folder(operand)) {
      all.push_back(run::name_path(operand, rules.options.output_dir, {}, rules.options.decompress));
      walked.push_back(false);
    } else if (rules.recursive && rules.options.text.base_format == base::BaseFormat::msg) {
      all.push_back(msg_folder_target(operand, rules.options.output_dir));
      walked.push_back(false);
    } else if (rules.recursive) {
      passed.any = true;
      walk_into(operand, rules, extensions, all, walked, passed, met, met_at);
    } else {
      all.push_back(run::unsearched(operand, operand, std::string(folder_without_r)));
      walked.push_back(false);
    }
  }
  // The report files of the files found, found again: left out. Those
  // that this run writes, wherever it writes them, and those that a run of
  // any settings (-z or not) left beside each file the walks met, so that a
  // run with -o DIR passes over what a run without it wrote in the tree.
  console::Settings every_report = rules.options.settings;
  every_report.make_subject_file = true;
  every_report.make_leftover_file = true;
  std::vector<std::vector<run::ArgumentNames>> beside;
  beside.reserve(met.size());
  for (const std::string& path : met) beside.push_back(names_beside(path));
  std::vector<ReportWriter> writers;
  for (std::size_t m = 0; m < met.size(); ++m) {
    for (const run::ArgumentNames& names : beside[m]) writers.push_back({&names, m});
  }
  std::vector<ReportWriter> found;
  std::vector<std::size_t> at;
  for (std::size_t i = 0, k = 0; i < all.size(); ++i) {
    if (!walked[i]) continue;
    writers.push_back({&all[i].names, met_at[k]});
    found.push_back({&all[i].names, met_at[k]});
    at.push_back(i);
    ++k;
  }
  const std::vector<bool> reports = find_report_files(writers, found, every_report);
  std::vector<bool> dropped(all.size());
  for (std::size_t k = 0; k < found.size(); ++k) dropped[at[k]] = reports[k];
  std::vector<Target> kept;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!dropped[i]) kept.push_back(std::move(all[i]));
  }
  if (walks != nullptr) *walks = std::move(passed);
  return kept;
}

std::vector<PassedOverNote> passed_over_notes(const Walks& walks, const TargetRules& rules) {
  std::vector<PassedOverNote> notes;
  if (walks.passed_over.empty()) return notes;
  // A data file of LF line ends read by the CR rule is one line: no
  // extension has a section then.
  const bool lf_data_file = !rules.options.text.lf_ends_lines && datafile::has_lf_ends_only(rules.options.data_file_to_read());
  for (const auto& [extension, files] : walks.passed_over) {
    PassedOverNote note{extension, files, {}, {}};
    if (lf_data_file) {
      note.hint = rules.options.data_file_to_read() + " has LF line ends and no CR: --lf reads them as lines";
    } else if (!extension.empty()) {
      note.hint = datafile::no_section_hint(extension, rules.options.decompress);
    }
    note.text = std::to_string(files) + (files == 1 ? " file" : " files") + " passed over: " +
                (extension.empty() ? "no extension" : "extension " + base::shown_name(extension) + " has no section");
    if (!note.hint.empty()) note.text += " (" + base::without_control_bytes(note.hint) + ")";
    notes.push_back(std::move(note));
  }
  return notes;
}

std::string data_file_error(const std::string& data_file, bool lf_ends_lines) {
  try {
    (void)datafile::read_extension_lines(data_file, lf_ends_lines);
  } catch (const base::Failure& failure) {
    return base::error_words(base::description_line(failure));
  }
  return {};
}

std::string data_file_error_line(const std::string& data_file, const std::string& error) {
  return "wordsnip: " + base::shown_name(data_file) + ": " + base::without_control_bytes(error) + "\n";
}

std::string passed_over_lines(const std::vector<PassedOverNote>& notes, bool every) {
  std::string lines;
  for (const PassedOverNote& note : notes) {
    if (every || !note.hint.empty()) lines += "wordsnip: " + note.text + "\n";
  }
  return lines;
}

std::string make_report_folder(const run::OutputFolder& output, const Target& target) {
  std::string path = output.report_folder();
  std::size_t from = 0;
  while (from < target.subfolder.size()) {
    const std::size_t slash = target.subfolder.find('/', from);
    path += target.subfolder.substr(from, slash - from);
    from = slash == std::string::npos ? target.subfolder.size() : slash + 1;
    if (::mkdir(path.c_str(), 0777) != 0) {
      const int error = errno;
      struct stat st {};
      if (error != EEXIST) return base::describe_errno(error) + " (making folder " + path + ")";
      if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "Not a folder (making folder " + path + ")";
    }
    path += '/';
  }
  return {};
}

}  // namespace batch
