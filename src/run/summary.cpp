/*
 * Turns the results of a batch into output lines, as plain text or as JSON, for one file or for
 * the whole batch. The functions only build and return strings that end in a line feed; writing
 * them is left to the caller. Both totals add up the same sums, so the two forms agree.
 */
#include "run/summary.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/bytes.hpp"
#include "base/cp437.hpp"

namespace run {
namespace {

using Json = nlohmann::ordered_json;

// Only 1 takes the singular: "0 files", "1 file", "2 files".
std::string counted(long long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

struct Sums {
  long long files = 0;
  long long failed = 0;
  long long messages = 0;
  long long messages_with_hits = 0;
  long long names_matched = 0;
};

// A file counts as failed when its record has an error text; the messages it got through before
// that still enter the sums.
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

// Rounds to whole milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
double rounded_seconds(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

std::string counts_text(long long messages, long long with_hits, long long names) {
  return counted(messages, "message", "messages") + ", " + std::to_string(with_hits) + " with a hit, " +
         counted(names, "name matched", "names matched");
}

}  // namespace

std::string error_line(const FileResult& result) {
  return "wordsnip: " + result.file + ": " + result.record.error + "\n";
}

std::string text_summary(const FileResult& result, bool tally) {
  const RunRecord& r = result.record;
  std::string out = result.file + ": " + counts_text(r.messages, r.messages_with_hits, r.names_matched);
  if (!r.reports.empty()) {
    out += "; wrote";
    for (const std::string& report : r.reports) out += " " + report;
  }
  out += '\n';
  if (tally) {
    for (std::size_t k = 0; k < r.names.size(); ++k) {
      // fill_record sizes name_messages to the name list, so k is valid in both.
      out += "  " + base::cp437_to_utf8(r.names[k]) + ": " + std::to_string(r.name_messages[k]) + "\n";
    }
  }
  return out;
}

std::string text_total(const std::vector<FileResult>& results) {
  const Sums sums = sums_of(results);
  std::string out = "total: " + counted(sums.files, "file", "files") + ", " +
                    counts_text(sums.messages, sums.messages_with_hits, sums.names_matched);
  // The failed part appears only when there is something to report.
  if (sums.failed > 0) out += "; " + std::to_string(sums.failed) + " failed";
  return out + "\n";
}

// The object goes out on one line, since dump() without an indent adds no line breaks and escapes
// those inside strings. Keys keep the order written here. Texts pass through as_utf8 because
// dump() throws on invalid UTF-8.
std::string json_summary(const FileResult& result, bool tally) {
  const RunRecord& r = result.record;
  Json reports = Json::array();
  for (const std::string& report : r.reports) reports.push_back(base::as_utf8(report));
  Json object{
      {"type", "file"},
      {"file", base::as_utf8(result.file)},
      {"messages", r.messages},
      {"messages_with_hits", r.messages_with_hits},
      {"names_matched", r.names_matched},
      {"reports", std::move(reports)},
      {"seconds", rounded_seconds(result.seconds)},
      {"error", r.error.empty() ? Json(nullptr) : Json(base::as_utf8(r.error))},
  };
  if (tally) {
    // A file that ended in an error before any message of it was searched
    // (refused, not found, the data file wrong) counts no name: its list is
    // empty, whether or not the names were known by then.
    const bool searched = r.error.empty() || r.messages > 0;
    // Starting from array() makes an empty tally print as [] and not null; without the tally
    // option the key is absent altogether.
    Json names = Json::array();
    for (std::size_t k = 0; searched && k < r.names.size(); ++k) {
      names.push_back(Json{{"name", base::cp437_to_utf8(r.names[k])}, {"messages", r.name_messages[k]}});
    }
    object["tally"] = std::move(names);
  }
  return object.dump() + "\n";
}

// The seconds come from the caller and are not the sum of the files' own times.
std::string json_total(const std::vector<FileResult>& results, double seconds) {
  const Sums sums = sums_of(results);
  const Json object{
      {"type", "total"},
      {"files", sums.files},
      {"failed", sums.failed},
      {"messages", sums.messages},
      {"messages_with_hits", sums.messages_with_hits},
      {"names_matched", sums.names_matched},
      {"seconds", rounded_seconds(seconds)},
  };
  return object.dump() + "\n";
}

}  // namespace run
