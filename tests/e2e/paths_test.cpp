// Batch and check FILEs as Linux paths, through the built binary: a path is
// one file whatever it holds, named by its last part; -r walks folders in
// the byte order of their paths without following links or opening FIFOs,
// and without searching the reports of an earlier run; -o puts the reports
// into a folder of their own, the same tree below it; the error lines name
// the cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::results_header;
using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
namespace fs = std::filesystem;

const std::string& data_file = testing_support::batch_data_file;

// Messages with a hit on SMITH for each `true`.
std::string capture(const std::vector<bool>& hits) { return testing_support::batch_capture(hits); }

void make_folders(const Scratch& scratch, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) fs::create_directories(scratch.dir / folder);
}

// Every regular file below `folder` (links not followed), with its bytes.
std::map<std::string, std::string> files_below(const Scratch& scratch, const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(scratch.dir / folder)) {
    if (fs::is_regular_file(entry.symlink_status())) {
      files[fs::relative(entry.path(), scratch.dir).string()] = scratch.read(fs::relative(entry.path(), scratch.dir));
    }
  }
  return files;
}

// The results file of a capture searched as `message_file`: the header
// names it, the rest is what the plain run of the capture writes.
std::string results_of(const std::string& bytes, const std::string& message_file) {
  Scratch alone;
  alone.write("WORDSNIP.DAT", data_file);
  alone.write("x.cap", bytes);
  EXPECT_EQ(run_wordsnip(alone, {"--batch", "x.cap"}, "").exit_status, 0);
  return results_header(message_file) + alone.read("XSRT.CAP").substr(results_header("X.CAP").size());
}

// The run of a batch over a folder holding the FIFO `fifo`. The run must
// never open it: were it to, the open of its other end here succeeds and
// lets the run go on, and the test fails; it never waits on the run.
struct FifoRun {
  RunResult result;
  bool opened_fifo = false;
};

