#include "datafile/data_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "base/bytes.hpp"
#include "base/encoding.hpp"
#include "base/files.hpp"
#include "base/fold.hpp"
#include "base/input_file.hpp"
#include "datafile/spellings.hpp"
#include "input/bases.hpp"
#include "input/capture.hpp"
#include "input/compression_suffixes.hpp"

namespace datafile {
namespace {

bool is_separator(std::string_view line) { return line == separator_line; }

// Only blanks at the end are cut; tabs and leading blanks stay part of the name.
std::string right_trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

// The names read (or given) made ready to search: converted, grouped,
// expanded and upper-cased.
static LoadResult prepare_names(SearchSetup& setup, const base::TextRules& rules);
static LoadResult load_names(LineReader& reader, SearchSetup& setup, const base::TextRules& rules);

std::string load_error_message(LoadResult result, std::string_view shown_name, const NameFault& fault) {
  const std::string name(shown_name);
  switch (result) {
    case LoadResult::no_section: return "FILE NAME EXTENSION NOT FOUND IN " + name;
    case LoadResult::bad_section: return "BAD FORMAT SECTION IN " + name;
    case LoadResult::no_names: return "NO NAMES TO SEARCH FOR IN " + name;
    case LoadResult::bad_name: {
      std::string where = fault.source.empty() ? "NAME ON LINE " + std::to_string(fault.line) + " OF " + name
                          : fault.source == "-e" ? "NAME " + std::to_string(fault.source_line) + " OF -e"
                                                 : "NAME ON LINE " + std::to_string(fault.source_line) + " OF " +
                                                       base::upper_cased(fault.source);
      if (fault.code_point == 0) return where + " IS NOT UTF-8";
      return where + ": " + base::code_point_name(fault.code_point) + " NOT IN " +
             base::upper_cased(base::encoding_name(fault.encoding));
    }
    case LoadResult::loaded: break;
  }
  return {};
}

std::string name_fault_text(const NameFault& fault, std::string_view shown_name) {
  const std::string where = fault.source.empty() ? "line " + std::to_string(fault.line) + " of " + std::string(shown_name)
                            : fault.source == "-e" ? "-e number " + std::to_string(fault.source_line)
                                                   : "line " + std::to_string(fault.source_line) + " of " + fault.source;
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
    // A failed stat does not settle the answer; the open below still gets its try.
    if (::stat(typed.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    base::InputFile file;
    file.open(name, path);
    if (file.size() == 0) return false;
    // The first 64 KiB decide; a CR further on goes unnoticed.
    std::string bytes(std::size_t{1} << 16, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      // A read may return less than was asked for, so the loop goes on until the buffer is full or
      // nothing more comes.
      const std::size_t n = file.read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
    // Bytes from the first Ctrl-Z on do not count. Without one, find returns npos, the largest
    // value, and min keeps the whole size.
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
  // Taken before the reader is closed, and also when the load failed.
  read.identity = reader.identity();
  reader.close();
  return read;
}

LoadResult load_data_file(LineReader& reader, std::string_view extension, SearchSetup& setup,
                          const base::TextRules& rules) {
  std::string line;
  if (rules.base_format != base::BaseFormat::text) {
    // A message base is framed by the built-in section: the data file's
    // sections are passed over to the separator.
    setup.first_line = input::base_first_line;
    setup.subject = input::base_subject;
    setup.last_line = input::base_last_line;
    setup.section_line = 0;
    setup.section_extensions = std::string(input::base_format_name(rules.base_format));
    do {
      if (!reader.read_line(line)) return LoadResult::bad_section;
    } while (!is_separator(line));
    return load_names(reader, setup, rules);
  }
  // The section search: every line before the first separator is tried.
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
  return load_names(reader, setup, rules);
}

static LoadResult load_names(LineReader& reader, SearchSetup& setup, const base::TextRules& rules) {
  std::string line;
  setup.first_name_line = reader.lines_read() + 1;

  if (rules.given_names) return prepare_names(setup, rules);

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
  return prepare_names(setup, rules);
}

static LoadResult prepare_names(SearchSetup& setup, const base::TextRules& rules) {
  std::vector<const base::GivenName*> given;
  if (rules.given_names) {
    // In place of the data file's: name k at "line" 1 + k.
    setup.names_given = true;
    setup.first_name_line = 1;
    setup.names.clear();
    for (const base::GivenName& name : *rules.given_names) {
      setup.names.push_back(right_trimmed(name.text));
      given.push_back(&name);
    }
  }
  while (!setup.names.empty() && setup.names.back().empty()) setup.names.pop_back();
  if (setup.names.empty()) return LoadResult::no_names;
  // Where name i was given, for its fault.
  const auto given_at = [&given](std::size_t i, NameFault& fault) {
    if (i < given.size()) {
      fault.source = given[i]->source;
      fault.source_line = given[i]->line;
    }
  };
  setup.left_out.clear();
  if (rules.names_utf8) {
    // Converted before anything compares or upper-cases them.
    for (std::size_t i = 0; i < setup.names.size(); ++i) {
      base::FromUtf8 converted = base::from_utf8(setup.names[i], rules.encoding);
      if (converted.fault == base::FromUtf8::Fault::not_utf8) {
        setup.name_fault = {setup.first_name_line + i, setup.names[i], 0, rules.encoding};
        given_at(i, setup.name_fault);
        return LoadResult::bad_name;
      }
      if (converted.fault == base::FromUtf8::Fault::not_held) {
        std::string shown =
            rules.fold_case ? base::Fold::of(base::Encoding::utf8).folded(setup.names[i]) : base::upper_cased(setup.names[i]);
        setup.left_out.push_back(
            {setup.first_name_line + i, setup.names[i], converted.code_point, rules.encoding, {}, 0, std::move(shown)});
        given_at(i, setup.left_out.back());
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
  // In the capitals of the encoding's fold with -i, as they are searched for.
  const base::Fold* fold = rules.fold_case ? &base::Fold::of(rules.encoding) : nullptr;
  const auto upper = [fold](std::string& name) {
    if (fold != nullptr) {
      fold->fold_into(std::string(name), name);
    } else {
      base::upper_case(name);
    }
  };
  setup.spellings.clear();
  setup.spelling_of.clear();
  if (rules.variants || rules.translit) {
    for (std::size_t k = 0; k < setup.names.size(); ++k) {
      std::vector<std::string> spellings{setup.names[k]};
      if (setup.left_out_at(k) != nullptr) spellings.assign(1, std::string());
      if (rules.variants && spellings.front().find('|') != std::string::npos) {
        // The group is reported under its first spelling; all empty, it is an empty name.
        spellings = group_spellings(spellings.front());
        if (spellings.empty()) spellings.emplace_back();
        setup.names[k] = spellings.front();
      }
      if (rules.translit) {
        std::vector<std::string> plain;
        for (const std::string& spelling : spellings) {
          for (std::string& s : plain_spellings(spelling, rules.encoding)) plain.push_back(std::move(s));
        }
        spellings = std::move(plain);
      }
      // Each spelling once for its name, as it is searched for.
      std::vector<std::string> upper_spellings;
      for (std::string& spelling : spellings) {
        upper(spelling);
        if (std::find(upper_spellings.begin(), upper_spellings.end(), spelling) == upper_spellings.end()) {
          upper_spellings.push_back(std::move(spelling));
        }
      }
      for (std::string& spelling : upper_spellings) {
        setup.spellings.push_back(std::move(spelling));
        setup.spelling_of.push_back(static_cast<std::uint32_t>(k));
      }
    }
  }
  setup.search_names = setup.names;
  for (std::string& name : setup.search_names) upper(name);
  for (const NameFault& fault : setup.left_out) setup.search_names[fault.line - setup.first_name_line].clear();
  return LoadResult::loaded;
}

std::vector<base::GivenName> read_names_file(const std::string& name, bool lf_ends_lines) {
  LineReader reader;
  reader.set_lf_ends_lines(lf_ends_lines);
  if (name == input::standard_input) {
    reader.open_source(input::open_capture("standard input", input::standard_input, false).bytes, "standard input");
  } else {
    reader.open_for_reading(name);
  }
  std::vector<base::GivenName> names;
  std::string line;
  const std::string source = name == input::standard_input ? "standard input" : name;
  while (reader.read_line(line)) names.push_back({line, source, reader.lines_read()});
  reader.close();
  return names;
}

// Returns the lines the section search would try, entry lines included. As in that search, a line
// on which the reader reports the end of the file is not taken.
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

// Uses the same test as load_data_file, so the two agree on which line matches.
bool has_section(const std::vector<std::string>& extension_lines, std::string_view extension) {
  return std::any_of(extension_lines.begin(), extension_lines.end(),
                     [extension](const std::string& line) { return base::contains(line, extension); });
}

}  // namespace datafile
