// WORDSNIP.DAT: format sections of four lines (extension line, First Line
// entry, Subject entry, Last Line entry), the separator line "~~", then the
// name list, one name per line, to the end of the file. The first line before
// the separator that holds the message file's extension (a byte-exact
// substring) is the extension line of the chosen section. Entries keep their
// blanks; names lose their trailing blanks only; empty names inside the list
// stay, empty names at its end are dropped.
//
// By the text rules: with LF ending lines, the reader cuts the file so; with
// names in UTF-8 (--names-utf8), each name is converted to the captures'
// encoding before it is upper-cased. A name that is no UTF-8 ends the load
// (`bad_name`: the list is not what the option says); a name with a
// character the encoding cannot hold is left out of the search (`left_out`),
// keeping its place in the list, and the rest is searched; when no name but
// empty ones is left, the load ends in `bad_name` with the first of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.hpp"
#include "datafile/line_reader.hpp"

namespace datafile {

inline constexpr std::string_view data_file_name = "WORDSNIP.DAT";
inline constexpr std::string_view separator_line = "~~";

// A name of the list that the captures' encoding cannot take.
struct NameFault {
  std::uint64_t line = 0;
  std::string name;         // as read, UTF-8 or not
  char32_t code_point = 0;  // the character it cannot hold; 0: the name is no UTF-8
  base::Encoding encoding = base::Encoding::cp437;
  // A name of the command line (base::GivenName): its -e or names file and
  // its line there; empty for a name of the data file.
  std::string source{};
  std::uint64_t source_line = 0;
  // A name left out: the name in UTF-8 in the capitals the others are given
  // in (a..z to A..Z, or by the UTF-8 fold with -i), for the tally.
  std::string shown{};
};

struct SearchSetup {
  std::string first_line;
  std::string subject;
  std::string last_line;
  std::vector<std::string> names;  // names 1..N at indices 0..N-1, as read
  // The same names upper-cased, what the scan searches for and its reports
  // and summaries give: a..z to A..Z, or with -i (TextRules::fold) every
  // small letter to its capital by the encoding's fold (base/fold.hpp).
  std::vector<std::string> search_names;
  // The spellings searched when a name stands for several (--variants,
  // --translit: datafile/spellings.hpp), upper-cased as search_names are,
  // in list order of their names, and for each the index of the name it is
  // reported under; both empty when each name is its one spelling.
  std::vector<std::string> spellings;
  std::vector<std::uint32_t> spelling_of;
  // The names were given on the command line (-e, -f): name k stands at
  // "line" first_name_line + k of no file, and its fault tells where it was given.
  bool names_given = false;
  // Where they stand in the data file (line numbers from 1): the chosen
  // section's extension line, and name 1 (name k is at first_name_line + k - 1).
  std::uint64_t section_line = 0;
  std::string section_extensions;  // the extension line as read
  std::uint64_t first_name_line = 0;
  NameFault name_fault;  // when the load ends in bad_name
  // The names left out, in list order: name k of them keeps its text as read
  // (UTF-8) in `names` and an empty search name, which is never found.
  std::vector<NameFault> left_out;
  // The fault of name k (from 0) when it was left out, else null.
  const NameFault* left_out_at(std::size_t k) const;
};

enum class LoadResult {
  loaded,
  no_section,   // no line before the separator holds the extension
  bad_section,  // the chosen section runs into the separator or the file's end
  no_names,     // nothing but empty names follows the separator
  bad_name,     // a name that is no UTF-8, or only names the captures' encoding cannot take
};

// The error box text for a result other than `loaded`, naming the data file
// (and for bad_name, the fault's line and character).
std::string load_error_message(LoadResult result, std::string_view shown_name = data_file_name,
                               const NameFault& fault = {});
// The fuller text of a bad name for standard error and the summaries:
// the name "Østergaard" (line 12 of WORDSNIP.DAT) has a character (U+00D8) that cp437 cannot hold
std::string name_fault_text(const NameFault& fault, std::string_view shown_name);
// The warning on a name left out, a line for standard error:
// wordsnip: warning: the name "Østergaard" (line 12 of WORDSNIP.DAT) has a character (U+00D8) that cp437 cannot hold: left out of the search
std::string left_out_warning(const NameFault& fault, std::string_view shown_name);

// What a batch's or a check's error line adds to the error of no section:
// the extension taken, and a hint when it is a compressed file's or an
// archive's ("(extension GZ; -z reads compressed files)"), unless -z was
// given (`decompressing`): then the file was not compressed after all.
std::string no_section_note(std::string_view extension, bool decompressing = false);
// The hint alone ("-z reads compressed files"), or "".
std::string no_section_hint(std::string_view extension, bool decompressing = false);

// Loads from a reader already open on the data file; the caller closes it.
// With names given (rules.given_names), the data file's list is not read:
// the given names take its place, prepared as its names are.
[[nodiscard]] LoadResult load_data_file(LineReader& reader, std::string_view extension, SearchSetup& setup,
                                        const base::TextRules& rules = {});

// The data file as a run and a check read it: opened by `name` (looked up
// ignoring case), loaded for `extension`, closed again. A file that cannot be
// opened or read throws a Failure.
struct DataFileRead {
  LoadResult result = LoadResult::loaded;
  base::FileIdentity identity;  // of the file that was read
};
[[nodiscard]] DataFileRead read_data_file(std::string_view name, std::string_view extension, SearchSetup& setup,
                                          const base::TextRules& rules = {});

// True when the file's first 64 KiB hold an LF and no CR before any Ctrl-Z:
// its lines end in LF alone, and the CR rule reads it as one line (or a line
// too long). False also when it cannot be read. For the hints of the errors
// and summaries that such a file gives without --lf.
bool has_lf_ends_only(std::string_view name, std::string_view path = {});

// The names of a names file (-f; "-": standard input), one a line, read
// by the data file's line rules (with --lf, an LF alone ends a line too):
// trailing blanks stay for the loader to take off, as it does with the data
// file's. Each is given `name` as its source. A file that cannot be opened
// or read throws a Failure.
std::vector<base::GivenName> read_names_file(const std::string& name, bool lf_ends_lines);

// The lines that the section search tries, in order: every line before the
// separator, the last line of a file without one left out, as `load_data_file`
// reads them. Opened as `read_data_file` opens the file; throws a Failure.
std::vector<std::string> read_extension_lines(std::string_view name, bool lf_ends_lines = false);
// The section search over those lines finds a section for `extension`.
bool has_section(const std::vector<std::string>& extension_lines, std::string_view extension);

}  // namespace datafile
