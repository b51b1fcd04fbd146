// How one run starts and what it leaves behind for a batch summary. The
// options come from the command line: the settings (a preset of the set-up
// menu, or the settings of a batch run) and the data file. A batch run skips
// the menu and the final wait and otherwise is the same run, so its report
// files are those of the run at the terminal with the same settings.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "console/settings.hpp"
#include "base/text_rules.hpp"
#include "datafile/data_file.hpp"
#include "fields/fields.hpp"
#include "run/naming.hpp"
#include "scan/commit.hpp"
#include "scan/rule.hpp"
#include "scan/scan.hpp"
#include "scan/unique.hpp"

namespace run {

// A capture that the caller opened: standard input, an archive's entry. The
// run reads these bytes (once), and its argument only names them.
struct OpenedInput {
  std::unique_ptr<input::ByteSource> bytes;
};

class SharedSetup;

struct RunOptions {
  console::Settings settings;  // the defaults unless the command line chose others
  std::string data_file;    // empty: WORDSNIP.DAT in the current directory
  base::TextRules text;     // line ends, encoding and folding (-E, --lf, -i, ...)
  bool decompress = false;  // -z: compressed files read through their decompressor
  OutputFolder output_dir;  // -o: reports into this folder; none: beside each file
  bool batch = false;       // no set-up menu and no final wait
  // --fuzzy=K: a whole word within K edits of a name is a near miss of it
  // (scan/match/near_miss.hpp); 0: names are found exactly.
  int fuzzy = 0;
  // --rule=EXPR (scan/rule.hpp), as parsed and before it meets the list;
  // none: a message with a name found is a hit.
  std::shared_ptr<const scan::Rule> rule;
  // FIRST mode finds every name of a message for the counts (--tally) too.
  bool count_every_name = false;
  // The record keeps a count per name (8 bytes a name while the run lasts,
  // as much again in the record); a batch that tells no tally needs none.
  bool count_names = true;
  // -u: a message seen earlier in the run (or the batch) is counted as a
  // duplicate and not written again.
  bool unique = false;
  // A batch's order of the identities seen, and the place of this run's
  // capture in it; none: the run keeps its own, as one place.
  scan::IdentitiesInOrder* identities = nullptr;
  std::size_t identity_place = 0;
  // Search threads when WORDSNIP_THREADS does not say: 0 for the machine's
  // share of one run; a batch of several jobs gives each its part.
  int search_threads = 0;
  // The scan's knobs from the environment; its `threads` is 0 unless
  // WORDSNIP_THREADS says.
  scan::ScanPlan scan{0};
  // The capture to read in place of the file the argument names, or none.
  std::shared_ptr<OpenedInput> input;
  // A batch's data file and name set, loaded and prepared once for all its
  // runs (shared_setup.hpp); none: the run loads and prepares its own.
  SharedSetup* shared = nullptr;
  // The files the whole batch reads (its captures and archives, the data
  // file), which no report of this run may be; none outside a batch.
  const base::FileGuard* read_by_batch = nullptr;
  // The field entries and the filter on them (--fields, --since, ...);
  // none: no field is read.
  std::shared_ptr<const fields::FieldRun> fields;
  // Every message with a hit is kept as a record (--hits).
  bool hit_records = false;

  // The data file the run reads: the one named, else WORDSNIP.DAT in the
  // current directory.
  std::string data_file_to_read() const {
    return data_file.empty() ? std::string(datafile::data_file_name) : data_file;
  }
};

// A message with a hit, as --hits tells it: its number in the file (from
// 1), where its start line begins in the input and that line's number, each
// name found with the file's line and the column (a byte, from 1) of its
// first occurrence, and the fields read (a missing one: none).
struct HitRecord {
  struct NameAt {
    std::string name;  // upper-cased, as the list holds it
    std::uint64_t line = 0;
    std::uint32_t column = 0;
  };
  long long message = 0;
  std::uint64_t offset = 0;
  std::uint64_t line = 0;
  std::vector<NameAt> names;
  std::vector<std::pair<std::string_view, std::optional<std::string>>> fields;
};

// What a run recorded, from the scan's own counts.
struct RunRecord {
  // Messages searched, those with a hit and the hits recorded (one per
  // message in FIRST mode, every name in ALL mode), and for each name of
  // the list the messages it was found in (unless not counted: empty).
  scan::Tally tally;
  // The name list, upper-cased, in list order: the run's, which the other
  // runs of a batch with the same data file share; none before it was read.
  std::shared_ptr<const std::vector<std::string>> name_list;
  // The names of the list left out of the search (--names-utf8, a character
  // the encoding cannot hold), in list order; none before the list was read.
  std::shared_ptr<const std::vector<datafile::NameFault>> left_out;
  std::uint64_t first_name_line = 0;  // the data-file line of name 1
  // The spellings searched and the name of each, when a name stands for
  // several (--variants, --translit); none otherwise.
  std::shared_ptr<const std::vector<std::string>> spellings;
  std::shared_ptr<const std::vector<std::uint32_t>> spelling_of;
  std::vector<std::string> reports;  // the report files created, as their paths stand on disk
  std::string error;                 // the text of the error box or the failure report; empty when none
  // A hint on the cause of the error, or of a result that may not be what
  // was meant (a file of LF line ends read without --lf); empty when none.
  std::string hint;
  std::string extension;             // the extension the run took from the file's name
  bool no_section = false;           // the error is that the data file has no section for it
  // A filter on the fields was given: the passed over count of the tally
  // is told; `field_note` says once what the filter met (a date that cannot
  // be read, no field entries for the extension), or is empty.
  bool filtered = false;
  std::string field_note;
  std::vector<HitRecord> hits;  // with --hits, in message order
  bool rule = false;                 // a rule chose the hits (--rule)
};

}  // namespace run
