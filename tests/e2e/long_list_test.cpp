// A long name list through the built binary: from 10,000 names on the scan
// searches with the word set, below with the library's set, but for a
// run's own set on several search threads, which takes the word set from
// 100 names on (it is ready sooner). A list of the
// real names followed by thousands that no message holds must give the
// report bytes of the real names alone, in both modes, the upper-case check
// on and off, on one search thread and on several.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::Scratch;

// Names that begin with a letter, with a blank, with a digit; names inside
// names; one given twice; a code page 437 letter.
const std::vector<std::string> real_names = {"Smith",   "Lee",   "Jo Ann", "Ann", "Anne", " Kim", "2Pac",
                                             "O'Neil", "Smith", "Ren\x82", "Al",  "Bo-Bo"};

// `count` names of six letters that begin with ZQ, which no message holds.
std::vector<std::string> unused_names(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "Zq";
    for (std::size_t n = i, k = 0; k < 4; ++k, n /= 26) name += static_cast<char>('a' + n % 26);
    out.push_back(name);
  }
  return out;
}

std::string capture() {
  std::mt19937 random(5150);
  const std::vector<std::string> words = {"the",  "board", "smithers", "Anne",  "jo",   "ann",  "lee's",
                                          "2pac", " kim",  "O'NEIL",   "ren\x82", "AL2", "bo-bo", "Leeds"};
  std::string out;
  for (int m = 1; m <= 300; ++m) {
    std::vector<std::string> lines = {"Msg " + std::to_string(m), "Subj: note " + std::to_string(m)};
    for (std::size_t l = random() % 8; l > 0; --l) {
      std::string line;
      for (std::size_t w = random() % 9; w > 0; --w) {
        std::string word = random() % 4 == 0 ? real_names[random() % real_names.size()] : words[random() % words.size()];
        if (random() % 3 == 0 && !word.empty() && word[0] >= 'A' && word[0] <= 'Z') word[0] = static_cast<char>(word[0] | 0x20);
        line += word;
        line += random() % 5 == 0 ? "," : " ";
      }
      lines.push_back(line);
    }
    lines.push_back("--- end");
    out += crlf(lines);
  }
  return out;
}

// The report files of a run, name then bytes.
std::vector<std::string> reports(const std::vector<std::string>& names, const std::string& menu, int threads) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", crlf({"CAP", "Msg", "Subj:", "--- end", "~~"}) + crlf(names));
  scratch.write("MAIL.CAP", capture());
  RunOptions options;
  options.env["WORDSNIP_THREADS"] = std::to_string(threads);
  const auto run = run_wordsnip(scratch, {"MAIL.CAP"}, menu + "\r", options);
  EXPECT_EQ(run.exit_status, 0);
  std::vector<std::string> out;
  for (const std::string& name : scratch.entries()) {
    if (name == "WORDSNIP.DAT" || name == "MAIL.CAP") continue;
    out.push_back(name);
    out.push_back(scratch.read(name));
  }
  return out;
}

TEST(LongNameList, SameReportsAsTheNamesThatAreFound) {
  for (const std::size_t unused_count : {std::size_t{500}, std::size_t{12000}}) {
    std::vector<std::string> long_list = real_names;
    const std::vector<std::string> unused = unused_names(unused_count);
    long_list.insert(long_list.end(), unused.begin(), unused.end());
    for (const std::string menu : {"FL", "FNL", "FLU", "FNLU"}) {
      const auto want = reports(real_names, menu, 1);
      ASSERT_EQ(want.size(), 6u) << menu;
      ASSERT_EQ(want[2], "MAILSRT.CAP");
      EXPECT_NE(want[3].find(" found:  "), std::string::npos) << "no hit at all with menu " << menu;
      for (int threads : {1, 4}) {
        EXPECT_EQ(reports(long_list, menu, threads), want)
            << unused_count << " unused names, menu " << menu << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