FifoRun run_beside_fifo(const Scratch& scratch, const std::vector<std::string>& args, const std::string& fifo) {
  FifoRun run;
  const pid_t pid = testing_support::start_wordsnip(scratch, args, "");
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    const int writer = ::open((scratch.dir / fifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {  // the run has it open for reading: let it see the end
      run.opened_fifo = true;
      ::close(writer);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.result.screen = scratch.read(".screen");
  run.result.errors = scratch.read(".errors");
  return run;
}

// A tree of captures with what a walk passes over: a file of no section, a
// name without an extension, a link to a folder that makes a loop, a link
// to a file outside and a FIFO.
void lay_out_tree(const Scratch& scratch) {
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"tree/a/b", "tree/c d", "out"});
  scratch.write("tree/top.cap", capture({true}));
  scratch.write("tree/a/b/one.cap", capture({true, false}));
  scratch.write("tree/a/two.txt", capture({false}));
  scratch.write("tree/c d/three.msg", capture({true, true}));
  scratch.write("tree/notes.doc", capture({true}));
  scratch.write("tree/README", capture({true}));
  scratch.write("outside.cap", capture({true}));
  fs::create_directory_symlink("..", scratch.dir / "tree/a/loop");
  fs::create_symlink("../outside.cap", scratch.dir / "tree/link.cap");
  ASSERT_EQ(::mkfifo((scratch.dir / "tree/fifo.cap").c_str(), 0600), 0);
}

// Runs as root the program moves to a user of its own, who must reach it.
bool others_can_run_the_binary() {
  if (::geteuid() != 0) return true;
  std::string at = testing_support::wordsnip_binary();
  for (; !at.empty() && at != "/"; at = at.substr(0, at.find_last_of('/'))) {
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

TEST(Paths, EachFileIsOnePathNamedByItsLastPart) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"old notes", "captures.d", "v1.2"});
  scratch.write("old notes/x.cap", capture({true}));
  scratch.write("captures.d/jan.cap", capture({false, true}));
  scratch.write("v1.2/bbs.2024.cap", capture({true, true}));
  scratch.write("bbs.cap", capture({true}));
  const RunResult run = run_wordsnip(
      scratch, {"--batch", "old notes/x.cap", "./captures.d/jan.cap", "v1.2/bbs.2024.cap", "bbs.cap extra"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.screen,
            "old notes/x.cap: 1 message, 1 with a hit, 1 name matched; wrote old notes/XSRT.CAP\n"
            "./captures.d/jan.cap: 2 messages, 1 with a hit, 1 name matched; wrote ./captures.d/JANSRT.CAP\n"
            "v1.2/bbs.2024.cap: 2 messages, 2 with a hit, 2 names matched; wrote v1.2/BBS.2SRT.CAP\n"
            "total: 4 files, 5 messages, 4 with a hit, 4 names matched; 1 failed\n");
  // A blank is part of the name, which then has no section.
  EXPECT_EQ(run.errors,
            "wordsnip: bbs.cap extra: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension CAP EXTRA)\n");
  EXPECT_FALSE(scratch.exists("BBSSRT.CAP"));
  EXPECT_EQ(scratch.read("old notes/XSRT.CAP"), results_of(capture({true}), "OLD NOTES/X.CAP"));
  EXPECT_EQ(scratch.read("captures.d/JANSRT.CAP"), results_of(capture({false, true}), "./CAPTURES.D/JAN.CAP"));
  EXPECT_EQ(scratch.read("v1.2/BBS.2SRT.CAP"), results_of(capture({true, true}), "V1.2/BBS.2024.CAP"));

  // The check reads the same paths.
  const RunResult check = run_wordsnip(scratch, {"--check", "--json", "old notes/x.cap", "v1.2/bbs.2024.cap"}, "");
  EXPECT_EQ(check.exit_status, 0) << check.errors;
  std::istringstream lines(check.screen);
  std::string line;
  std::vector<std::string> files;
  while (std::getline(lines, line)) files.push_back(nlohmann::json::parse(line)["file"]);
  EXPECT_EQ(files, (std::vector<std::string>{"old notes/x.cap", "v1.2/bbs.2024.cap"}));
}

TEST(Paths, RecursiveWalkIntoAnOutputFolderTwiceGivesTheSame) {
  Scratch scratch;
  lay_out_tree(scratch);
  const std::string summaries =
      "tree/a/b/one.cap: 2 messages, 1 with a hit, 1 name matched; wrote out/a/b/ONESRT.CAP\n"
      "tree/a/two.txt: 1 message, 0 with a hit, 0 names matched; wrote out/a/TWOSRT.TXT\n"
      "tree/c d/three.msg: 2 messages, 2 with a hit, 2 names matched; wrote out/c d/THREESRT.MSG\n"
      "tree/top.cap: 1 message, 1 with a hit, 1 name matched; wrote out/TOPSRT.CAP\n"
      "total: 4 files, 6 messages, 4 with a hit, 4 names matched\n";
  const FifoRun first = run_beside_fifo(scratch, {"--batch", "-r", "-o", "out", "tree"}, "tree/fifo.cap");
  EXPECT_FALSE(first.opened_fifo);
  EXPECT_EQ(first.result.exit_status, 0) << first.result.errors;
  EXPECT_EQ(first.result.errors, "");
  EXPECT_EQ(first.result.screen, summaries);
  const auto reports = files_below(scratch, "out");
  EXPECT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports.at("out/c d/THREESRT.MSG").substr(0, results_header("TREE/C D/THREE.MSG").size()),
            results_header("TREE/C D/THREE.MSG"));
  const auto tree = files_below(scratch, "tree");

  const FifoRun second = run_beside_fifo(scratch, {"--batch", "-r", "-o", "out", "tree"}, "tree/fifo.cap");
  EXPECT_FALSE(second.opened_fifo);
  EXPECT_EQ(second.result.screen, summaries);
  EXPECT_EQ(files_below(scratch, "out"), reports);
  EXPECT_EQ(files_below(scratch, "tree"), tree);
}

