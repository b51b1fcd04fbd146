// The batch summaries as JSON Lines: one object per file, one for the total.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/bytes.hpp"
#include "base/cp437.hpp"
#include "base/encoding.hpp"
#include "base/failure.hpp"
#include "base/standard_output.hpp"
#include "batch/summary.hpp"

namespace batch {
namespace {

using Json = nlohmann::ordered_json;

// The version of the JSON output's layout, which the total object gives: it
// goes up only when a field is removed or renamed or its meaning changes.
constexpr int json_format = 1;

double rounded_seconds(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

class JsonSummaries final : public SummaryPrinter {
 public:
  JsonSummaries(TallyForm tally, base::Encoding encoding, bool unique)
      : tally_(tally), encoding_(encoding), unique_(unique) {}

  void file(const FileResult& result) override {
    const RunRecord& r = result.record;
    Json reports = Json::array();
    for (const std::string& report : r.reports) reports.push_back(base::as_utf8(report));
    Json object{{"type", "file"}, {"file", base::as_utf8(result.file)}};
    // A name that is not UTF-8 is shown decoded, and given byte for byte.
    if (!base::is_utf8(result.file)) object["file_bytes"] = base::base64(result.file);
    object["messages"] = r.tally.messages;
    object["messages_with_hits"] = r.tally.messages_with_hits;
    object["names_matched"] = r.tally.names_matched;
    if (r.filtered) object["messages_passed_over"] = r.tally.passed_over;
    // A rule's result (--rule): the messages it held in, and those with a
    // name found that it failed.
    if (r.rule) object["rule"] = Json{{"held", r.tally.messages_with_hits}, {"failed", r.tally.rule_failed}};
    object["reports"] = std::move(reports);
    object["seconds"] = rounded_seconds(result.seconds);
    object["error"] = r.error.empty() ? Json(nullptr) : Json(base::as_utf8(r.error));
    object["error_kind"] = r.error.empty() ? Json(nullptr) : Json(base::error_kind(r.error));
    if (tally_ != TallyForm::none) {
      // A file that ended in an error before any message of it was searched
      // (refused, not found, the data file wrong) counts no name: its list is
      // empty, whether or not the names were known by then.
      const bool searched = r.error.empty() || r.tally.messages > 0;
      object["tally"] = searched ? tally(r.name_list, r.tally.name_messages, &r) : Json::array();
      if (searched && r.spellings) {
        spellings_ = r.spellings;
        spelling_of_ = r.spelling_of;
        add_spellings(object["tally"], r.name_list, r.tally.name_messages, r.tally.spelling_messages);
      }
    }
    // -u: after every field there was before it.
    if (unique_) object["duplicates"] = r.tally.duplicates;
    base::write_out(1, object.dump() + "\n");
  }

  // {"type":"skipped","file":ARCHIVE,"entries":N}
  void skipped(const std::string& archive, long long entries) override {
    const Json object{{"type", "skipped"}, {"file", base::as_utf8(archive)}, {"entries", entries}};
    base::write_out(1, object.dump() + "\n");
  }

  // {"type":"passed_over","extension":"GZ","files":764,"hint":"-z reads compressed files"}
  void passed_over(const std::string& extension, long long files, const std::string& hint) override {
    passed_over_ += files;
    const Json object{{"type", "passed_over"},
                      {"extension", base::as_utf8(extension)},
                      {"files", files},
                      {"hint", hint.empty() ? Json(nullptr) : Json(base::as_utf8(hint))}};
    base::write_out(1, object.dump() + "\n");
  }

  void total(const Sums& sums, double seconds) override {
    Json object{
        {"type", "total"},
        {"format", json_format},
        {"files", sums.files},
        {"failed", sums.failed},
        {"messages", sums.messages},
        {"messages_with_hits", sums.messages_with_hits},
        {"names_matched", sums.names_matched},
        {"passed_over", passed_over_},
        {"seconds", rounded_seconds(seconds)},
    };
    if (sums.filtered) object["messages_passed_over"] = sums.messages_passed_over;
    if (tally_ == TallyForm::found) {
      object["tally"] = tally(sums.names, sums.name_messages);
      if (spellings_) add_spellings(object["tally"], sums.names, sums.name_messages, sums.spelling_messages);
    }
    if (unique_) object["duplicates"] = sums.duplicates;
    base::write_out(1, object.dump() + "\n");
  }

 private:
  // [{"name":NAME,"messages":N}...] for each name the tally lists; a name
  // that the run of `record`, when given, left out has "left_out": true.
  Json tally(const std::shared_ptr<const std::vector<std::string>>& names, const std::vector<long long>& counts,
             const RunRecord* record = nullptr) const {
    Json list = Json::array();
    for (std::size_t k = 0; names && k < names->size() && k < counts.size(); ++k) {
      if (tally_ == TallyForm::found && counts[k] == 0) continue;
      if (const datafile::NameFault* fault = record != nullptr ? left_out_name(*record, k) : nullptr) {
        list.push_back(Json{{"name", fault->shown}, {"messages", 0}, {"left_out", true}});
        continue;
      }
      Json entry{{"name", base::to_utf8((*names)[k], encoding_)}, {"messages", counts[k]}};
      // A name found as a near miss (--fuzzy): in how many of its messages,
      // and as which spellings of the text (apart from the "spellings" of a
      // name of several, --variants and --translit).
      const auto near = record != nullptr ? record->tally.near.find(static_cast<std::uint32_t>(k))
                                          : std::map<std::uint32_t, scan::Tally::NearMisses>::const_iterator{};
      if (record != nullptr && near != record->tally.near.end()) {
        entry["approximate"] = true;
        entry["approximate_messages"] = near->second.messages;
        Json spellings = Json::array();
        for (const std::string& spelling : near->second.spellings) spellings.push_back(base::to_utf8(spelling, encoding_));
        entry["approximate_spellings"] = std::move(spellings);
      }
      list.push_back(std::move(entry));
    }
    return list;
  }

  // To each entry of `list` (the tally of `names` with `counts`), when its
  // name stands for several spellings: "spellings", the spellings found
  // with the messages each was the hit of the name in.
  void add_spellings(Json& list, const std::shared_ptr<const std::vector<std::string>>& names,
                     const std::vector<long long>& counts, const std::vector<long long>& spelling_counts) const {
    if (!spellings_ || !names) return;
    // The spellings stand in list order of their names: one pass over both.
    std::size_t entry = 0;
    std::size_t s = 0;
    const std::size_t spellings = std::min(spellings_->size(), spelling_counts.size());
    for (std::size_t k = 0; k < names->size() && k < counts.size() && entry < list.size(); ++k) {
      const std::size_t first = s;
      while (s < spellings && (*spelling_of_)[s] == k) ++s;
      if (tally_ == TallyForm::found && counts[k] == 0) continue;
      Json& item = list[entry++];
      if (item.contains("left_out")) continue;
      Json found = Json::array();
      for (std::size_t i = first; i < s; ++i) {
        if (spelling_counts[i] == 0) continue;
        found.push_back(Json{{"spelling", base::to_utf8((*spellings_)[i], encoding_)}, {"messages", spelling_counts[i]}});
      }
      item["spellings"] = std::move(found);
    }
  }

  TallyForm tally_;
  base::Encoding encoding_;
  // The spellings of the batch's list, from the first file that had them.
  std::shared_ptr<const std::vector<std::string>> spellings_;
  std::shared_ptr<const std::vector<std::uint32_t>> spelling_of_;
  bool unique_;
  long long passed_over_ = 0;  // files the walks passed over
};

// {"type":"hit","file":F,"message":N,"offset":O,"line":L,
//  "names":[{"name":NAME,"line":L,"column":C}...],"fields":{"from":V...}}
class HitRecords final : public SummaryPrinter {
 public:
  explicit HitRecords(base::Encoding encoding) : encoding_(encoding) {}

  void file(const FileResult& result) override {
    const RunRecord& r = result.record;
    std::string out;
    for (const run::HitRecord& hit : r.hits) {
      Json names = Json::array();
      for (const run::HitRecord::NameAt& at : hit.names) {
        names.push_back(Json{{"name", base::to_utf8(at.name, encoding_)}, {"line", at.line}, {"column", at.column}});
      }
      Json fields = Json::object();
      for (const auto& [key, value] : hit.fields) {
        fields[std::string(key)] = value ? Json(base::to_utf8(*value, encoding_)) : Json(nullptr);
      }
      Json object{{"type", "hit"}, {"file", base::as_utf8(result.file)}};
      if (!base::is_utf8(result.file)) object["file_bytes"] = base::base64(result.file);
      object["message"] = hit.message;
      object["offset"] = hit.offset;
      object["line"] = hit.line;
      object["names"] = std::move(names);
      object["fields"] = std::move(fields);
      out += object.dump() + "\n";
    }
    base::write_out(1, out);
  }
  void total(const Sums&, double) override {}

 private:
  base::Encoding encoding_;
};

}  // namespace

std::unique_ptr<SummaryPrinter> hit_records(base::Encoding encoding) { return std::make_unique<HitRecords>(encoding); }

std::unique_ptr<SummaryPrinter> json_summaries(TallyForm tally, base::Encoding encoding, bool unique) {
  return std::make_unique<JsonSummaries>(tally, encoding, unique);
}

}  // namespace batch
