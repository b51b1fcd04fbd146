// -u through the built binary: a message that an earlier file of the batch
// (or the run) holds is counted as a duplicate and written to no report,
// the first copy in the order of the files kept whatever the jobs and the
// threads; without -u every byte is as before.
#include <gtest/gtest.h>

#include <map>
#include <random>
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

const std::string data_file = crlf({"CAP TAR", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});

// A message: its start line, its subject and body lines, its end line.
std::string message(const std::string& start, const std::vector<std::string>& lines, const std::string& end = "---") {
  std::vector<std::string> all{start};
  all.insert(all.end(), lines.begin(), lines.end());
  all.push_back(end);
  return crlf(all);
}

const std::string m1 = message("Msg 1", {"Subj: modem", "Smith: it works"});
const std::string m2 = message("Msg 2", {"Subj: meeting", "nobody came"});
const std::string m3 = message("Msg 3", {"Subj: lunch", "Lee pays"});
// m2 caught on another board: another number, blanks at line ends, another end line.
const std::string m2_elsewhere = message("Msg 907 (echo)", {"Subj: meeting  ", "nobody came\t"}, "--- next?");
const std::string m4 = message("Msg 4", {"Subj: party", "Smith and Lee"});

TEST(Unique, ALaterFilesCopyIsCountedAndWrittenToNoReport) {
  const Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", m1 + m2 + m3);
  scratch.write("b.cap", m2_elsewhere + m4 + m4 + m1);
  const RunResult run = run_wordsnip(scratch, {"--batch", "-u", "-s", "-l", "a.cap", "b.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.screen,
            "a.cap: 3 messages, 2 with a hit, 2 names matched, 0 duplicates; wrote ASRT.CAP ASUB.CAP ALFT.CAP\n"
            "b.cap: 1 message, 1 with a hit, 1 name matched, 3 duplicates; wrote BSRT.CAP BSUB.CAP BLFT.CAP\n"
            "total: 2 files, 4 messages, 3 with a hit, 3 names matched, 3 duplicates\n");
  // b.cap's reports hold m4 once, and nothing of m1 or m2.
  const std::string results = scratch.read("BSRT.CAP");
  EXPECT_NE(results.find("Smith and Lee"), std::string::npos);
  EXPECT_EQ(results.find("Smith and Lee"), results.rfind("Smith and Lee"));
  EXPECT_EQ(results.find("it works"), std::string::npos);
  EXPECT_EQ(scratch.read("BLFT.CAP").find("nobody"), std::string::npos);
  EXPECT_EQ(scratch.read("BSUB.CAP").find("meeting"), std::string::npos);
  EXPECT_EQ(scratch.read("BSUB.CAP").find("party"), scratch.read("BSUB.CAP").rfind("party"));

  // The JSON objects end with the duplicates; the tally counts each message once.
  const RunResult json = run_wordsnip(scratch, {"--batch", "-u", "--json", "--tally=found", "a.cap", "b.cap"}, "");
  const std::vector<std::string> lines = testing_support::lines_of(json.screen);
  ASSERT_EQ(lines.size(), 3u) << json.screen;
  EXPECT_NE(lines[1].find(R"("tally":[{"name":"SMITH","messages":1},{"name":"LEE","messages":1}],"duplicates":3})"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(R"("messages":4,)"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(R"(,"duplicates":3})"), std::string::npos) << lines[2];

  // Without -u every message counts, and the lines are as they always were.
  const RunResult plain = run_wordsnip(scratch, {"--batch", "a.cap", "b.cap"}, "");
  EXPECT_EQ(plain.screen,
            "a.cap: 3 messages, 2 with a hit, 2 names matched; wrote ASRT.CAP\n"
            "b.cap: 4 messages, 3 with a hit, 3 names matched; wrote BSRT.CAP\n"
            "total: 2 files, 7 messages, 5 with a hit, 5 names matched\n");
}

// The field entries beside the data file say what makes a message's
// identity for its kind of file: here its From field, so that two messages
// from one sender are one, and a message without the field is always kept.
TEST(Unique, TheFieldEntriesGiveTheIdentityOfTheirKindOfFile) {
  const Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  const std::string a = message("Msg 1", {"Subj: modem", "From: BOB", "Smith: it works"});
  const std::string b = message("Msg 2", {"Subj: other", "From: BOB", "Lee again"});
  const std::string c = message("Msg 3", {"Subj: third", "no sender", "Lee pays"});
  scratch.write("a.cap", a + b + c + c);
  const RunResult text = run_wordsnip(scratch, {"--batch", "-u", "a.cap"}, "");
  EXPECT_NE(text.screen.find("a.cap: 3 messages, 3 with a hit, 3 names matched, 1 duplicate;"), std::string::npos)
      << text.screen << text.errors;
  EXPECT_NE(scratch.read("ASRT.CAP").find("Lee again"), std::string::npos);
  scratch.write("wordsnip.toml", "[cap]\nextensions = [\"CAP\"]\nfrom = \"From:\"\nidentity = [\"from\"]\n");
  const RunResult by_sender = run_wordsnip(scratch, {"--batch", "-u", "a.cap"}, "");
  EXPECT_EQ(by_sender.exit_status, 0) << by_sender.errors;
  // The second message from BOB is the duplicate now; both of the third,
  // which has no sender, are kept.
  EXPECT_NE(by_sender.screen.find("a.cap: 3 messages, 3 with a hit, 3 names matched, 1 duplicate;"), std::string::npos)
      << by_sender.screen << by_sender.errors;
  const std::string results = scratch.read("ASRT.CAP");
  EXPECT_EQ(results.find("Lee again"), std::string::npos);
  EXPECT_NE(results.find("Lee pays"), results.rfind("Lee pays"));
  // Without -u the entries change nothing.
  const RunResult plain = run_wordsnip(scratch, {"--batch", "a.cap"}, "");
  EXPECT_NE(plain.screen.find("a.cap: 4 messages, 4 with a hit, 4 names matched;"), std::string::npos) << plain.screen;
}

TEST(Unique, AMessageWithoutAnIdentityIsAlwaysKept) {
  const Scratch scratch;
  // The subject stands on line 2 of the first message; the others end
  // before it, or hold nothing but blanks from it on.
  scratch.write("WORDSNIP.DAT", data_file);
  const std::string short_one = crlf({"Msg 2", "---"});
  const std::string blank_one = message("Msg 3", {"   ", "\t"});
  scratch.write("a.cap", m1 + short_one + short_one + blank_one + blank_one);
  const RunResult run = run_wordsnip(scratch, {"--batch", "-u", "a.cap"}, "");
  EXPECT_EQ(run.screen, "a.cap: 5 messages, 1 with a hit, 1 name matched, 0 duplicates; wrote ASRT.CAP\n");
}

TEST(Unique, AtTheConsoleTheCountFollowsTheScreenOnStandardError) {
  const Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", m1 + m2 + m2_elsewhere + m1);
  scratch.write("b.cap", m1 + m2);
  const RunResult unique = run_wordsnip(scratch, {"-u", "a.cap"}, "\r");
  const std::string unique_results = scratch.read("ASRT.CAP");
  const RunResult alone = run_wordsnip(scratch, {"b.cap"}, "\r");
  EXPECT_EQ(unique.exit_status, 0);
  EXPECT_EQ(unique.errors, "wordsnip: a.cap: 2 duplicates, not written again\n");
  // The end screen is that of the file that holds each message once but
  // for the file's name.
  ASSERT_EQ(unique.rows.size(), alone.rows.size());
  for (std::size_t i = 0; i < unique.rows.size(); ++i) {
    std::string row = alone.rows[i];
    for (std::size_t at = row.find("B.CAP"); at != std::string::npos; at = row.find("B.CAP")) row[at] = 'A';
    for (std::size_t at = row.find("BSRT.CAP"); at != std::string::npos; at = row.find("BSRT.CAP")) row[at] = 'A';
    EXPECT_EQ(unique.rows[i], row) << "row " << i + 1;
  }
  EXPECT_EQ(unique_results.size(), scratch.read("BSRT.CAP").size());
  // Without -u nothing more is told.
  EXPECT_EQ(run_wordsnip(scratch, {"a.cap"}, "\r").errors, "");
}

TEST(Unique, TheCheckDoesNotTakeIt) {
  const Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("a.cap", m1);
  const RunResult run = run_wordsnip(scratch, {"--check", "-u", "a.cap"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors,
            "wordsnip: option '-u' is not used with --check\nTry 'wordsnip --help' for more information.\n");
}

// Files that share messages drawn from one pool, in random order, some
// copies with blanks at their line ends or another start line.
std::vector<std::string> shared_captures(std::uint32_t seed, std::size_t files) {
  std::mt19937 random(seed);
  const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> lines{"Subj: topic " + std::to_string(i % 37)};
    for (std::size_t k = below(6); k > 0; --k) lines.push_back(below(4) == 0 ? "Smith says" : "line " + std::to_string(below(50)));
    if (below(5) == 0) lines.push_back("Lee " + std::to_string(i));
    pool.push_back(message("Msg", lines));
  }
  std::vector<std::string> out;
  for (std::size_t f = 0; f < files; ++f) {
    std::string capture;
    for (std::size_t m = 80 + below(400); m > 0; --m) {
      std::string copy = pool[below(pool.size())];
      if (below(4) == 0) copy.replace(copy.find("\r\n"), 0, " " + std::to_string(below(1000)));
      if (below(4) == 0) copy.replace(copy.rfind("\r\n---"), 0, "  ");
      capture += copy;
    }
    out.push_back(capture);
  }
  return out;
}

bool is_report(const std::string& entry) {
  return entry.find("SRT") != std::string::npos || entry.find("SUB") != std::string::npos ||
         entry.find("LFT") != std::string::npos;
}

// The runs of `files` with -u at -j 4 on four threads, with jobs and
// segments small, give the summaries and the report bytes of -j 1 on one
// thread; `env` adds to the environment of the runs at -j 4.
void expect_one_jobs_choice(const Scratch& scratch, const std::vector<std::string>& files,
                            const std::map<std::string, std::string>& env, const std::string& what) {
  std::vector<std::string> args{"--batch", "-u", "-s", "-l", "-t", "-j", "1"};
  args.insert(args.end(), files.begin(), files.end());
  RunOptions one_thread;
  one_thread.env = {{"WORDSNIP_THREADS", "1"}};
  const RunResult first = run_wordsnip(scratch, args, "", one_thread);
  ASSERT_EQ(first.exit_status, 0) << first.errors;
  ASSERT_NE(first.screen.find("duplicates"), std::string::npos);
  std::vector<std::string> reports;
  for (const std::string& entry : scratch.entries()) {
    if (is_report(entry)) reports.push_back(scratch.read(entry));
  }
  args[6] = "4";
  RunOptions threads;
  threads.env = {{"WORDSNIP_THREADS", "4"}, {"WORDSNIP_JOB_BYTES", "2000"}, {"WORDSNIP_SEGMENT_BYTES", "3000"}};
  threads.env.insert(env.begin(), env.end());
  const RunResult again = run_wordsnip(scratch, args, "", threads);
  EXPECT_EQ(again.exit_status, 0) << again.errors;
  EXPECT_EQ(again.screen, first.screen) << what;
  std::size_t k = 0;
  for (const std::string& entry : scratch.entries()) {
    if (is_report(entry)) {
      ASSERT_LT(k, reports.size());
      EXPECT_EQ(scratch.read(entry), reports[k++]) << entry << ", " << what;
    }
  }
}

TEST(Unique, TheCopiesKeptAreThoseOfOneJobOnOneThreadWhateverTheJobsAndThreads) {
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    const std::vector<std::string> captures = shared_captures(seed, 9);
    std::vector<std::string> files;
    for (std::size_t f = 0; f + 1 < captures.size(); ++f) {
      files.push_back("f" + std::to_string(f) + ".cap");
      scratch.write(files[f], captures[f]);
    }
    // Files read where they stand may guess rather than wait for the files
    // before them: as long as the default, or not at all, so that most
    // guesses are wrong and those files are searched again.
    for (const char* guess_after : {"20", "0"}) {
      expect_one_jobs_choice(scratch, files, {{"WORDSNIP_GUESS_AFTER_MS", guess_after}},
                             "seed " + std::to_string(seed) + ", guessing after " + guess_after + " ms");
    }
    // With -z the files wait; the last capture as an archive's entries,
    // which share one place.
    const std::string& last = captures.back();
    const std::string half = last.substr(0, last.find("Msg", last.size() / 2));
    scratch.write("g.tar",
                  testing_support::pack("ustar", "none", {{"g1.cap", half}, {"g2.cap", last.substr(half.size())}}));
    files.insert(files.begin() + 3, "g.tar");
    files.insert(files.begin(), "-z");
    expect_one_jobs_choice(scratch, files, {}, "seed " + std::to_string(seed) + ", -z");
  }
}

}  // namespace