TEST(Paths, ReportsOfAnEarlierRunAreNotWalked) {
  // Beside the files, and in an output folder inside the tree walked.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"-o", "tree/reports"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    Scratch scratch;
    lay_out_tree(scratch);
    make_folders(scratch, {"tree/reports"});
    std::vector<std::string> args{"--batch", "-sl", "-r"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("tree");
    const FifoRun first = run_beside_fifo(scratch, args, "tree/fifo.cap");
    EXPECT_EQ(first.result.exit_status, 0) << first.result.errors;
    EXPECT_NE(first.result.screen.find("total: 4 files"), std::string::npos) << first.result.screen;
    const auto tree = files_below(scratch, "tree");
    const FifoRun second = run_beside_fifo(scratch, args, "tree/fifo.cap");
    EXPECT_FALSE(first.opened_fifo || second.opened_fifo);
    EXPECT_EQ(second.result.exit_status, 0) << second.result.errors;
    EXPECT_EQ(second.result.screen, first.result.screen);
    EXPECT_EQ(files_below(scratch, "tree"), tree);
  }
}

TEST(Paths, AWalkWithOutputFolderPassesOverTheReportsLeftInTheTree) {
  // An earlier run without -o left its reports beside the files; a run into
  // an output folder searches the captures alone, as over a fresh tree.
  Scratch fresh;
  lay_out_tree(fresh);
  const std::vector<std::string> into_out{"--batch", "-sl", "-r", "-o", "out", "tree"};
  const FifoRun want = run_beside_fifo(fresh, into_out, "tree/fifo.cap");
  ASSERT_EQ(want.result.exit_status, 0) << want.result.errors;
  Scratch scratch;
  lay_out_tree(scratch);
  ASSERT_EQ(run_beside_fifo(scratch, {"--batch", "-sl", "-r", "tree"}, "tree/fifo.cap").result.exit_status, 0);
  ASSERT_TRUE(scratch.exists("tree/a/b/ONELFT.CAP"));
  const FifoRun got = run_beside_fifo(scratch, into_out, "tree/fifo.cap");
  EXPECT_EQ(got.result.exit_status, 0) << got.result.errors;
  EXPECT_EQ(got.result.screen, want.result.screen);
  EXPECT_EQ(files_below(scratch, "out"), files_below(fresh, "out"));
}

TEST(Paths, AWalkAlwaysEndsWithItsTotalAndSaysWhatItPassedOver) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // below the scratch folder
    std::vector<std::string> args;
    int status;
    std::string screen;
    std::string errors;
  };
  const std::string gz = "\x1f\x8b not searched without -z";
  const std::string lf_data = [] {
    std::string lf = data_file;
    for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
    return lf;
  }();
  const std::string passed_over =
      "wordsnip: 1 file passed over: extension DOC has no section\n"
      "wordsnip: 2 files passed over: extension GZ has no section (-z reads compressed files)\n";
  const std::vector<Case> cases = {
      {"compressed files without -z",
       {{"tree/a/x.cap.gz", gz}, {"tree/y.cap.gz", gz}, {"tree/notes.doc", "x"}},
       {"--batch", "-r", "tree"},
       2,
       "total: 0 files, 0 messages, 0 with a hit, 0 names matched\n",
       passed_over},
      {"the check of the same",
       {{"tree/a/x.cap.gz", gz}, {"tree/y.cap.gz", gz}, {"tree/notes.doc", "x"}},
       {"--check", "-r", "tree"},
       2,
       "total: 0 files checked, 0 failed, 0 with warnings\n",
       passed_over},
      {"a data file of LF line ends without --lf",
       {{"WORDSNIP.DAT", lf_data}, {"tree/x.cap", capture({true})}},
       {"--batch", "-r", "tree"},
       2,
       "total: 0 files, 0 messages, 0 with a hit, 0 names matched\n",
       "wordsnip: 1 file passed over: extension CAP has no section (WORDSNIP.DAT has LF line ends and no CR: --lf "
       "reads them as lines)\n"},
      // Files searched beside them: only what has a hint is said.
      {"compressed files beside a capture",
       {{"tree/x.cap", capture({true})}, {"tree/y.cap.gz", gz}, {"tree/notes.doc", "x"}},
       {"--batch", "-r", "tree"},
       0,
       "tree/x.cap: 1 message, 1 with a hit, 1 name matched; wrote tree/XSRT.CAP\n"
       "total: 1 file, 1 message, 1 with a hit, 1 name matched\n",
       "wordsnip: 1 file passed over: extension GZ has no section (-z reads compressed files)\n"},
      {"a folder with no file",
       {},
       {"--batch", "-r", "tree"},
       1,
       "total: 0 files, 0 messages, 0 with a hit, 0 names matched\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    make_folders(scratch, {"tree/a"});
    for (const auto& [name, bytes] : c.files) scratch.write(name, bytes);
    const RunResult run = run_wordsnip(scratch, c.args, "");
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.screen, c.screen);
    EXPECT_EQ(run.errors, c.errors);
  }
  // JSON Lines tell every extension passed over, and the total counts them.
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"tree"});
  scratch.write("tree/y.cap.gz", gz);
  scratch.write("tree/notes.doc", "x");
  for (const char* mode : {"--batch", "--check"}) {
    SCOPED_TRACE(mode);
    const RunResult run = run_wordsnip(scratch, {mode, "--json", "-r", "tree"}, "");
    EXPECT_EQ(run.exit_status, 2);
    const std::vector<std::string> lines = testing_support::lines_of(run.screen);
    ASSERT_EQ(lines.size(), 3u) << run.screen;
    EXPECT_EQ(nlohmann::json::parse(lines[0]),
              nlohmann::json::parse(R"({"type":"passed_over","extension":"DOC","files":1,"hint":null})"));
    EXPECT_EQ(nlohmann::json::parse(lines[1]),
              nlohmann::json::parse(
                  R"({"type":"passed_over","extension":"GZ","files":1,"hint":"-z reads compressed files"})"));
    const nlohmann::json total = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(total["type"], "total");
    EXPECT_EQ(total["files"], 0);
    EXPECT_EQ(total["passed_over"], 2);
  }
}

