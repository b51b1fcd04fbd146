#include "base/failure.hpp"

namespace base {

std::string description_line(const Failure& failure) {
  std::string line = failure.description();
  if (!failure.where().empty()) line += " (" + failure.where() + ")";
  if (line.size() > 80) {
    line.resize(79);
    line += ')';
  }
  return line;
}

std::string error_words(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string(text);
  return std::string(text.substr(begin, text.find_last_not_of(' ') + 1 - begin));
}

namespace {

struct KindRule {
  std::string_view start;  // the error text begins with this
  std::string_view kind;
};

// First match wins: the longer starts of one description come first.
constexpr KindRule kind_rules[] = {
    {"File not found", "missing_file"},
    {"Path not found", "missing_file"},
    {"Permission denied", "permission_denied"},
    {"MISSING SEARCH INFO FILE", "bad_argument"},
    {"BAD FILENAME FORMAT", "bad_argument"},
    {"Bad file name", "bad_argument"},
    {"Is a folder", "bad_argument"},
    {"not a regular file", "bad_argument"},           // an archive entry that is a link or a device
    {"the entry's name is no file name", "bad_argument"},
    {"Not a folder (making folder ", "write_error"},  // a file where a report folder goes
    {"FILE NAME EXTENSION NOT FOUND IN ", "no_section"},
    {"BAD FORMAT SECTION IN ", "data_file"},
    {"NO NAMES TO SEARCH FOR IN ", "data_file"},
    {"the name ", "data_file"},  // a name that --names-utf8 cannot convert
    {"Probable bad <Last Line> entry", "bad_last_line"},
    {"Illegal function call (line ", "line_too_long"},
    {"Illegal function call (joining message ", "joined_text_too_long"},
    {"Device I/O error", "read_error"},
    {"Disk not ready", "read_error"},
    {"Path/File access error", "read_error"},
    {"Illegal seek", "read_error"},
    {"Disk full", "write_error"},
    {"File already open", "clash"},
    {"Out of memory", "resources"},
    {"Too many files", "resources"},
    {"Too many threads", "resources"},
    {"Cannot start a thread", "resources"},
};

}  // namespace

std::string_view error_kind(std::string_view error) {
  for (const KindRule& rule : kind_rules) {
    if (error.substr(0, rule.start.size()) == rule.start) return rule.kind;
  }
  // The batch refuses a file whose report names clash, in texts of its own
  // that all end so.
  if (error.ends_with("; not searched")) return "clash";
  // A compressed file or an archive that fails is told in libarchive's words,
  // whatever they are, followed by what was being done to which file.
  if (error.find(" (reading ") != std::string_view::npos || error.find(" (opening ") != std::string_view::npos) {
    return "read_error";
  }
  return "other";
}

}  // namespace base
