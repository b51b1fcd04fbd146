// Near misses and rules on several search threads: the same report bytes
// and summary as on one thread, with jobs small enough that many messages
// are searched at once by matchers cloned from one prepared set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

// Messages of words among which the names stand, spelled right and not.
std::string capture() {
  const std::vector<std::string> words = {"Smith", "Smyth", "SMIHT", "smith", "Lee", "Lea", "John", "Andersen",
                                          "Anderson", "Jones", "Jnoes", "met", "and", "the", "Okafor", "Okafro"};
  std::mt19937 random(30);
  std::string text;
  for (int m = 1; m <= 1500; ++m) {
    text += crlf({"Msg " + std::to_string(m), "Subj: " + words[random() % words.size()]});
    for (int line = static_cast<int>(random() % 4); line >= 0; --line) {
      std::string body;
      for (int w = static_cast<int>(random() % 7); w >= 0; --w) body += words[random() % words.size()] + " ";
      text += crlf({body});
    }
    text += crlf({"---"});
  }
  return text;
}

TEST(ScanThreads, NearMissesAndRulesAsOnOneThread) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT",
                crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "John Anderson", "Jones", "Okafor"}));
  scratch.write("f.cap", capture());
  const std::vector<std::vector<std::string>> runs = {
      {"--fuzzy", "-s", "-l"},
      {"--fuzzy=2", "-a", "-l"},
      {"--fuzzy", "-a", "--rule=(smith | okafor) & !jones"},
      {"--rule=2 of (smith, lee, \"john anderson\", okafor)", "-l", "-t"},
  };
  for (const std::vector<std::string>& settings : runs) {
    std::vector<std::string> args = {"--batch"};
    args.insert(args.end(), settings.begin(), settings.end());
    args.push_back("f.cap");
    std::vector<std::string> reports;
    std::string summary;
    for (const int threads : {1, 4}) {
      RunOptions options;
      options.env["WORDSNIP_THREADS"] = std::to_string(threads);
      options.env["WORDSNIP_JOB_BYTES"] = "4096";
      const RunResult run = run_wordsnip(scratch, args, "", options);
      ASSERT_EQ(run.exit_status, 0) << run.errors;
      std::string all;
      for (const char* report : {"FSRT.CAP", "FSUB.CAP", "FLFT.CAP"}) {
        if (scratch.exists(report)) all += scratch.read(report) + "|";
      }
      reports.push_back(all);
      if (threads == 1) {
        summary = run.screen;
        EXPECT_NE(all.find("(~"), settings[0].starts_with("--fuzzy") ? std::string::npos : 0u) << settings[0];
      } else {
        EXPECT_EQ(run.screen, summary) << settings[0];
      }
    }
    EXPECT_EQ(reports[0], reports[1]) << settings[0] << " " << settings[1];
  }
}

}  // namespace
