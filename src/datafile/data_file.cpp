#include "datafile/data_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "base/bytes.hpp"
#include "base/encoding.hpp"
#include "base/files.hpp"
#include "base/fold.hpp"
#include "base/input_file.hpp"
#include "input/compression_suffixes.hpp"

namespace datafile {
namespace {

bool is_separator(std::string_view line) { return line == separator_line; }

std::string right_trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

std::string load_error_message(LoadResult result, std::string_view shown_name, const NameFault& fault) {
  const std::string name(shown_name);
  switch (result) {
    case LoadResult::no_section: return "FILE NAME EXTENSION NOT FOUND IN " + name;
    case LoadResult::bad_section: return "BAD FORMAT SECTION IN " + name;
    case LoadResult::no_names: return "NO NAMES TO SEARCH FOR IN " + name;
    case LoadResult::bad_name: {
      std::string where = "NAME ON LINE " + std::to_string(fault.line) + " OF " + name;
      if (fault.code_point == 0) return where + " IS NOT UTF-8";
      return where + ": " + base::code_point_name(fault.code_point) + " NOT IN " +
             base::upper_cased(base::encoding_name(fault.encoding));
    }
    case LoadResult::loaded: break;
  }
  return {};
}

std::string name_fault_text(const NameFault& fault, std::string_view shown_name) {
  const std::string where = "line " + std::to_string(fault.line) + " of " + std::string(shown_name);
  if (fault.code_point == 0) return "the name on " + where + " is not UTF-8 (--names-utf8 reads names as UTF-8)";
  // The name as typed, its first 20 characters.
  std::string shown;
  std::size_t at = 0;
  for (int n = 0; n < 20 && base::next_utf8(fault.name, at); ++n) {
  }
  shown = fault.name.substr(0, at);
  if (at < fault.name.size()) shown += "\u2026";
  return "the name \"" + shown + "\" (" + where + ") has a character (" + base::code_point_name(fault.code_point) +
         ") that " + std::string(base::encoding_name(fault.encoding)) + " cannot hold";
}

std::string left_out_warning(const NameFault& fault, std::string_view shown_name) {
  return "wordsnip: warning: " + name_fault_text(fault, shown_name) + ": left out of the search\n";
}

const NameFault* SearchSetup::left_out_at(std::size_t k) const {
  if (left_out.empty()) return nullptr;
  const std::uint64_t line = first_name_line + k;
  const auto at = std::lower_bound(left_out.begin(), left_out.end(), line,
                                   [](const NameFault& fault, std::uint64_t l) { return fault.line < l; });
  return at != left_out.end() && at->line == line ? &*at : nullptr;
}

bool has_lf_ends_only(std::string_view name, std::string_view path) {
  try {
    // Only a regular file is looked at: a pipe's bytes are read once, by the run.
    struct stat st {};
    const std::string typed = base::resolve_path(path.empty() ? name : path);
    if (::stat(typed.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    base::InputFile file;
    file.open(name, path);
    if (file.size() == 0) return false;
    std::string bytes(std::size_t{1} << 16, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const std::size_t n = file.read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
    bytes.resize(std::min(bytes.size(), bytes.find('\x1a')));
    return bytes.find('\r') == std::string::npos && bytes.find('\n') != std::string::npos;
  } catch (const base::Failure&) {
    return false;
  }
}

std::string no_section_hint(std::string_view extension, bool decompressing) {
  // Besides the compressed files' suffixes, those of archives (and "BZ").
  static constexpr std::string_view archives[] = {"BZ", "ZIP", "TAR", "TGZ", "TBZ2", "TXZ", "7Z", "CPIO", "RAR"};
  // The run at the console takes the extension from the first dot (CAP.GZ):
  // its last part tells the compression.
  const std::string_view last = extension.substr(extension.rfind('.') + 1);
  const auto is = [last](std::string_view suffix) { return last == suffix; };
  if (!decompressing && (std::any_of(input::compression_suffixes.begin(), input::compression_suffixes.end(), is) ||
                         std::any_of(std::begin(archives), std::end(archives), is))) {
    return "-z reads compressed files";
  }
  return {};
}

std::string no_section_note(std::string_view extension, bool decompressing) {
  const std::string hint = no_section_hint(extension, decompressing);
  return "(extension " + std::string(extension) + (hint.empty() ? "" : "; " + hint) + ")";
}

DataFileRead read_data_file(std::string_view name, std::string_view extension, SearchSetup& setup,
                            const base::TextRules& rules) {
  LineReader reader;
  reader.set_lf_ends_lines(rules.lf_ends_lines);
  reader.open_for_reading(name);
  DataFileRead read;
  read.result = load_data_file(reader, extension, setup, rules);
  read.identity = reader.identity();
  reader.close();
  return read;
}

LoadResult load_data_file(LineReader& reader, std::string_view extension, SearchSetup& setup,
                          const base::TextRules& rules) {
  // The section search: every line before the first separator is tried.
  std::string line;
  for (;;) {
    const bool got = reader.read_line(line);
    if (!got || reader.at_end()) break;
    if (base::contains(line, extension) || is_separator(line)) break;
  }
  if (reader.at_end() || !base::contains(line, extension) || is_separator(line)) {
    return LoadResult::no_section;
  }
  setup.section_line = reader.lines_read();
  setup.section_extensions = line;

  // The three entries; a separator among them, or the end of the file,
  // means the section is cut short.
  std::string* entries[] = {&setup.first_line, &setup.subject, &setup.last_line};
  for (std::string* entry : entries) {
    if (!reader.read_line(*entry) || is_separator(*entry)) return LoadResult::bad_section;
  }

  // Over the remaining sections to the separator line.
  do {
    if (!reader.read_line(line)) return LoadResult::bad_section;
  } while (!is_separator(line));
  setup.first_name_line = reader.lines_read() + 1;

  // Count the names, then read them again after the rewind.
  std::size_t count = 0;
  do {
    if (!reader.read_line(line)) break;
    ++count;
  } while (!reader.at_end());
  if (count == 0) return LoadResult::no_names;

  reader.rewind();
  do {
    if (!reader.read_line(line)) return LoadResult::bad_section;
  } while (!is_separator(line));
  setup.names.clear();
  setup.names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!reader.read_line(line)) break;
    setup.names.push_back(right_trimmed(line));
  }
  while (!setup.names.empty() && setup.names.back().empty()) setup.names.pop_back();
  if (setup.names.empty()) return LoadResult::no_names;
  setup.left_out.clear();
  if (rules.names_utf8) {
    // Converted before anything compares or upper-cases them.
    for (std::size_t i = 0; i < setup.names.size(); ++i) {
      base::FromUtf8 converted = base::from_utf8(setup.names[i], rules.encoding);
      if (converted.fault == base::FromUtf8::Fault::not_utf8) {
        setup.name_fault = {setup.first_name_line + i, setup.names[i], 0, rules.encoding};
        return LoadResult::bad_name;
      }
      if (converted.fault == base::FromUtf8::Fault::not_held) {
        std::string shown =
            rules.fold_case ? base::Fold::of(base::Encoding::utf8).folded(setup.names[i]) : base::upper_cased(setup.names[i]);
        setup.left_out.push_back(
            {setup.first_name_line + i, setup.names[i], converted.code_point, rules.encoding, std::move(shown)});
        continue;
      }
      setup.names[i] = std::move(converted.text);
    }
  }
  if (!setup.left_out.empty()) {
    // A list with no name left to find is wrong as a whole.
    bool any_left = false;
    for (std::size_t i = 0; i < setup.names.size() && !any_left; ++i) {
      any_left = !setup.names[i].empty() && setup.left_out_at(i) == nullptr;
    }
    if (!any_left) {
      setup.name_fault = setup.left_out.front();
      setup.left_out.clear();
      return LoadResult::bad_name;
    }
  }
  setup.search_names = setup.names;
  if (rules.fold_case) {
    // In the capitals of the encoding's fold, as they are searched for.
    const base::Fold& fold = base::Fold::of(rules.encoding);
    for (std::string& name : setup.search_names) fold.fold_into(std::string(name), name);
  } else {
    for (std::string& name : setup.search_names) base::upper_case(name);
  }
  for (const NameFault& fault : setup.left_out) setup.search_names[fault.line - setup.first_name_line].clear();
  return LoadResult::loaded;
}

std::vector<std::string> read_extension_lines(std::string_view name, bool lf_ends_lines) {
  LineReader reader;
  reader.set_lf_ends_lines(lf_ends_lines);
  reader.open_for_reading(name);
  std::vector<std::string> lines;
  std::string line;
  while (reader.read_line(line) && !reader.at_end() && !is_separator(line)) lines.push_back(line);
  reader.close();
  return lines;
}

bool has_section(const std::vector<std::string>& extension_lines, std::string_view extension) {
  return std::any_of(extension_lines.begin(), extension_lines.end(),
                     [extension](const std::string& line) { return base::contains(line, extension); });
}

}  // namespace datafile
