// A batch loads the data file and prepares the name set once and shares them
// with every job: its reports and summaries are those of the files run one
// by one, whatever the jobs, the section each file takes, the mode and the
// engine the list's length chooses; and what it keeps of a file once told is
// its counts, so that its memory does not grow with the number of files.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

// Two sections (TXT and MSG files frame apart) and `extra` made-up names
// after the real ones.
std::string data_file(int extra) {
  std::vector<std::string> lines{"TXT", "Msg", "Subj:", "---", "MSG", "From", "Re:", "===", "~~",
                                 "Smith", "Lee", "O'Neil", "Ann", "Anne", "7th", "SMITH"};
  for (int i = 0; i < extra; ++i) lines.push_back("Zq" + std::to_string(i) + "x");
  return crlf(lines);
}

// A capture of `messages` messages with names (and near misses) drawn from
// `seed`, framed by the TXT or the MSG section.
std::string capture(unsigned seed, int messages, bool msg_section) {
  std::mt19937 random(seed);
  const std::vector<std::string> words{"Smith", "smith", "Lee", "Leeward", "O'Neil", "Anne", "ANN", "7th",
                                       "zq12x", "Zq3x", "nobody", "the", "Smithy", "lee", "x7th"};
  std::vector<std::string> lines;
  for (int m = 0; m < messages; ++m) {
    lines.push_back(std::string(msg_section ? "From " : "Msg ") + std::to_string(m));
    lines.push_back(std::string(msg_section ? "Re: " : "Subj: ") + words[random() % words.size()]);
    const int body = 1 + static_cast<int>(random() % 6);
    for (int l = 0; l < body; ++l) {
      std::string line;
      for (int w = 0; w < 5; ++w) line += words[random() % words.size()] + (random() % 3 == 0 ? ", " : " ");
      lines.push_back(line);
    }
    lines.push_back(msg_section ? "===" : "---");
  }
  return crlf(lines);
}

// The files of the batch: TXT and MSG captures, an empty one, one whose
// extension no section holds.
std::vector<std::string> lay_out(const Scratch& scratch, int extra_names) {
  scratch.write("WORDSNIP.DAT", data_file(extra_names));
  std::vector<std::string> files;
  for (unsigned i = 0; i < 24; ++i) {
    const bool msg = i % 3 == 1;
    const std::string name = "f" + std::to_string(i) + (msg ? ".msg" : ".txt");
    scratch.write(name, capture(i + 1, 5 + static_cast<int>(i) * 7, msg));
    files.push_back(name);
  }
  scratch.write("empty.txt", "");
  files.push_back("empty.txt");
  scratch.write("other.zzz", capture(99, 3, false));
  files.push_back("other.zzz");
  return files;
}

using testing_support::lines_of;

TEST(Batch, ManyJobsOverManyFilesGiveWhatEachFileRunAloneGives) {
  for (const int extra_names : {0, 10000}) {  // the library's set, then the word set
    for (const char* mode : {"-s", "-a"}) {
      SCOPED_TRACE(std::to_string(extra_names) + " more names, " + mode);
      Scratch alone;
      Scratch together;
      const std::vector<std::string> files = lay_out(alone, extra_names);
      (void)lay_out(together, extra_names);
      std::string alone_summaries;
      std::string alone_errors;
      for (const std::string& file : files) {
        const RunResult run = run_wordsnip(alone, {"-b", "-t", "-l", mode, file}, "");
        alone_summaries += run.screen;
        alone_errors += run.errors;
      }
      std::vector<std::string> args{"-b", "-t", "-l", mode, "-j", "5"};
      args.insert(args.end(), files.begin(), files.end());
      const RunResult run = run_wordsnip(together, args, "");
      EXPECT_EQ(run.exit_status, 2) << run.errors;  // other.zzz has no section
      std::vector<std::string> summaries = lines_of(run.screen);
      ASSERT_FALSE(summaries.empty());
      EXPECT_EQ(summaries.back().rfind("total: 26 files, ", 0), 0u) << summaries.back();
      summaries.pop_back();
      EXPECT_EQ(summaries, lines_of(alone_summaries));
      EXPECT_EQ(run.errors, alone_errors);
      ASSERT_EQ(alone.entries(), together.entries());
      for (const std::string& name : alone.entries()) {
        EXPECT_TRUE(alone.read(name) == together.read(name)) << name;
      }
    }
  }
}

TEST(Batch, MemoryDoesNotGrowWithTheFilesOfALongList) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
  // A count per name is 8 bytes: with 200,000 names a file that kept its
  // counts once told would keep 1.6 MB, the 60 files 96 MB, twice what one
  // file takes in all. Each run is held to half as much again as the same
  // command over as many files as it has jobs, whether a tally is told.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file(200000));
  std::vector<std::string> files;
  for (unsigned i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    scratch.write(name, capture(i + 1, 50, false));
    files.push_back(name);
  }
  for (const char* form : {"-q", "--tally=found"}) {
    for (const std::size_t jobs : {1u, 4u}) {
      SCOPED_TRACE(std::string(form) + " -j " + std::to_string(jobs));
      const auto run_over = [&](std::size_t count) {
        std::vector<std::string> args{"-b", form, "-j", std::to_string(jobs)};
        args.insert(args.end(), files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count));
        const RunResult run = run_wordsnip(scratch, args, "");
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        return run.peak_memory_kb;
      };
      const long few = run_over(jobs);
      EXPECT_LT(run_over(files.size()), few * 3 / 2) << few << " KiB over " << jobs << " files";
    }
  }
}

}  // namespace
