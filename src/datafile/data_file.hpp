// WORDSNIP.DAT: format sections of four lines (extension line, First Line
// entry, Subject entry, Last Line entry), the separator line "~~", then the
// name list, one name per line, to the end of the file. The first line before
// the separator that holds the message file's extension (a byte-exact
// substring) is the extension line of the chosen section. Entries keep their
// blanks; names lose their trailing blanks only; empty names inside the list
// stay, empty names at its end are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/line_reader.hpp"

namespace datafile {

inline constexpr std::string_view data_file_name = "WORDSNIP.DAT";
inline constexpr std::string_view separator_line = "~~";

struct SearchSetup {
  std::string first_line;
  std::string subject;
  std::string last_line;
  std::vector<std::string> names;  // names 1..N at indices 0..N-1, as read
  // The same names upper-cased, what the scan searches for and its reports
  // and summaries give.
  std::vector<std::string> search_names;
  // Where they stand in the data file (line numbers from 1): the chosen
  // section's extension line, and name 1 (name k is at first_name_line + k - 1).
  std::uint64_t section_line = 0;
  std::string section_extensions;  // the extension line as read
  std::uint64_t first_name_line = 0;
};

enum class LoadResult {
  loaded,
  no_section,   // no line before the separator holds the extension
  bad_section,  // the chosen section runs into the separator or the file's end
  no_names,     // nothing but empty names follows the separator
};

// The error box text for a result other than `loaded`, naming the data file.
std::string load_error_message(LoadResult result, std::string_view shown_name = data_file_name);

// What a batch's or a check's error line adds to the error of no section:
// the extension taken, and a hint when it is a compressed file's or an
// archive's ("(extension GZ; -z reads compressed files)").
std::string no_section_note(std::string_view extension);

// Loads from a reader already open on the data file; the caller closes it.
[[nodiscard]] LoadResult load_data_file(LineReader& reader, std::string_view extension, SearchSetup& setup);

// The data file as a run and a check read it: opened by `name` (looked up
// ignoring case), loaded for `extension`, closed again. A file that cannot be
// opened or read throws a Failure.
struct DataFileRead {
  LoadResult result = LoadResult::loaded;
  base::FileIdentity identity;  // of the file that was read
};
[[nodiscard]] DataFileRead read_data_file(std::string_view name, std::string_view extension, SearchSetup& setup);

// The lines that the section search tries, in order: every line before the
// separator, the last line of a file without one left out, as `load_data_file`
// reads them. Opened as `read_data_file` opens the file; throws a Failure.
std::vector<std::string> read_extension_lines(std::string_view name);
// The section search over those lines finds a section for `extension`.
bool has_section(const std::vector<std::string>& extension_lines, std::string_view extension);

}  // namespace datafile