TEST(Paths, CheckWalksAsTheBatchDoes) {
  Scratch scratch;
  lay_out_tree(scratch);
  // The reports of every kind that a batch left beside the files are no
  // captures of the check, which makes none.
  EXPECT_EQ(run_beside_fifo(scratch, {"--batch", "-sl", "-r", "tree"}, "tree/fifo.cap").result.exit_status, 0);
  ASSERT_TRUE(scratch.exists("tree/a/b/ONELFT.CAP"));
  const FifoRun run = run_beside_fifo(scratch, {"--check", "--json", "-r", "tree"}, "tree/fifo.cap");
  EXPECT_FALSE(run.opened_fifo);
  EXPECT_EQ(run.result.errors, "");
  std::istringstream lines(run.result.screen);
  std::string line;
  std::vector<std::string> files;
  nlohmann::json total;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object["type"] == "check") files.push_back(object["file"]);
    if (object["type"] == "total") total = object;
  }
  // The walk passed over notes.doc and README, and ends with its total.
  EXPECT_EQ(total, nlohmann::json::parse(R"({"type":"total","files":4,"failed":0,"warned":0,"passed_over":2})"));
  EXPECT_EQ(files, (std::vector<std::string>{"tree/a/b/one.cap", "tree/a/two.txt", "tree/c d/three.msg",
                                             "tree/top.cap"}));

  // A link to a folder named on the command line is followed.
  fs::create_directory_symlink("tree/a", scratch.dir / "linked");
  const RunResult linked = run_wordsnip(scratch, {"--batch", "-r", "linked"}, "");
  EXPECT_EQ(linked.exit_status, 0) << linked.errors;
  EXPECT_EQ(linked.screen,
            "linked/b/one.cap: 2 messages, 1 with a hit, 1 name matched; wrote linked/b/ONESRT.CAP\n"
            "linked/two.txt: 1 message, 0 with a hit, 0 names matched; wrote linked/TWOSRT.TXT\n"
            "total: 2 files, 3 messages, 1 with a hit, 1 name matched\n");
}

