#include "run/argument.hpp"

#include <algorithm>

#include "base/bytes.hpp"

namespace run {
namespace {

// The first five bytes of a name part; fewer when the part is UTF-8 and a
// character would be cut, so that a report name is never cut inside one.
std::size_t name_part_kept(std::string_view part) {
  // This early return also guarantees that part[5], the first byte dropped, exists for the loop
  // below. In UTF-8 "abcdé" has 6 bytes and part[5] is a continuation byte, so keep steps back to
  // 4 and "abcd" remains.
  if (part.size() <= 5) return part.size();
  std::size_t keep = 5;
  if (base::is_utf8(part)) {
    while (keep > 0 && (static_cast<unsigned char>(part[keep]) & 0xC0) == 0x80) --keep;
  }
  return keep;
}

// Where the name part of an argument's base begins: after the last "\" or
// "/"; without one, after the last ":".
std::size_t name_part_begin(std::string_view base) {
  // A colon counts only when there is no slash: "C:MARCH" gives 2, "C:\LOGS\MARCH" gives 8.
  std::size_t cut = base.find_last_of("\\/");
  if (cut == std::string::npos) cut = base.find_last_of(':');
  return cut == std::string::npos ? 0 : cut + 1;
}

// The output base: the last name part of `base` cut to five characters.
std::string output_base_of(const std::string& base) {
  const std::size_t p = name_part_begin(base);
  return base.substr(0, p + name_part_kept(std::string_view(base).substr(p)));
}

// The directory part of the output base as it was typed.
std::string typed_directory(const ArgumentNames& names) {
  // The index found in the capitals is applied to the typed spelling. That works because cutting
  // the name part removes bytes only after the last separator.
  const std::size_t cut = names.output_base.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  return names.message_file_as_typed.substr(0, cut + 1);
}

}  // namespace

bool parse_argument(std::string_view tail, ArgumentNames& names, std::string& error_message) {
  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::size_t stop = start;
  while (stop < tail.size() && tail[stop] != '\r' && tail[stop] != '\0') ++stop;
  const std::string typed(tail.substr(start, stop - start));
  std::string text = typed;
  base::upper_case(text);
  if (text.empty()) {
    error_message = missing_argument_message;
    return false;
  }
  // Without a blank, find gives npos and substr takes the whole text.
  const std::string name = text.substr(0, text.find(' '));
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot + 1 == name.size()) {
    error_message = bad_name_message;
    return false;
  }
  names.message_file = name;
  names.message_file_as_typed = typed.substr(0, name.size());
  names.extension = name.substr(dot + 1);
  names.output_base = output_base_of(name.substr(0, dot));
  // Must come last, since typed_directory reads output_base and message_file_as_typed.
  names.report_directory = typed_directory(names);
  return true;
}

bool names_of_path(std::string_view path, const std::string* report_folder, ArgumentNames& names,
                   std::string& error_message) {
  if (path.empty()) {
    error_message = missing_argument_message;
    return false;
  }
  const std::size_t cut = path.find_last_of("\\/");
  const std::size_t leaf_begin = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view leaf = path.substr(leaf_begin);
  // Searching the leaf alone keeps dots in folder names out of it. "a.b.txt" has the extension
  // "TXT" here, where parse_argument, splitting at the first dot, would take "B.TXT".
  const std::size_t dot = leaf.rfind('.');
  if (leaf.empty() || dot == std::string_view::npos || dot + 1 == leaf.size()) {
    error_message = bad_name_message;
    return false;
  }
  names.message_file_as_typed = std::string(path);
  names.message_file = base::upper_cased(path);
  names.message_file_in_errors = std::string(path);
  names.extension = base::upper_cased(leaf.substr(dot + 1));
  // A null report_folder means beside the file; a pointer to an empty string means the current
  // folder.
  names.report_directory = report_folder != nullptr ? *report_folder : std::string(path.substr(0, leaf_begin));
  const std::string_view base_part = leaf.substr(0, dot);
  names.output_base = base::upper_cased(names.report_directory) +
                      base::upper_cased(base_part.substr(0, name_part_kept(base_part)));
  return true;
}

void put_reports_in(ArgumentNames& names, std::string_view folder) {
  const std::string_view name_part = std::string_view(names.output_base).substr(name_part_begin(names.output_base));
  names.report_directory = std::string(folder);
  // name_part is a view into output_base, so the new string is built in full before it replaces
  // the old one. The folder is joined as it stands and must bring its own separator.
  names.output_base = base::upper_cased(folder) + std::string(name_part);
}

std::string as_folder(std::string_view folder) {
  std::string out(folder);
  // An empty folder stays empty; a "/" added to it would turn the current folder into the root.
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  return out;
}

std::string report_file_name(const ArgumentNames& names, std::string_view suffix) {
  std::string out = names.output_base;
  out += suffix;
  out += '.';
  out += names.extension;
  return out;
}

std::vector<std::string> ReportFiles::made() const {
  std::vector<std::string> out{results};
  for (const std::string* name : {&subject, &leftover, &html}) {
    if (!name->empty()) out.push_back(*name);
  }
  return out;
}

ReportFiles report_files(const ArgumentNames& names, const console::Settings& settings) {
  ReportFiles files;
  files.results = report_file_name(names, "SRT");
  if (settings.make_subject_file) files.subject = report_file_name(names, "SUB");
  if (settings.make_leftover_file) files.leftover = report_file_name(names, "LFT");
  if (settings.make_html_report) files.html = files.results + ".HTM";
  return files;
}

std::string report_directory_as_typed(const ArgumentNames& names) { return names.report_directory; }

std::string report_lookup_name(const ArgumentNames& names, std::string_view report) {
  const std::string directory = report_directory_as_typed(names);
  // The min keeps substr from throwing when the report name is shorter than the directory. With
  // "Logs/" typed, "LOGS/MARCHSRT.TXT" becomes "Logs/MARCHSRT.TXT".
  return directory + std::string(report.substr(std::min(directory.size(), report.size())));
}

}  // namespace run
