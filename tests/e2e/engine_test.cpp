// Whole runs of the program, headless, on names that begin with or hold a
// byte from 128 up (code page 437 letters): a name is found wherever it
// stands in a long message, whichever other names the list holds, and the
// reports are the same bytes on one search thread and on several, run after
// run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::after_label;
using testing_support::completed;
using testing_support::crlf;
using testing_support::hit_header;
using testing_support::results_header;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

const std::string data_head = crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~"});

// A message of the results file in FIRST mode: its hit header, its lines up
// to the end line, and the underline below line `hit_line` (from 0).
struct Copied {
  std::string name;
  std::vector<std::string> lines;  // the end line last
  std::size_t hit_line;
  std::size_t column;
};

std::string results_file(const std::string& capture, const std::vector<Copied>& messages) {
  std::string out = results_header(capture);
  for (const Copied& m : messages) {
    out += hit_header(m.name, false) + "\n\r\r\n";
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
      out += m.lines[i] + "\r\n";
      if (i == m.hit_line) out += std::string(m.column, ' ') + std::string(m.name.size(), '~') + "\r\n";
    }
  }
  return out;
}

struct Outcome {
  RunResult run;
  std::string results;
};

// The run at the console, or with `keys` "--batch" the batch run.
Outcome run_with(const std::string& data_file, const std::string& capture, const std::string& keys,
                 const char* threads) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("T.CAP", capture);
  RunOptions options;
  if (threads != nullptr) options.env["WORDSNIP_THREADS"] = threads;
  Outcome out;
  if (keys == "--batch") {
    out.run = run_wordsnip(scratch, {"--batch", "T.CAP"}, "", options);
  } else {
    out.run = run_wordsnip(scratch, {"T.CAP"}, keys, options);
  }
  out.results = scratch.read("TSRT.CAP");
  return out;
}

// Elodie and Emile as code page 437 writes them: both begin with 144. Emile
// stands on the last line searched of each message, the second of which is
// long; each message has its hit, with Elodie in the list or without.
TEST(ScanEngine, NameFoundBesideAnotherOfTheSameFirstByte) {
  const std::vector<std::string> first = {"Msg 1", "Subj: hello", "\x90mile", "---"};
  const std::vector<std::string> second = {"Msg 2 from the sysop", "Subj: the new members of the week",
                                           "A warm welcome to", "\x90mile", "---"};
  std::vector<std::string> lines = first;
  lines.insert(lines.end(), second.begin(), second.end());
  const std::string capture = crlf(lines);
  const std::string want = results_file("T.CAP", {{"\x90MILE", first, 2, 0}, {"\x90MILE", second, 3, 0}});
  for (const std::string& names : {crlf({"\x90lodie", "\x90mile"}), crlf({"\x90mile"}), crlf({"\x90mile", "\x90lodie"})}) {
    for (const char* threads : {static_cast<const char*>(nullptr), "1", "2", "4"}) {
      SCOPED_TRACE(std::string("names ") + names + " threads " + (threads != nullptr ? threads : "unset"));
      const Outcome out = run_with(data_head + names, capture, "\r", threads);
      EXPECT_EQ(out.run.exit_status, 0);
      EXPECT_TRUE(completed(out.run)) << out.run.screen;
      EXPECT_EQ(after_label(out.run, 1, "Messages searched:"), "2");
      EXPECT_EQ(after_label(out.run, 2, "Names matched:"), "2");
      EXPECT_EQ(out.results, want);
    }
  }
  // ALL mode finds Emile in both messages too, and so does the batch.
  const std::string both = data_head + crlf({"\x90lodie", "\x90mile"});
  EXPECT_EQ(after_label(run_with(both, capture, "N\r", "1").run, 2, "Names matched:"), "2");
  for (const char* threads : {"1", "4"}) {
    const Outcome batch = run_with(both, capture, "--batch", threads);
    EXPECT_EQ(batch.run.screen, "T.CAP: 2 messages, 2 with a hit, 2 names matched; wrote TSRT.CAP\n");
    EXPECT_EQ(batch.results, want);
  }
}

// Bj\x94rk and \x80elik share no first byte; the second message holds
// \x80elik on its fourth line, near the end of its text. One search thread
// and several, run after run, copy it with its hit (the first line of the
// table missed it on one thread in most runs, the second on every thread).
TEST(ScanEngine, SameHitOnOneThreadAndOnSeveral) {
  const std::string data_file = data_head + crlf({"Bj\x94rk", "\x80" "elik"});
  for (const std::string& third_line : {std::string("I went with"), std::string("I went with") + std::string(15, 'x')}) {
    SCOPED_TRACE(third_line);
    const std::vector<std::string> second = {"Msg 2 from Tom Hansen", "Subj: Re: the concert last night", third_line,
                                             ",BJOERKx \x80" "elik: Celik", "---"};
    std::vector<std::string> lines = {"Msg 1 from Anna", "Subj: the concert", "nothing to see here", "---"};
    lines.insert(lines.end(), second.begin(), second.end());
    for (const char* line : {"Msg 3 from Anna", "Subj: thanks", "see you", "---"}) lines.emplace_back(line);
    const std::string want = results_file("T.CAP", {{"\x80" "ELIK", second, 3, 9}});
    for (const char* threads : {"1", "1", "1", "1", "2", "4", "8"}) {
      SCOPED_TRACE(std::string("threads ") + threads);
      const Outcome out = run_with(data_file, crlf(lines), "\r", threads);
      EXPECT_EQ(after_label(out.run, 1, "Messages searched:"), "3");
      EXPECT_EQ(after_label(out.run, 2, "Names matched:"), "1");
      EXPECT_EQ(out.results, want);
    }
    for (const char* threads : {"1", "4"}) {
      const Outcome batch = run_with(data_file, crlf(lines), "--batch", threads);
      EXPECT_EQ(batch.run.screen, "T.CAP: 3 messages, 1 with a hit, 1 name matched; wrote TSRT.CAP\n");
      EXPECT_EQ(batch.results, want);
    }
  }
}

}  // namespace