TEST(Paths, AFolderThatCannotBeReadIsAnErrorAndTheWalkGoesOn) {
  if (!others_can_run_the_binary()) GTEST_SKIP() << "the run moves to a user who cannot reach the binary";
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"tree/locked"});
  scratch.write("tree/locked/hidden.cap", capture({true}));
  scratch.write("tree/open.cap", capture({true}));
  fs::permissions(scratch.dir / "tree/locked", fs::perms::none);
  testing_support::RunOptions options;
  options.unprivileged = true;
  const RunResult run = run_wordsnip(scratch, {"--batch", "-r", "tree"}, "", options);
  fs::permissions(scratch.dir / "tree/locked", fs::perms::owner_all);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "wordsnip: tree/locked: Permission denied\n");
  EXPECT_EQ(run.screen,
            "tree/open.cap: 1 message, 1 with a hit, 1 name matched; wrote tree/OPENSRT.CAP\n"
            "total: 2 files, 1 message, 1 with a hit, 1 name matched; 1 failed\n");
}

TEST(Paths, ACaptureInAReadOnlyFolderIsSearchedIntoAnOutputFolder) {
  if (!others_can_run_the_binary()) GTEST_SKIP() << "the run moves to a user who cannot reach the binary";
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"ro", "out"});
  scratch.write("ro/bbs.cap", capture({true, false}));
  fs::permissions(scratch.dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  testing_support::RunOptions options;
  options.unprivileged = true;
  const RunResult beside = run_wordsnip(scratch, {"--batch", "ro/bbs.cap"}, "", options);
  EXPECT_EQ(beside.exit_status, 2);
  EXPECT_EQ(beside.errors, "wordsnip: ro/bbs.cap: Permission denied (creating ro/BBSSRT.CAP)\n");
  const RunResult into = run_wordsnip(scratch, {"--batch", "-o", "out", "ro/bbs.cap"}, "", options);
  fs::permissions(scratch.dir / "ro", fs::perms::owner_all);
  EXPECT_EQ(into.exit_status, 0) << into.errors;
  EXPECT_EQ(into.screen, "ro/bbs.cap: 2 messages, 1 with a hit, 1 name matched; wrote out/BBSSRT.CAP\n");
  EXPECT_EQ(scratch.read("out/BBSSRT.CAP"), results_of(capture({true, false}), "RO/BBS.CAP"));
}

TEST(Paths, AnOutputFolderThatCannotTakeReportsFailsOnceByItsCause) {
  if (!others_can_run_the_binary()) GTEST_SKIP() << "the run moves to a user who cannot reach the binary";
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"Ro", "tree"});
  scratch.write("a.cap", capture({true}));
  scratch.write("tree/b.cap", capture({true}));
  fs::permissions(scratch.dir / "Ro", fs::perms::owner_read | fs::perms::owner_exec);
  testing_support::RunOptions options;
  options.unprivileged = true;
  const RunResult run = run_wordsnip(scratch, {"--batch", "-r", "-o", "Ro", "a.cap", "tree"}, "", options);
  fs::permissions(scratch.dir / "Ro", fs::perms::owner_all);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.errors, "wordsnip: Ro: Permission denied (-o takes a folder that reports can be written in)\n");
}

TEST(Paths, TheMenuRunWritesIntoTheOutputFolder) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"out"});
  scratch.write("bbs.cap", capture({true, false}));
  const RunResult run = run_wordsnip(scratch, {"-o", "out", "bbs.cap"}, "\r");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_FALSE(scratch.exists("BBSSRT.CAP"));
  EXPECT_EQ(scratch.read("out/BBSSRT.CAP"), results_of(capture({true, false}), "BBS.CAP"));
}

