#include "batch/summary.hpp"

#include "base/bytes.hpp"
#include "base/encoding.hpp"
#include "base/standard_output.hpp"

namespace batch {
namespace {

std::string counted(long long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string counts_text(long long messages, long long with_hits, long long names) {
  return counted(messages, "message", "messages") + ", " + std::to_string(with_hits) + " with a hit, " +
         counted(names, "name matched", "names matched");
}

// "  NAME: N" and a line end for each name the tally lists; a name that the
// run of `record`, when given, left out is told so.
std::string tally_lines(const std::shared_ptr<const std::vector<std::string>>& names,
                        const std::vector<long long>& counts, TallyForm form, base::Encoding encoding,
                        const RunRecord* record = nullptr) {
  std::string out;
  for (std::size_t k = 0; form != TallyForm::none && names && k < names->size() && k < counts.size(); ++k) {
    if (form == TallyForm::found && counts[k] == 0) continue;
    if (const datafile::NameFault* fault = record != nullptr ? left_out_name(*record, k) : nullptr) {
      out += "  " + fault->shown + ": 0 (left out: " + std::string(base::encoding_name(fault->encoding)) +
             " cannot hold " + base::code_point_name(fault->code_point) + ")\n";
      continue;
    }
    out += "  " + base::to_utf8((*names)[k], encoding) + ": " + std::to_string(counts[k]) + "\n";
  }
  return out;
}

class TextSummaries final : public SummaryPrinter {
 public:
  TextSummaries(TallyForm tally, base::Encoding encoding, bool walked, bool unique)
      : tally_(tally), encoding_(encoding), walked_(walked), unique_(unique) {}

  void file(const FileResult& result) override {
    const RunRecord& r = result.record;
    if (!r.error.empty()) return;  // its error line says it
    std::string out = base::shown_name(result.file) + ": " + counts_text(r.tally.messages, r.tally.messages_with_hits, r.tally.names_matched);
    if (r.filtered) out += ", " + std::to_string(r.tally.passed_over) + " passed over";
    if (unique_) out += ", " + counted(r.tally.duplicates, "duplicate", "duplicates");
    if (!r.reports.empty()) {
      out += "; wrote";
      for (const std::string& report : r.reports) out += " " + base::shown_name(report);
    }
    out += '\n';
    out += tally_lines(r.name_list, r.tally.name_messages, tally_, encoding_, &r);
    base::write_out(1, out);
  }

  void total(const Sums& sums, double) override {
    if (sums.files < 2 && !walked_) return;  // the file's own line says it all
    std::string out = "total: " + counted(sums.files, "file", "files") + ", " +
                      counts_text(sums.messages, sums.messages_with_hits, sums.names_matched);
    if (sums.filtered) out += ", " + std::to_string(sums.messages_passed_over) + " passed over";
    if (unique_) out += ", " + counted(sums.duplicates, "duplicate", "duplicates");
    if (sums.failed > 0) out += "; " + std::to_string(sums.failed) + " failed";
    out += '\n';
    if (tally_ == TallyForm::found) out += tally_lines(sums.names, sums.name_messages, tally_, encoding_);
    base::write_out(1, out);
  }

 private:
  TallyForm tally_;
  base::Encoding encoding_;
  bool walked_;
  bool unique_;
};

class NoSummaries final : public SummaryPrinter {
 public:
  void file(const FileResult&) override {}
  void total(const Sums&, double) override {}
};

}  // namespace

const datafile::NameFault* left_out_name(const RunRecord& record, std::size_t k) {
  if (!record.left_out) return nullptr;
  const std::uint64_t line = record.first_name_line + k;
  for (const datafile::NameFault& fault : *record.left_out) {
    if (fault.line == line) return &fault;
    if (fault.line > line) break;
  }
  return nullptr;
}

std::string left_out_warnings(const RunRecord& record, std::string_view data_file, std::set<std::uint64_t>& told) {
  std::string out;
  if (!record.left_out) return out;
  for (const datafile::NameFault& fault : *record.left_out) {
    if (told.insert(fault.line).second) out += datafile::left_out_warning(fault, data_file);
  }
  return out;
}

std::string error_line(const FileResult& result) {
  const std::string hint = result.record.hint.empty() ? "" : "; " + result.record.hint;
  return "wordsnip: " + base::shown_name(result.file) + ": " + base::without_control_bytes(result.record.error + hint) +
         "\n";
}

std::string field_note_line(const FileResult& result) {
  if (result.record.field_note.empty() || !result.record.error.empty()) return {};
  return "wordsnip: " + base::shown_name(result.file) + ": " + base::without_control_bytes(result.record.field_note) +
         "\n";
}

std::string hint_line(const FileResult& result) {
  if (result.record.hint.empty() || !result.record.error.empty()) return {};
  return "wordsnip: " + base::shown_name(result.file) + ": " + base::without_control_bytes(result.record.hint) + "\n";
}

void Sums::add(const RunRecord& record, bool tallied) {
  ++files;
  if (!record.error.empty()) ++failed;
  messages += record.tally.messages;
  messages_with_hits += record.tally.messages_with_hits;
  names_matched += record.tally.names_matched;
  messages_passed_over += record.tally.passed_over;
  filtered = filtered || record.filtered;
  duplicates += record.tally.duplicates;
  if (!tallied || !record.name_list) return;
  if (!names) {
    names = record.name_list;
    name_messages.assign(names->size(), 0);
  }
  // The files of a batch share one list; one that is not it adds nothing.
  if (record.name_list != names && *record.name_list != *names) return;
  for (std::size_t k = 0; k < name_messages.size() && k < record.tally.name_messages.size(); ++k) {
    name_messages[k] += record.tally.name_messages[k];
  }
  const std::vector<long long>& spellings = record.tally.spelling_messages;
  if (spelling_messages.size() < spellings.size()) spelling_messages.resize(spellings.size(), 0);
  for (std::size_t s = 0; s < spellings.size(); ++s) spelling_messages[s] += spellings[s];
}

std::unique_ptr<SummaryPrinter> text_summaries(TallyForm tally, base::Encoding encoding, bool walked, bool unique) {
  return std::make_unique<TextSummaries>(tally, encoding, walked, unique);
}

std::string duplicates_line(const std::string& file, long long duplicates) {
  return "wordsnip: " + base::shown_name(file) + ": " + counted(duplicates, "duplicate", "duplicates") +
         ", not written again\n";
}

std::unique_ptr<SummaryPrinter> no_summaries() { return std::make_unique<NoSummaries>(); }

}  // namespace batch
