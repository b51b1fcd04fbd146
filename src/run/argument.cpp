#include "run/argument.hpp"

#include <algorithm>

#include "base/bytes.hpp"

namespace run {
namespace {

// The first five bytes of a name part; fewer when the part is UTF-8 and a
// character would be cut, so that a report name is never cut inside one.
std::size_t name_part_kept(std::string_view part) {
  if (part.size() <= 5) return part.size();
  std::size_t keep = 5;
  if (base::is_utf8(part)) {
    while (keep > 0 && (static_cast<unsigned char>(part[keep]) & 0xC0) == 0x80) --keep;
  }
  return keep;
}

// The output base: the last name part of `base` cut to five characters. The
// last "\" or "/" marks where the name part begins; without one, the last ":".
std::string output_base_of(const std::string& base) {
  std::size_t cut = base.find_last_of("\\/");
  if (cut == std::string::npos) cut = base.find_last_of(':');
  const std::size_t p = cut == std::string::npos ? 0 : cut + 1;  // where the name part begins
  return base.substr(0, p + name_part_kept(std::string_view(base).substr(p)));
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
  return true;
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
  for (const std::string* name : {&subject, &leftover}) {
    if (!name->empty()) out.push_back(*name);
  }
  return out;
}

ReportFiles report_files(const ArgumentNames& names, const base::Settings& settings) {
  ReportFiles files;
  files.results = report_file_name(names, "SRT");
  if (settings.make_subject_file) files.subject = report_file_name(names, "SUB");
  if (settings.make_leftover_file) files.leftover = report_file_name(names, "LFT");
  return files;
}

std::string report_directory_as_typed(const ArgumentNames& names) {
  const std::size_t cut = names.output_base.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  return names.message_file_as_typed.substr(0, cut + 1);
}

std::string report_lookup_name(const ArgumentNames& names, std::string_view report) {
  const std::string directory = report_directory_as_typed(names);
  return directory + std::string(report.substr(std::min(directory.size(), report.size())));
}

}  // namespace run