TEST(Paths, ReportsThatWouldMeetInTheOutputFolderAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string errors;
    std::map<std::string, std::string> written;  // report file, below the scratch folder: the file it is of
  };
  const std::vector<Case> cases = {
      // Two folders' files whose names give one report name.
      {{"-o", "out", "a/capture1.txt", "b/capture2.txt"},
       "wordsnip: b/capture2.txt: report file out/CAPTUSRT.TXT would also be written for a/capture1.txt; not "
       "searched\n",
       {{"out/CAPTUSRT.TXT", "A/CAPTURE1.TXT"}}},
      // The same below a folder the run is still to make.
      {{"-r", "-o", "out", "tree"},
       "wordsnip: tree/sub/capture2.txt: report file out/sub/CAPTUSRT.TXT would also be written for "
       "tree/sub/capture1.txt; not searched\n",
       {{"out/sub/CAPTUSRT.TXT", "TREE/SUB/CAPTURE1.TXT"}}},
      // The files a run reads are never its reports.
      {{"-o", "conf", "-d", "conf/XSRT.CAP", "x.cap"},
       "wordsnip: x.cap: report file conf/XSRT.CAP would overwrite the data file conf/XSRT.CAP; not searched\n",
       {}},
      {{"-o", "out", "x.cap", "out/XSRT.CAP"},
       "wordsnip: out/XSRT.CAP: it is report file out/XSRT.CAP of x.cap in this batch; not searched\n",
       {{"out/XSRT.CAP", "X.CAP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    make_folders(scratch, {"a", "b", "out", "conf", "tree/sub"});
    scratch.write("conf/XSRT.CAP", data_file);
    for (const char* file : {"a/capture1.txt", "b/capture2.txt", "tree/sub/capture1.txt", "tree/sub/capture2.txt",
                             "x.cap", "out/XSRT.CAP"}) {
      scratch.write(file, capture({true}));
    }
    const auto before = files_below(scratch, "out");
    std::vector<std::string> args{"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(scratch, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(scratch.read("conf/XSRT.CAP"), data_file);
    for (const auto& [report, file] : c.written) {
      EXPECT_EQ(scratch.read(report).substr(0, results_header(file).size()), results_header(file)) << report;
    }
    if (c.written.empty()) {
      EXPECT_EQ(files_below(scratch, "out"), before);
    }
  }
}

TEST(Paths, ErrorLinesNameTheCause) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  make_folders(scratch, {"tree"});
  scratch.write("tree/x.cap", capture({true}));
  scratch.write("bbs.cap.gz", capture({true}));
  scratch.write("notes.doc", capture({true}));
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"--batch", "tree"}, "wordsnip: tree: Is a folder (-r searches it)\n"},
      {{"--check", "tree"}, "wordsnip: tree: Is a folder (-r searches it)\n"},
      {{"--batch", "bbs.cap.gz"},
       "wordsnip: bbs.cap.gz: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension GZ; -z reads compressed "
       "files)\n"},
      {{"--check", "notes.doc"}, "wordsnip: notes.doc: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension DOC)\n"},
      // With -z a file named .gz that is no compressed file keeps its name,
      // and the hint to give -z would mislead.
      {{"--batch", "-z", "bbs.cap.gz"},
       "wordsnip: bbs.cap.gz: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension GZ)\n"},
      {{"--check", "-z", "bbs.cap.gz"},
       "wordsnip: bbs.cap.gz: FILE NAME EXTENSION NOT FOUND IN WORDSNIP.DAT (extension GZ)\n"},
      {{"--batch", "Gone/x.cap"}, "wordsnip: Gone/x.cap: Path not found (opening Gone/x.cap)\n"},
      {{"--check", "tree/gone.cap"}, "wordsnip: tree/gone.cap: File not found (opening tree/gone.cap)\n"},
      {{"--batch", "-o", "nowhere", "tree/x.cap"}, "wordsnip: nowhere: File not found (-o takes a folder that exists)\n"},
      {{"--batch", "-o", "notes.doc", "tree/x.cap"},
       "wordsnip: notes.doc: Not a folder (-o takes a folder that exists)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult run = run_wordsnip(scratch, c.args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.errors);
  }
  // A folder with nothing to search gives an empty batch.
  make_folders(scratch, {"empty"});
  const RunResult empty = run_wordsnip(scratch, {"--batch", "--json", "-r", "empty"}, "");
  EXPECT_EQ(empty.exit_status, 1);
  EXPECT_EQ(nlohmann::json::parse(empty.screen)["files"], 0);
}

}  // namespace
