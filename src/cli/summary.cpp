#include "cli/summary.hpp"

#include "base/bytes.hpp"
#include "base/encoding.hpp"
#include "base/standard_output.hpp"

namespace cli {
namespace {

// Exactly 1 takes the singular: 1 gives "1 message", 0 gives "0 messages".
std::string counted(long long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string counts_text(long long messages, long long with_hits, long long names) {
  return counted(messages, "message", "messages") + ", " + std::to_string(with_hits) + " with a hit, " +
         counted(names, "name matched", "names matched");
}

class TextSummaries final : public SummaryPrinter {
 public:
  TextSummaries(bool tally, base::Encoding encoding, bool walked)
      : tally_(tally), encoding_(encoding), walked_(walked) {}

  void file(const FileResult& result) override {
    const RunRecord& r = result.record;
    if (!r.error.empty()) return;  // its error line says it
    std::string out = base::shown_name(result.file) + ": " + counts_text(r.messages, r.messages_with_hits, r.names_matched);
    if (!r.reports.empty()) {
      out += "; wrote";
      for (const std::string& report : r.reports) out += " " + base::shown_name(report);
    }
    out += '\n';
    if (tally_) {
      for (std::size_t k = 0; r.names && k < r.names->size(); ++k) {
        if (const datafile::NameFault* fault = left_out_name(r, k)) {
          out += "  " + fault->shown + ": 0 (left out: " + std::string(base::encoding_name(fault->encoding)) +
                 " cannot hold " + base::code_point_name(fault->code_point) + ")\n";
          continue;
        }
        out += "  " + base::to_utf8((*r.names)[k], encoding_) + ": " + std::to_string(r.name_messages[k]) + "\n";
      }
    }
    base::write_out(1, out);
  }

  void total(const std::vector<FileResult>& results, double) override {
    if (results.size() < 2 && !walked_) return;  // the file's own line says it all
    const Sums sums = sums_of(results);
    std::string out = "total: " + counted(sums.files, "file", "files") + ", " +
                      counts_text(sums.messages, sums.messages_with_hits, sums.names_matched);
    if (sums.failed > 0) out += "; " + std::to_string(sums.failed) + " failed";
    base::write_out(1, out + "\n");
  }

 private:
  bool tally_;
  base::Encoding encoding_;
  bool walked_;
};

class NoSummaries final : public SummaryPrinter {
 public:
  void file(const FileResult&) override {}
  void total(const std::vector<FileResult>&, double) override {}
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

std::string hint_line(const FileResult& result) {
  if (result.record.hint.empty() || !result.record.error.empty()) return {};
  return "wordsnip: " + base::shown_name(result.file) + ": " + base::without_control_bytes(result.record.hint) + "\n";
}

// A failed file counts in files as well as in failed, and the counts in its record are added like
// those of the others.
Sums sums_of(const std::vector<FileResult>& results) {
  Sums sums;
  for (const FileResult& r : results) {
    ++sums.files;
    if (!r.record.error.empty()) ++sums.failed;
    sums.messages += r.record.messages;
    sums.messages_with_hits += r.record.messages_with_hits;
    sums.names_matched += r.record.names_matched;
  }
  return sums;
}

std::unique_ptr<SummaryPrinter> text_summaries(bool tally, base::Encoding encoding, bool walked) {
  return std::make_unique<TextSummaries>(tally, encoding, walked);
}

std::unique_ptr<SummaryPrinter> no_summaries() { return std::make_unique<NoSummaries>(); }

}  // namespace cli
