// The summaries of a batch run: one per file, in the order of the arguments,
// then a total. A printer tells them in one format, chosen once for the
// batch: as text,
//
//   bbs.cap: 1042 messages, 37 with a hit, 52 names matched; wrote BBSSRT.CAP BBSSUB.CAP
//     SMITH: 12          (with --tally: every name, in list order)
//     ØRSTED: 0 (left out: cp437 cannot hold U+00D8)
//   total: 2 files, 1100 messages, 40 with a hit, 57 names matched
//
// (with a filter on the fields, ", N passed over" follows the names matched)
//     SMITH: 15          (with --tally=found: the messages of all files together)
//
// where a file that ended in an error has no line (its error line is on
// standard error) and the total comes when there was more than one file or
// a folder was walked; or
// as JSON Lines (summary_json.cpp): one object per file ("type": "file"),
// then one object with "type": "total". With --tally=found a tally lists
// only the names found at least once, and the total has the batch's: each
// name found in some file, with the messages of all files summed. Names are in the captures' encoding
// (-E: code page 437 unless told) and are decoded from it to UTF-8; file
// names stay as they are when they are valid UTF-8, else are decoded from
// code page 437. With --quiet nothing is told.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.hpp"
#include "run/run_options.hpp"

namespace batch {

using run::RunOptions;
using run::RunRecord;

// One file of a batch and how its run ended.
struct FileResult {
  std::string file;  // as given on the command line
  RunRecord record;
  double seconds = 0;
};

// "wordsnip: FILE: error" and a line end, for standard error; a hint on
// its cause follows the error after "; ".
std::string error_line(const FileResult& result);
// "wordsnip: FILE: hint" and a line end, for a file that ended without an
// error but with a hint; empty when it has none.
std::string hint_line(const FileResult& result);

// "wordsnip: FILE: note" and a line end, for what a filter on the fields met
// once in the file (a date that cannot be read); empty when nothing.
std::string field_note_line(const FileResult& result);

// The fault of name k (from 0) of the record's list when the run left it
// out of the search, else null.
const datafile::NameFault* left_out_name(const RunRecord& record, std::size_t k);
// The warnings on the names that the record's run left out, a line each for
// standard error, but for the names (by their data-file line) in `told`,
// which takes them: each is said once in a batch.
std::string left_out_warnings(const RunRecord& record, std::string_view data_file, std::set<std::uint64_t>& told);

// Which names a tally lists: none (no tally), every name of the list, or
// those found in at least one message.
enum class TallyForm { none, every, found };

// The counts of all files together and, when tallied, the batch's tally:
// for each name the messages of all files it was found in. It holds the
// list once and a count per name, however many files are added.
struct Sums {
  long long files = 0;
  long long failed = 0;
  long long messages = 0;
  long long messages_with_hits = 0;
  long long names_matched = 0;
  long long messages_passed_over = 0;  // by a filter on the fields
  bool filtered = false;               // a file's run had such a filter
  long long duplicates = 0;  // -u: the messages passed over as copies
  std::shared_ptr<const std::vector<std::string>> names;  // none before a file with the list
  std::vector<long long> name_messages;                   // for each of `names`
  // For each spelling of the list, when a name stands for several.
  std::vector<long long> spelling_messages;

  // Counts the run of a file in, with its tally when `tallied`.
  void add(const RunRecord& record, bool tallied);
};

// Tells the summaries on standard output.
class SummaryPrinter {
 public:
  virtual ~SummaryPrinter() = default;
  // A file, once it and every file before it has ended.
  virtual void file(const FileResult& result) = 0;
  // The entries of an archive skipped for having no section, after the
  // archive's entries.
  virtual void skipped(const std::string& /*archive*/, long long /*entries*/) {}
  // Files that the walks passed over, by their extension ("" for none) and
  // the hint on why, before the first file.
  virtual void passed_over(const std::string& /*extension*/, long long /*files*/, const std::string& /*hint*/) {}
  // The total, after the last file; `seconds` the whole batch took.
  virtual void total(const Sums& sums, double seconds) = 0;
};

// `tally`: a line or an entry per name for each file; with `found` also
// for the total.
// `encoding`: the names'.
// `walked`: a folder was walked, and the text total comes even after one
// file or none.
// `unique` (-u): each file and the total also tell their duplicates, after
// the names matched ("12 duplicates"; in JSON "duplicates": 12).
std::unique_ptr<SummaryPrinter> text_summaries(TallyForm tally, base::Encoding encoding = base::Encoding::cp437,
                                               bool walked = false, bool unique = false);
std::unique_ptr<SummaryPrinter> json_summaries(TallyForm tally, base::Encoding encoding = base::Encoding::cp437,
                                               bool unique = false);

// -u at the console: "wordsnip: FILE: N duplicates, not written again" and
// a line end, for standard error after the final wait.
std::string duplicates_line(const std::string& file, long long duplicates);
std::unique_ptr<SummaryPrinter> no_summaries();
// --hits: in place of the summaries, one JSON object ("type": "hit") for
// each message with a hit, in message order, each file's after the files
// before it (summary_json.cpp).
std::unique_ptr<SummaryPrinter> hit_records(base::Encoding encoding = base::Encoding::cp437);

}  // namespace batch
