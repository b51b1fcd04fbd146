#include "run/naming.hpp"

#include <algorithm>

#include "base/failure.hpp"
#include "base/files.hpp"
#include "input/capture.hpp"

namespace run {
namespace {

// Names `target` by the rule of a path as the file `name`, its reports into
// `folder` (as typed; "" for the current folder). False with the target's
// error set when the name has no extension.
bool name_as(Target& target, std::string_view name, const std::string& folder) {
  if (!names_of_path(name, &folder, target.names, target.error)) {
    target.error = base::error_words(target.error);
    return false;
  }
  return true;
}

}  // namespace

Target unsearched(std::string shown, std::string path, std::string error) {
  Target target;
  target.shown = std::move(shown);
  target.path = std::move(path);
  target.error = std::move(error);
  return target;
}

Target name_path(const std::string& path, const OutputFolder& output, std::string_view subfolder, bool decompress) {
  Target target;
  target.shown = path;
  target.path = path;
  target.subfolder = output.given() ? std::string(subfolder) : std::string();
  const std::string folder = output.report_folder(subfolder);
  const std::string stripped = decompress ? input::without_compression_suffix(path) : path;
  if (!names_of_path(stripped, output.given() ? &folder : nullptr, target.names, target.error)) {
    target.error = base::error_words(target.error);
  }
  if (stripped != path) {
    // The file opened and shown is the one given.
    target.without_suffix = true;
    target.names.message_file_as_typed = path;
    target.names.message_file_in_errors = path;
  }
  return target;
}

Target name_standard_input(const std::string& label, const OutputFolder& output, bool decompress) {
  Target target;
  target.shown = label;
  target.path = std::string(input::standard_input);
  const std::string leaf = entry_leaf(label);
  if (leaf.empty()) {
    target.error = "Bad file name (--label " + label + ")";
    return target;
  }
  const std::string stripped = decompress ? input::without_compression_suffix(leaf) : leaf;
  target.without_suffix = stripped != leaf;
  name_as(target, stripped, output.report_folder());
  return target;
}

EntryNaming name_entry(const Target& archive, std::string_view entry_path, bool regular, Target& entry) {
  entry = archive;
  entry.shown = archive.shown + ":" + std::string(entry_path);
  entry.error.clear();
  entry.without_suffix = false;
  const std::string leaf = entry_leaf(entry_path);
  if (!regular) {
    // A folder entry holds nothing to search; a link or a device is refused.
    if (leaf.empty() || entry_path.back() == '/') return EntryNaming::folder;
    entry.error = "not a regular file (a link or a device); not searched";
    return EntryNaming::refused;
  }
  if (leaf.empty()) {
    entry.error = "the entry's name is no file name; not searched";
    return EntryNaming::refused;
  }
  const std::string folder = archive.path == input::standard_input ? std::string() : base::split_path(archive.path).first;
  if (!name_as(entry, folder + leaf, archive.names.report_directory)) return EntryNaming::no_extension;
  entry.names.message_file_in_errors = entry.shown;
  return EntryNaming::named;
}

bool name_argument(std::string_view tail, const OutputFolder& output, ArgumentNames& names,
                   std::string& error_message) {
  if (!parse_argument(tail, names, error_message)) return false;
  if (output.given()) put_reports_in(names, output.report_folder());
  return true;
}

bool name_after_opening(Target& target, bool compressed, bool argument, const OutputFolder& output) {
  if (argument) {
    if (!compressed) return true;
    const std::string as_typed = target.names.message_file_as_typed;
    ArgumentNames stripped;
    std::string ignored;
    if (name_argument(input::without_compression_suffix(as_typed), output, stripped, ignored)) {
      target.names = stripped;
      target.names.message_file_as_typed = as_typed;
      target.without_suffix = true;
    }
    return true;
  }
  if (!target.without_suffix || compressed) return true;
  // Not compressed after all: the file is searched under its own name.
  const std::string folder = target.names.report_directory;
  const std::string leaf = target.path == input::standard_input ? entry_leaf(target.shown) : target.path;
  target.without_suffix = false;
  return name_as(target, leaf, folder);
}

std::string entry_leaf(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  const std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return {};
  if (std::any_of(leaf.begin(), leaf.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
    return {};
  }
  return std::string(leaf);
}

}  // namespace run
