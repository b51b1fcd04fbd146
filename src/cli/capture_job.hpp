// The captures of a batch that are more than a file read by its run (see
// cli/captures.hpp for how each is named): standard input and, with -z, the
// files whose bytes must be looked at first. A compressed file is searched
// under its name without the suffix, one whose bytes are not compressed
// under its own name; an archive is one job that walks its entries in the
// archive's order (libarchive reads forward only), each a capture of its
// own, named ARCHIVE:ENTRY in the summaries, named by the rule of a path
// from the last component of the entry's name, its reports where the
// archive's go (beside it, or into -o DIR). Entry names are untrusted: only
// that last component is taken, so a report never leaves the report folder;
// a link or a name that is no file name is refused, and an entry whose
// report another file of the batch or an earlier entry writes is refused
// as it comes (cli/clashes.hpp). Entries whose extension has no section in
// the data file are skipped and counted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/captures.hpp"
#include "cli/clashes.hpp"
#include "cli/options.hpp"
#include "cli/summary.hpp"
#include "input/capture.hpp"

namespace cli {

// How a capture went: `own` for the capture itself (its error when it could
// not be read); an archive's entries are handed on as each ends.
struct CaptureOutcome {
  FileResult own;
  bool is_archive = false;
  long long skipped = 0;  // entries with no section for their extension
};

// Runs one search of `names` with `options` (their input set), into `result`.
using RunSearch = std::function<void(const run::ArgumentNames& names, const RunOptions& options, FileResult& result)>;
// Takes an archive's entry, searched or refused, once it has ended: the
// job keeps nothing of it, so that an archive costs the memory of the
// entries under way, not of all it holds.
using EntryDone = std::function<void(FileResult&& entry)>;

// True when the capture is searched here rather than by a plain run.
bool needs_capture_job(const Capture& capture, bool decompress);

// An entry of an archive: its capture (named ARCHIVE:ENTRY, with its error
// set when it is refused) and, when it may be read, its bytes.
using TakeEntry = std::function<void(Capture& entry, std::unique_ptr<input::ByteSource> bytes)>;

// Walks the entries of `archive`, the bytes of `archive_capture`, in order;
// returns the count of those skipped for having no section among
// `extension_lines`.
long long walk_archive(const Capture& archive_capture, input::Archive& archive,
                       const std::vector<std::string>& extension_lines, const TakeEntry& take);

// Opens the capture: with `decompress` a compressed file is renamed without
// its suffix and one that is not with it. Throws Failure.
input::Capture open_named(Capture& capture, bool decompress);

void run_capture_job(const Capture& capture, const RunOptions& options, const std::string& data_file,
                     EntryClaims& claims, const RunSearch& search, const EntryDone& entry_done,
                     CaptureOutcome& outcome);

// "wordsnip: x.zip: 3 entries skipped (no section for their extension)".
std::string skipped_line(const CaptureOutcome& outcome);

}  // namespace cli
