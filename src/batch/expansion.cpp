#include "batch/expansion.hpp"

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "datafile/data_file.hpp"
#include "input/base_files.hpp"
#include "run/naming.hpp"

namespace batch {

bool needs_expansion(const Target& target, bool decompress) {
  return target.path == input::standard_input || decompress;
}

namespace {

// The entry is one that --format reads as a base: MESSAGES.DAT for QWK,
// *.PKT for FidoNet, either for auto (the bytes then tell which it is).
bool is_base_entry(std::string_view path, base::BaseFormat bases) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string leaf = base::upper_cased(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const bool qwk = bases == base::BaseFormat::qwk || bases == base::BaseFormat::automatic;
  const bool pkt = bases == base::BaseFormat::pkt || bases == base::BaseFormat::automatic;
  return (qwk && leaf == "MESSAGES.DAT") || (pkt && leaf.size() > 4 && leaf.ends_with(".PKT"));
}

}  // namespace

long long walk_archive(const Target& archive_target, input::Archive& archive,
                       const std::vector<std::string>& extension_lines, const TakeCapture& take,
                       base::BaseFormat bases) {
  long long skipped = 0;
  input::ArchiveEntry entry;
  while (archive.reader->next(entry)) {
    Target named;
    switch (run::name_entry(archive_target, entry.path, entry.regular, named)) {
      case run::EntryNaming::folder: continue;
      case run::EntryNaming::refused: take(named, nullptr); continue;
      case run::EntryNaming::no_extension: ++skipped; continue;
      case run::EntryNaming::named: break;
    }
    if (bases != base::BaseFormat::text) {
      if (!is_base_entry(entry.path, bases)) {
        ++skipped;
        continue;
      }
      if (base::upper_cased(named.names.message_file).ends_with("MESSAGES.DAT")) {
        // A QWK packet's messages: named, and reported, after the packet.
        named.names = archive_target.names;
        named.names.message_file_in_errors = named.shown;
      }
    } else if (!datafile::has_section(extension_lines, named.names.extension)) {
      ++skipped;
      continue;
    }
    take(named, archive.entry_for_run(named.shown));
  }
  return skipped;
}

Expanded expand(const Target& given, bool decompress, const std::string& data_file, bool lf_ends_lines,
                const ExpansionSteps& steps) {
  Expanded expanded;
  Target target = given;
  // A folder of stored messages is read by its run, file by file, as is.
  const bool msg_folder = steps.bases == base::BaseFormat::msg && input::is_folder(target.path);
  if (!target.error.empty() || !needs_expansion(target, decompress) || msg_folder) {
    // A plain file, which its run opens and reads itself.
    if (target.error.empty() && steps.prepare) target.error = steps.prepare(target);
    steps.own(target, nullptr);
    return expanded;
  }
  try {
    if (steps.prepare) {
      if (const std::string error = steps.prepare(target); !error.empty()) throw base::Failure(error, "");
    }
    input::Capture opened = input::open_capture(target.shown, target.path, decompress);
    const bool named_without_suffix = target.without_suffix;
    const bool compressed = opened.kind == input::CaptureKind::compressed;
    if (!run::name_after_opening(target, compressed, false, {})) throw base::Failure(target.error, "");
    if (named_without_suffix && !target.without_suffix && steps.renamed) {
      if (std::string refused = steps.renamed(target); !refused.empty()) {
        target.error = std::move(refused);
        steps.own(target, nullptr);
        return expanded;
      }
    }
    if (opened.kind != input::CaptureKind::archive) {
      steps.own(target, std::move(opened.bytes));
      return expanded;
    }
    expanded.archive = true;
    const std::vector<std::string> lines = datafile::read_extension_lines(data_file, lf_ends_lines);
    expanded.skipped = walk_archive(target, *opened.archive, lines, steps.entry, steps.bases);
  } catch (const base::Failure& failure) {
    target.error = base::error_words(base::description_line(failure));
    steps.own(target, nullptr);
  }
  return expanded;
}

std::string skipped_line(const std::string& archive, long long skipped, bool bases) {
  if (skipped == 0) return {};
  return "wordsnip: " + base::shown_name(archive) + ": " + std::to_string(skipped) +
         (skipped == 1 ? " entry" : " entries") +
         (bases ? " skipped (no message base)\n" : " skipped (no section for their extension)\n");
}

}  // namespace batch
