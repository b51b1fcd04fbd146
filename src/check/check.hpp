// The check of a message file: one pass that reads it exactly as a run does
// (the names of its path, the section that its extension chooses, the line
// rules, the framing and the subject position learned from the first
// message), writes no file, and yields a report of how the file is cut and of
// what looks wrong. Line numbers count from 1, as the line reader cuts the
// file; message numbers count from 1 in file order. Lists keep a count and the
// first few entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "base/text_rules.hpp"
#include "run/argument.hpp"
#include "run/run_options.hpp"

namespace check {

inline constexpr std::size_t check_first_few = 5;
// The messages whose fields the check shows (--fields).
inline constexpr std::size_t check_field_messages = 3;

// A count and the first few of what was counted.
template <typename T>
struct FirstFew {
  std::uint64_t count = 0;
  std::vector<T> first;
  void add(const T& item) {
    ++count;
    if (first.size() < check_first_few) first.push_back(item);
  }
};

using LineList = FirstFew<std::uint64_t>;

struct MessageRef {
  std::uint64_t number = 0;
  std::uint64_t line = 0;   // its start line
  std::uint64_t lines = 0;  // the lines of the file it takes, start to end line
};

using MessageList = FirstFew<MessageRef>;

struct LineRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// A name of the list and its line in the data file.
struct NameRef {
  std::string name;  // as it stands in the data file
  std::uint64_t line = 0;
  std::uint64_t earlier_line = 0;  // names given twice: the line of the first
};

using NameList = FirstFew<NameRef>;

struct CheckReport {
  std::string file;       // as given on the command line
  std::string data_file;  // as it was opened
  // Set when the file could not be checked: the error a run would end in
  // before it reads the message file (the argument, the data file, the
  // section, opening the file). Nothing below is filled then.
  std::string error;

  // The section: its extension line and the three entries.
  std::uint64_t section_line = 0;
  std::string section_extensions;
  std::string first_line;
  std::string subject;
  std::string last_line;

  // The subject-line position learned from the first message.
  long long subject_position = 0;      // 0 when the file holds no message
  std::uint64_t subject_found_at = 0;  // the file line where the Subject entry was found; 0: never
  std::uint64_t first_message_lines = 0;
  std::string first_subject_line;  // the first message's line at the position (empty beyond it)

  // Messages.
  std::uint64_t messages = 0;
  MessageRef shortest;
  MessageRef longest;
  MessageList over_long;

  // Lines between messages, before the first and after the last.
  std::uint64_t outside_lines = 0;
  std::uint64_t outside_ranges = 0;
  std::vector<LineRange> first_outside;

  // The name list (data-file lines).
  std::uint64_t name_count = 0;
  // The names were given by -e and -f (their "lines" are their places in
  // that list), and the spellings searched when names stand for several
  // (--variants, --translit; 0 otherwise).
  bool names_given = false;
  std::uint64_t spelling_count = 0;
  // A spelling that an earlier name has too (its name's line, and the
  // earlier name's): a hit of it is a hit of both.
  NameList spellings_shared;
  LineList empty_names;
  NameList names_twice;  // equal once in capitals
  NameList names_beyond_ascii;
  // Names that are UTF-8 with letters beyond ASCII while the captures are
  // not, read without --names-utf8: as written they are never found.
  NameList names_utf8;
  // Names that --names-utf8 left out, a character of them not in the
  // captures' encoding (as typed, UTF-8).
  NameList names_left_out;
  // The names of a rule (--rule) that stand only for names of the list that
  // are never found (empty, or left out): each with the list line of the
  // first it stands for.
  NameList rule_never_found;
  // Names that --names-utf8 converted and that hold a character beyond ASCII.
  bool converted_beyond_ascii = false;

  // Warnings.
  MessageList subject_missing;   // the line at the subject position lacks the Subject entry
  LineList first_line_inside;    // body lines that hold the First Line entry
  std::uint64_t never_ends = 0;  // the start line of a first message that never ends
  std::uint64_t too_long_line = 0;
  bool lf_only = false;  // LF bytes and no CR, read without --lf: the file is one line
  std::uint64_t lf_bytes = 0;
  std::uint64_t nul_bytes = 0;
  LineList nul_lines;             // the lines holding a NUL
  std::uint64_t ctrl_z_line = 0;  // a Ctrl-Z with bytes after it: the line it ends or would begin; 0: none
  bool ctrl_z_in_line = false;    // it ends a line begun before it
  std::uint64_t ctrl_z_offset = 0;
  std::uint64_t after_ctrl_z = 0;  // the bytes behind it, never read
  bool all_mode = false;           // the check reads as a run in ALL mode does
  MessageList joined_too_long;     // ALL mode: lines 1..n-1 joined over the text limit
  // The capture's bytes are UTF-8 (characters beyond ASCII and no byte that
  // is no UTF-8) while the check reads another encoding: how many such
  // characters, and the line of the first.
  bool capture_utf8 = false;
  std::uint64_t utf8_characters = 0;
  std::uint64_t utf8_first_line = 0;

  // The error a run of the file ends in once it reads it (a line over the
  // limit, a first message that never ends, a read error); empty if none.
  std::string run_error;
  // A hint on the cause of `error` (a data file of LF line ends read
  // without --lf); empty if none.
  std::string hint;
  base::Encoding encoding = base::Encoding::cp437;  // what the texts above are written in

  // With field entries (--fields): the file and the kind's table (empty:
  // no kind for the extension), the fields of the first few messages, each
  // by its key with its value or none, and the keys of the fields the
  // entries read that no message had. A message base's fields are read by
  // its layout: the file is then empty and the kind the base's (QWK, PKT).
  struct MessageFieldValues {
    MessageRef message;
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
  };
  bool fields_read = false;
  std::string fields_file;
  std::string fields_kind;
  std::vector<MessageFieldValues> first_fields;
  std::vector<std::string> fields_never_found;
  std::array<std::uint64_t, fields::field_count> fields_found{};  // messages holding each field
};

struct CheckRequest {
  std::string file;               // as the user knows it: the operand, or the path as walked
  run::ArgumentNames file_names;  // the file's names, as a batch run names it
  std::string error;              // set: the file is not checked, and why
  // The check reads as a run with these options does: their data file, text
  // rules and -z, and ALL mode of their settings joins each message's lines
  // into one text.
  const run::RunOptions& options;
  // The capture opened already (standard input, -z, an archive's entry),
  // or none: the file the names name is opened.
  std::shared_ptr<run::OpenedInput> input;
};

// Checks one file; never throws a Failure (it goes into the report).
CheckReport check_file(const CheckRequest& request);

}  // namespace check
