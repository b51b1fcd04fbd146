// The records of --hits through the built binary: where each message with a
// hit stands, its names with their lines and columns, its fields; the same
// on one thread and on several, and from a compressed file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/archives.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string data_file = crlf({"CAP", "Msg #", "Subj:", "--- End", "~~", "Smith", "Jo Ann", "Lee"});

const std::string entries = R"([bbs]
extensions = ["CAP"]
from = "From:"
area = "Conf:"
header_lines = 2
)";

std::vector<nlohmann::json> records(const std::string& out) {
  std::vector<nlohmann::json> list;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) list.push_back(nlohmann::json::parse(line));
  return list;
}

// Each record's offset is where its start line stands in `bytes`, and its
// names stand at their lines and columns.
void expect_places(const std::vector<nlohmann::json>& list, const std::string& bytes) {
  std::vector<std::size_t> line_at{0, 0};  // line_at[k]: where line k begins
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') line_at.push_back(i + 2);
  }
  for (const auto& r : list) {
    const auto line = r["line"].get<std::size_t>();
    EXPECT_EQ(r["offset"].get<std::size_t>(), line_at.at(line)) << r.dump();
    for (const auto& name : r["names"]) {
      const std::size_t at = line_at.at(name["line"].get<std::size_t>()) + name["column"].get<std::size_t>() - 1;
      // A name across a line end holds a blank for its CR LF.
      std::string found;
      for (std::size_t i = at; i < bytes.size() && found.size() < name["name"].get<std::string>().size(); ++i) {
        if (bytes.compare(i, 2, "\r\n") == 0) {
          found += ' ';
          ++i;
        } else {
          found += static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i])));
        }
      }
      EXPECT_EQ(found, name["name"].get<std::string>()) << r.dump();
    }
  }
}

std::string sample() {
  return crlf({"Capture", "Msg #1  Conf: (3) Chit", "From: JOHN SMITH", "Subj: hi", "nothing here", "--- End",
               "Msg #2  Conf: (4) Tech", "From: X", "Subj: about Lee", "and Jo", "Ann, later smith", "--- End",
               "Msg #3", "Subj: none", "--- End",
               // A line of its own rule (a lone LF) frames this message line by line.
               "Msg #4  Conf: (5) Odd", "From: Y\nZ", "Subj: Smith", "--- End"});
}

TEST(HitRecords, TellWhereEveryMessageWithAHitStands) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("wordsnip.toml", entries);
  const std::string bytes = sample();
  scratch.write("night.cap", bytes);
  struct Case {
    std::vector<std::string> options;
    std::vector<int> messages;
    std::vector<std::vector<std::string>> names;
  };
  const Case cases[] = {
      {{}, {1, 2, 4}, {{"SMITH"}, {"LEE"}, {"SMITH"}}},
      // ALL mode: names in list order, also across a line end, with the
      // column of their first occurrence.
      {{"-a"}, {1, 2, 4}, {{"SMITH"}, {"JO ANN", "LEE"}, {"SMITH"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--batch", "--hits"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("night.cap");
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    const auto list = records(run.screen);
    ASSERT_EQ(list.size(), c.messages.size()) << run.screen;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i]["type"], "hit");
      EXPECT_EQ(list[i]["file"], "night.cap");
      EXPECT_EQ(list[i]["message"], c.messages[i]);
      std::vector<std::string> names;
      for (const auto& name : list[i]["names"]) names.push_back(name["name"]);
      EXPECT_EQ(names, c.names[i]) << list[i].dump();
    }
    expect_places(list, bytes);
    EXPECT_EQ(list[0]["fields"], nlohmann::json::parse(R"({"from":"JOHN SMITH","area":"(3) Chit"})"));
    EXPECT_EQ(list[2]["fields"]["from"], "Y\nZ");  // a lone LF is no line end
  }
  // Without entries the fields are none; filters narrow the records too.
  Scratch bare;
  bare.write("WORDSNIP.DAT", data_file);
  bare.write("night.cap", bytes);
  const RunResult plain = run_wordsnip(bare, {"--batch", "--hits", "night.cap"}, "");
  EXPECT_EQ(records(plain.screen).at(0)["fields"], nlohmann::json::object());
  const RunResult filtered = run_wordsnip(scratch, {"--batch", "--hits", "--area=tech", "night.cap"}, "");
  ASSERT_EQ(records(filtered.screen).size(), 1U);
  EXPECT_EQ(records(filtered.screen)[0]["message"], 2);
}

TEST(HitRecords, GoWithBatchAloneAndNoOtherSummary) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("night.cap", sample());
  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--hits", "night.cap"}, "option '--hits' needs --batch"},
           {{"--batch", "--hits", "--json", "night.cap"}, "--hits and --json do not go together"},
           {{"--batch", "--hits", "-t", "night.cap"}, "--hits and --tally do not go together"},
           {{"--check", "--hits", "night.cap"}, "option '--hits' is not used with --check"}}) {
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, "wordsnip: " + error + "\nTry 'wordsnip --help' for more information.\n");
  }
}

// Offsets of a compressed file count its decompressed bytes.
TEST(HitRecords, OffsetsOfACompressedFileCountItsBytesAsDecompressed) {
  if (!testing_support::can_write("gzip")) GTEST_SKIP() << "no gzip writer";
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  const std::string bytes = sample();
  scratch.write("night.cap.gz", testing_support::pack("raw", "gzip", {{"night.cap", bytes}}));
  const RunResult run = run_wordsnip(scratch, {"--batch", "-z", "--hits", "night.cap.gz"}, "");
  EXPECT_EQ(run.exit_status, 0);
  const auto list = records(run.screen);
  ASSERT_EQ(list.size(), 3U);
  expect_places(list, bytes);
}

// Many files and many messages, on several threads in small segments and
// jobs, and several files at a time: the records of one thread and one job.
TEST(HitRecords, SeveralThreadsAndJobsTellWhatOneDoes) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("wordsnip.toml", entries);
  std::vector<std::string> lines{"Capture"};
  for (int i = 0; i < 4000; ++i) {
    lines.insert(lines.end(), {"Msg #" + std::to_string(i) + "  Conf: (" + std::to_string(i % 9) + ")",
                               "From: P" + std::to_string(i), "Subj: n",
                               i % 3 == 0 ? "Smith here" : "nobody", i % 7 == 0 ? "Jo" : "x", "Ann Lee",
                               "--- End"});
  }
  const std::string bytes = crlf(lines);
  scratch.write("a.cap", bytes);
  scratch.write("b.cap", bytes.substr(0, bytes.size() / 2));
  std::vector<std::string> outs;
  for (const auto& [threads, jobs] : std::vector<std::pair<int, int>>{{1, 1}, {4, 2}}) {
    RunOptions options;
    options.env["WORDSNIP_THREADS"] = std::to_string(threads);
    options.env["WORDSNIP_JOB_BYTES"] = "4096";
    options.env["WORDSNIP_SEGMENT_BYTES"] = "65536";
    const RunResult run = run_wordsnip(
        scratch, {"--batch", "--hits", "-a", "-j", std::to_string(jobs), "--area=(4)", "a.cap", "b.cap"}, "", options);
    EXPECT_EQ(run.exit_status, 0);
    outs.push_back(run.screen);
  }
  EXPECT_TRUE(outs[0] == outs[1]);
  const auto list = records(outs[0]);
  ASSERT_GT(list.size(), 100U);
  std::vector<nlohmann::json> of_a;
  for (const auto& r : list) {
    if (r["file"] == "a.cap") of_a.push_back(r);
  }
  expect_places(of_a, bytes);
}

}  // namespace
