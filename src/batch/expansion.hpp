// The one loop over what a target holds, for the batch and the check alike:
// a plain file (read by its run), standard input and, with -z, the files
// whose bytes must be looked at first. A compressed file is searched under
// its name without the suffix, one whose bytes are not compressed under its
// own name (run/naming.hpp); an archive is expanded into its entries, walked
// in the archive's order (libarchive reads forward only), each a target of
// its own, named ARCHIVE:ENTRY, its reports where the archive's go (beside
// it, or into -o DIR). Entry names are untrusted: only their last component
// is taken, so a report never leaves the report folder; a link or a name
// that is no file name is refused. Entries whose extension has no section in
// the data file are skipped and counted; with --format, those that are no
// message base by their names. The batch and the check differ
// only in the steps they take with each capture.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text_rules.hpp"
#include "batch/targets.hpp"
#include "input/byte_source.hpp"
#include "input/capture.hpp"

namespace batch {

// True when the target's bytes are looked at before its run: standard
// input, and every file with -z.
bool needs_expansion(const Target& target, bool decompress);

// A capture that the expansion yields: its target (with its error set when
// it is not searched) and, when it may be read, its bytes; none for a plain
// file, which its run opens itself.
using TakeCapture = std::function<void(Target& target, std::unique_ptr<input::ByteSource> bytes)>;

// What the batch and the check do along the way; `prepare` and `renamed`
// may be left out.
struct ExpansionSteps {
  // Before the target is opened: why it cannot be searched, or "".
  std::function<std::string(const Target& target)> prepare;
  // The target was named again with its suffix once open (reports that the
  // clash check has not seen): why it is refused, or "".
  std::function<std::string(const Target& target)> renamed;
  TakeCapture own;    // the target itself, unless it is an archive that opened
  TakeCapture entry;  // each entry of an archive, searched or refused
  // --format: an archive's entries are message bases, taken by their names
  // (MESSAGES.DAT for QWK, *.PKT for FidoNet, either for auto) in place of
  // the data file's sections.
  base::BaseFormat bases = base::BaseFormat::text;
};

// What an expansion met.
struct Expanded {
  bool archive = false;   // the target is an archive: its entries were taken
  long long skipped = 0;  // entries with no section for their extension
};

// Expands `target` (with `decompress`, -z), reading the lines of `data_file`
// that choose a section for an archive's entries. A failure to open or to
// read it is the target's error, given to `own`. A signal (base::Interrupted)
// goes through to the caller.
Expanded expand(const Target& target, bool decompress, const std::string& data_file, bool lf_ends_lines,
                const ExpansionSteps& steps);

// Walks the entries of `archive`, the bytes of `archive_target`, in order;
// returns the count of those skipped for having no section among
// `extension_lines` (with `bases`, for being no base's entry). A QWK
// packet's MESSAGES.DAT is named after the packet, its reports the packet's
// (X.QWK:MESSAGES.DAT writes XSRT.QWK), and the clash check sees them so.
long long walk_archive(const Target& archive_target, input::Archive& archive,
                       const std::vector<std::string>& extension_lines, const TakeCapture& take,
                       base::BaseFormat bases = base::BaseFormat::text);

// "wordsnip: x.zip: 3 entries skipped (no section for their extension)", or
// "" when none was; with `bases`, "(no message base)".
std::string skipped_line(const std::string& archive, long long skipped, bool bases = false);

}  // namespace batch
