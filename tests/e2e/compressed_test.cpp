// Captures as users keep them, through the built binary: compressed each way,
// in archives, through standard input and through a FIFO, the reports are
// byte for byte those of the plain file; entry names never place a report
// outside the report folder; damaged input fails alone with libarchive's
// words; and a capture that decompresses to far more than memory holds is
// searched in flat memory. The archives are written here, by libarchive.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/archives.hpp"
#include "datafile/line_reader.hpp"
#include "input/capture.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;
namespace fs = std::filesystem;

using testing_support::example;
using testing_support::can_write;
using testing_support::Entry;
using testing_support::lines_of;
using testing_support::pack;

// The reports of `wordsnip --batch bbs.cap` over the example.
struct Plain {
  // Read from BBSSRT.CAP. Its text names the searched file as BBS.CAP, and tests whose capture has
  // another name or folder replace that in a copy before they compare.
  std::string results;
  // Read from MAILSRT.TXT, written by the same run for mail.txt.
  std::string mail_results;
};
// The reference run happens once per process, at the first call, and later calls share its
// strings. They are const, so a test that needs another file name in them must copy first.
const Plain& plain() {
  static const Plain reports = [] {
    Scratch s;
    s.write("WORDSNIP.DAT", example("WORDSNIP.DAT"));
    s.write("bbs.cap", example("bbs.cap"));
    s.write("mail.txt", example("mail.txt"));
    const RunResult run = run_wordsnip(s, {"--batch", "bbs.cap", "mail.txt"}, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    return Plain{s.read("BBSSRT.CAP"), s.read("MAILSRT.TXT")};
  }();
  return reports;
}

// A scratch folder with the example's data file.
struct WithDataFile : Scratch {
  // Runs without `-d` look for the data file under this name in the folder they run in.
  WithDataFile() { write("WORDSNIP.DAT", example("WORDSNIP.DAT")); }
};

// The "raw" format stores no entry name, so the report's name has to come from the file:
// bbs.cap.gz loses its suffix, giving bbs.cap and thus BBSSRT.CAP, the name in the plain report
// too.
TEST(Compressed, EachCompressionGivesThePlainReportsInEveryMode) {
  for (const char* filter : {"gzip", "bzip2", "xzip", "zstd", "lz4", "compress", "lzma"}) {
    SCOPED_TRACE(filter);
    // Which filters exist depends on how libarchive was built. A missing one is passed over with a
    // note, and the others are still tested.
    if (!can_write(filter)) {
      std::cout << "skipped " << filter << ": this libarchive cannot write it\n";
      continue;
    }
    const WithDataFile s;
    s.write("bbs.cap.x", pack("raw", filter, {{"data", example("bbs.cap")}}));
    fs::rename(s.dir / "bbs.cap.x", s.dir / "bbs.cap.gz");  // the suffix chooses nothing: the bytes do
    const RunResult batch = run_wordsnip(s, {"--batch", "-z", "bbs.cap.gz"}, "");
    EXPECT_EQ(batch.exit_status, 0) << batch.errors;
    // Compared inside EXPECT_TRUE so that a mismatch prints the short name and not two whole
    // reports.
    EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
    const RunResult check = run_wordsnip(s, {"--check", "-z", "bbs.cap.gz"}, "");
    EXPECT_NE(check.screen.find("bbs.cap.gz"), std::string::npos) << check.screen;
    EXPECT_NE(check.screen.find("section: line 1"), std::string::npos) << check.screen;
  }
}

TEST(Compressed, TheRunAtTheConsoleSearchesACompressedFileUnderItsNameWithoutTheSuffix) {
  const WithDataFile s;
  s.write("bbs.cap.gz", pack("raw", "gzip", {{"data", example("bbs.cap")}}));
  // The "\r" is Enter at the menu, which starts the search; without a key the console run would
  // not get that far.
  const RunResult run = run_wordsnip(s, {"-z", "bbs.cap.gz"}, "\r");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("SEARCH COMPLETED"), std::string::npos) << run.screen;
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
}

TEST(Compressed, TheShareReadOfACompressedFileIsThatOfItsCompressedBytesTaken) {
  // Text that compresses little, so that the share of the compressed bytes
  // goes with the lines read, give or take what the decompressor reads ahead.
  std::string capture;
  std::uint32_t seed = 12345;
  while (capture.size() < (std::size_t{8} << 20)) {
    capture += "Text: ";
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1103515245u + 12345u;
      capture += static_cast<char>(i % 8 == 7 ? ' ' : 'a' + (seed >> 16) % 26);
    }
    capture += "\r\n";
  }
  const std::size_t lines = capture.size() / 72;
  const Scratch s;
  s.write("big.cap.gz", pack("raw", "gzip", {{"data", capture}}));
  input::Capture opened = input::open_capture("big.cap.gz", (s.dir / "big.cap.gz").string(), true);
  ASSERT_EQ(opened.kind, input::CaptureKind::compressed);
  datafile::LineReader reader;
  reader.open_source(std::move(opened.bytes), "BIG.CAP");
  std::string line;
  int last = 0;
  for (std::size_t n = 1; n <= lines; ++n) {
    ASSERT_TRUE(reader.read_line(line));
    const int percent = reader.percent_read();
    ASSERT_GE(percent, last) << "line " << n;
    last = percent;
    if (n == 1) {
      EXPECT_LT(percent, 20);
    }
    if (n == lines / 2) {
      EXPECT_GE(percent, 45);
      EXPECT_LE(percent, 70);
    }
  }
  EXPECT_FALSE(reader.read_line(line));
  EXPECT_EQ(reader.percent_read(), 100);
}

TEST(Compressed, APlainFileWithDecompressIsReadAsItStands) {
  const WithDataFile s;
  s.write("bbs.cap", example("bbs.cap"));
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "bbs.cap"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
}

TEST(Compressed, AWalkWithDecompressTakesTheFilesCompressedWhoseNameWithoutTheSuffixHasASection) {
  const WithDataFile s;
  fs::create_directories(s.dir / "tree" / "a");
  s.write("tree/a/jan.cap.gz", pack("raw", "gzip", {{"data", example("bbs.cap")}}));
  s.write("tree/a/old.zip", pack("zip", "none", {{"bbs.cap", example("bbs.cap")}}));
  for (int pass = 0; pass < 2; ++pass) {
    const RunResult run = run_wordsnip(s, {"--batch", "-z", "-r", "tree"}, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen.find("tree/a/jan.cap.gz: 32 messages"), 0u) << run.screen;
    EXPECT_EQ(run.screen.find("old.zip"), std::string::npos) << run.screen;
  }
  std::string results = plain().results;
  EXPECT_TRUE(s.read("tree/a/JANSRT.CAP") == results.replace(results.find("BBS.CAP"), 7, "TREE/A/JAN.CAP"));
  // The reports that -z left are no captures of a walk without it, into
  // the tree or into an output folder.
  fs::create_directories(s.dir / "out");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--batch", "-r", "tree"},
                                               std::vector<std::string>{"--batch", "-r", "-o", "out", "tree"}}) {
    const RunResult run = run_wordsnip(s, args, "");
    EXPECT_EQ(run.exit_status, 2) << run.screen;
    EXPECT_EQ(run.screen, "total: 0 files, 0 messages, 0 with a hit, 0 names matched\n");
  }
  EXPECT_EQ(fs::directory_iterator(s.dir / "out"), fs::directory_iterator());
}

TEST(Archives, EveryEntryIsACaptureOfItsOwnInTheArchivesOrder) {
  struct Case {
    const char* format;
    const char* filter;
  };
  // A 7z archive is read by seeking to its index at the end.
  for (const Case c : {Case{"zip", "none"}, Case{"pax", "gzip"}, Case{"7zip", "none"}, Case{"newc", "none"},
                       Case{"odc", "none"}}) {
    SCOPED_TRACE(std::string(c.format) + "+" + c.filter);
    const WithDataFile s;
    fs::create_directory(s.dir / "in");
    // The same name old.ar serves all five formats, so the name cannot tell the program which one
    // it has. The two entries without a section are mixed in between and after the captures, to
    // show that skipping one does not end the reading.
    s.write("in/old.ar", pack(c.format, c.filter,
                              {{"caps/bbs.cap", example("bbs.cap")},
                               {"notes.xyz", "no section for this"},
                               {"mail.txt", example("mail.txt")},
                               {"readme.doc", "nor this"}}));
    const RunResult run = run_wordsnip(s, {"--batch", "-z", "in/old.ar"}, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.screen.find("in/old.ar:caps/bbs.cap: 32 messages"), std::string::npos) << run.screen;
    EXPECT_LT(run.screen.find("in/old.ar:caps/bbs.cap"), run.screen.find("in/old.ar:mail.txt")) << run.screen;
    // The two are notes.xyz and readme.doc. Skipping them is told on standard error but leaves the
    // exit status at 0.
    EXPECT_NE(run.errors.find("in/old.ar: 2 entries skipped (no section for their extension)"), std::string::npos)
        << run.errors;
    // The reports of in/bbs.cap and in/mail.txt, which name the file so.
    std::string results = plain().results;
    std::string mail = plain().mail_results;
    results.replace(results.find("BBS.CAP"), 7, "IN/BBS.CAP");
    mail.replace(mail.find("MAIL.TXT"), 8, "IN/MAIL.TXT");
    // Reports go beside the archive and the entry's own folders are dropped: caps/bbs.cap in
    // in/old.ar writes in/BBSSRT.CAP, not in/caps/BBSSRT.CAP.
    EXPECT_TRUE(s.read("in/BBSSRT.CAP") == results);
    EXPECT_TRUE(s.read("in/MAILSRT.TXT") == mail);
  }
}

TEST(Archives, EntryNamesNeverPlaceAReportOutsideTheArchivesFolder) {
  const WithDataFile s;
  fs::create_directories(s.dir / "a" / "b");
  s.write("a/b/evil.zip", pack("pax", "none",  // a tar, whatever its name says
                               {{"../../up.cap", example("bbs.cap")},
                                {"/tmp/abs.cap", example("bbs.cap")},
                                {"link.cap", "", "/etc/passwd"},
                                {"dir/..", example("bbs.cap")},
                                {"x/up.cap", example("bbs.cap")}}));
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "a/b/evil.zip"}, "");
  EXPECT_EQ(run.exit_status, 2) << run.errors;
  EXPECT_TRUE(s.read("a/b/UPSRT.CAP") == [] {
    std::string r = plain().results;
    return r.replace(r.find("BBS.CAP"), 7, "A/B/UP.CAP");
  }());
  EXPECT_TRUE(s.exists("a/b/ABSSRT.CAP"));
  EXPECT_FALSE(fs::exists("/tmp/ABSSRT.CAP") && fs::last_write_time("/tmp/ABSSRT.CAP") > fs::last_write_time(s.dir / "a/b/evil.zip"));
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "a"}));
  EXPECT_FALSE(s.exists("a/b/LINKSRT.CAP"));
  EXPECT_NE(run.errors.find("evil.zip:dir/..: the entry's name is no file name"), std::string::npos) << run.errors;
  // Two entries that write the same report: the later one is refused.
  EXPECT_NE(run.errors.find("evil.zip:x/up.cap: report file a/b/UPSRT.CAP would also be written"), std::string::npos)
      << run.errors;
}

TEST(Archives, EntriesAndLabelsWithBlanksAreNamedByThePathRuleIntoTheReportFolder) {
  const WithDataFile s;
  fs::create_directories(s.dir / "in");
  fs::create_directories(s.dir / "out");
  s.write("in/old.zip", pack("zip", "none", {{"caps/old notes.cap", example("bbs.cap")}, {"../../up.txt", example("mail.txt")}}));
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "-o", "out", "in/old.zip"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("in/old.zip:caps/old notes.cap: 32 messages"), std::string::npos) << run.screen;
  // Into DIR under the last component, nothing beside the archive or above.
  EXPECT_TRUE(s.exists("out/OLD NSRT.CAP"));
  EXPECT_TRUE(s.exists("out/UPSRT.TXT"));
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "in", "out"}));
  EXPECT_EQ(fs::directory_iterator(s.dir / "in")->path().filename(), "old.zip");

  // Standard input under a label with blanks and folders, into DIR.
  const RunResult label =
      run_wordsnip(s, {"--batch", "-o", "out", "--label", "../some where/my capture.cap", "-"}, example("bbs.cap"));
  EXPECT_EQ(label.exit_status, 0) << label.errors;
  EXPECT_NE(label.screen.find("../some where/my capture.cap: 32 messages"), std::string::npos) << label.screen;
  std::string results = plain().results;
  // Under `-o` the report names just the last component of the label, in capitals and with its
  // blank, while the line on the screen shows the label as it was given.
  results.replace(results.find("BBS.CAP"), 7, "MY CAPTURE.CAP");
  EXPECT_TRUE(s.read("out/MY CASRT.CAP") == results);
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "in", "out"}));
}

TEST(Archives, AnEntryWhoseReportAnotherFileWritesIsRefusedAsTwoFilesAre) {
  const WithDataFile s;
  s.write("one.zip", pack("zip", "none", {{"a.cap", example("bbs.cap")}}));
  s.write("two.tar", pack("pax", "none", {{"x/a.cap", example("bbs.cap")}, {"mail.txt", example("mail.txt")}}));
  s.write("mail.txt", example("mail.txt"));
  // The operand mail.txt is accepted before any entry comes; between the
  // archives, the entry met first keeps its reports.
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "-j", "1", "one.zip", "two.tar", "mail.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.errors.find("wordsnip: two.tar:x/a.cap: report file ASRT.CAP would also be written for one.zip:a.cap; "
                            "not searched"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("wordsnip: two.tar:mail.txt: report file MAILSRT.TXT would also be written for mail.txt; "
                            "not searched"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(s.read("MAILSRT.TXT") == plain().mail_results);
  std::string results = plain().results;
  EXPECT_TRUE(s.read("ASRT.CAP") == results.replace(results.find("BBS.CAP"), 7, "A.CAP"));
}

TEST(Archives, AReportNeverLeadsToAFileTheBatchReads) {
  // An entry's report, or a plain capture's, that is a symbolic or a hard
  // link to the archive, to another file of the batch or to the data file:
  // refused, the file it leads to left whole, the rest searched.
  struct Case {
    const char* what;
    std::string report;  // the link
    std::string target;  // what it leads to
    bool hard;
    std::vector<std::string> args;
    std::string error;
  };
  const std::string over_zip = "wordsnip: t.zip:a.cap: report file ASRT.CAP would overwrite t.zip, searched in this batch; "
                               "not searched\n";
  const std::string over_mail =
      "wordsnip: t.zip:a.cap: report file ASRT.CAP would overwrite mail.txt, searched in this batch; not searched\n";
  const std::string over_data = "wordsnip: t.zip:a.cap: report file ASRT.CAP would overwrite the data file WORDSNIP.DAT; "
                                "not searched\n";
  const std::vector<Case> cases = {
      {"a symbolic link to the archive", "ASRT.CAP", "t.zip", false, {"t.zip"}, over_zip},
      {"a hard link to the archive", "ASRT.CAP", "t.zip", true, {"t.zip"}, over_zip},
      {"a symbolic link to a file searched after", "ASRT.CAP", "mail.txt", false, {"t.zip", "mail.txt"}, over_mail},
      {"a hard link to a file searched before", "ASRT.CAP", "mail.txt", true, {"mail.txt", "t.zip"}, over_mail},
      {"a symbolic link to the data file", "ASRT.CAP", "WORDSNIP.DAT", false, {"t.zip"}, over_data},
      {"a hard link to the data file", "ASRT.CAP", "WORDSNIP.DAT", true, {"t.zip"}, over_data},
      // A plain capture named .gz is searched under its own name: reports
      // that the check before the batch did not see.
      {"a plain capture's report, a symbolic link", "X.CAPSRT.GZ", "mail.txt", false, {"x.cap.gz", "mail.txt"},
       "wordsnip: x.cap.gz: report file X.CAPSRT.GZ would overwrite mail.txt, searched in this batch; not "
       "searched\n"},
      {"a plain capture's report, a hard link", "X.CAPSRT.GZ", "WORDSNIP.DAT", true, {"x.cap.gz", "mail.txt"},
       "wordsnip: x.cap.gz: report file X.CAPSRT.GZ would overwrite the data file WORDSNIP.DAT; not searched\n"},
  };
  // The example's data file with a section for GZ as well.
  std::string data = example("WORDSNIP.DAT");
  data.insert(data.find_first_of("\r\n"), " GZ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    s.write("WORDSNIP.DAT", data);
    const std::string archive = pack("zip", "none", {{"a.cap", example("bbs.cap")}});
    s.write("t.zip", archive);
    s.write("mail.txt", example("mail.txt"));
    s.write("x.cap.gz", example("bbs.cap"));
    if (c.hard) {
      fs::create_hard_link(s.dir / c.target, s.dir / c.report);
    } else {
      fs::create_symlink(c.target, s.dir / c.report);
    }
    std::vector<std::string> args{"--batch", "-z", "-j", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_wordsnip(s, args, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, c.error);
    EXPECT_TRUE(s.read("t.zip") == archive);
    EXPECT_TRUE(s.read("mail.txt") == example("mail.txt"));
    EXPECT_TRUE(s.read("WORDSNIP.DAT") == data);
    EXPECT_TRUE(s.read("x.cap.gz") == example("bbs.cap"));
    if (std::find(c.args.begin(), c.args.end(), "mail.txt") != c.args.end()) {
      EXPECT_TRUE(s.read("MAILSRT.TXT") == plain().mail_results);
    }
  }
}

TEST(Archives, NamesWithControlBytesAreQuotedInEveryTextLine) {
  const WithDataFile s;
  s.write("t.zip", pack("zip", "none",
                        {{"a\nb.cap", example("bbs.cap")}, {"it's\x01.cap", "x"}, {"ok.cap", example("mail.txt")}}));
  fs::create_directories(s.dir / "tree");
  s.write("tree/l\nf.cap", example("bbs.cap"));
  const std::string entries =
      "wordsnip: 't.zip:a'$'\\n''b.cap': the entry's name is no file name; not searched\n"
      "wordsnip: 't.zip:it'\\''s'$'\\001''.cap': the entry's name is no file name; not searched\n";
  const std::string walked = "wordsnip: 'tree/l'$'\\n''f.cap': Bad file name (opening tree/l\\nf.cap)\n";
  for (const char* mode : {"--batch", "--check"}) {
    SCOPED_TRACE(mode);
    const RunResult archive = run_wordsnip(s, {mode, "-z", "t.zip"}, "");
    EXPECT_EQ(archive.exit_status, 2);
    EXPECT_EQ(archive.errors, entries);
    const RunResult walk = run_wordsnip(s, {mode, "-r", "tree"}, "");
    EXPECT_EQ(walk.exit_status, 2);
    EXPECT_EQ(walk.errors, walked);
  }
  // JSON escapes them as JSON does.
  const RunResult json = run_wordsnip(s, {"--batch", "--json", "-z", "t.zip"}, "");
  EXPECT_EQ(nlohmann::json::parse(lines_of(json.screen).at(0))["file"], "t.zip:a\nb.cap");
}

TEST(Archives, TheCheckChecksEachEntryAndJsonCountsTheSkipped) {
  const WithDataFile s;
  s.write("old.tgz", pack("pax", "gzip", {{"caps/bbs.cap", example("bbs.cap")}, {"notes.xyz", "no section"},
                                          {"mail.txt", example("mail.txt")}}));
  const RunResult check = run_wordsnip(s, {"--check", "-z", "old.tgz"}, "");
  // Either 0 or 1 will do here, as what the check finds in the example is not the point; 2 would
  // mean that something failed.
  EXPECT_LT(check.exit_status, 2) << check.errors;
  // The 21 characters are "old.tgz" (7), the colon, "caps/bbs.cap" (12) and the line end, so the
  // first entry's heading must open the output with nothing before it.
  EXPECT_EQ(check.screen.substr(0, 21), "old.tgz:caps/bbs.cap\n") << check.screen;
  EXPECT_NE(check.screen.find("\nold.tgz:mail.txt\n"), std::string::npos) << check.screen;
  EXPECT_NE(check.errors.find("old.tgz: 1 entry skipped (no section for their extension)"), std::string::npos)
      << check.errors;
  // A check leaves no reports behind, even for the entries that it reads.
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "old.tgz"}));

  const RunResult json = run_wordsnip(s, {"--batch", "-z", "--json", "old.tgz"}, "");
  EXPECT_EQ(json.exit_status, 0) << json.errors;
  // With `--json` the skipped entries are also a record on standard output, so a script need not
  // read the message on standard error.
  EXPECT_NE(json.screen.find(R"({"type":"skipped","file":"old.tgz","entries":1})"), std::string::npos) << json.screen;
}

TEST(Archives, TheRunAtTheConsoleAnswersAnArchiveWithAnError) {
  const WithDataFile s;
  s.write("old.zip", pack("zip", "none", {{"bbs.cap", example("bbs.cap")}}));
  // Escape is the sole key sent, so the error has to appear without a search being started.
  const RunResult run = run_wordsnip(s, {"-z", "old.zip"}, "\x1b");
  EXPECT_NE(run.screen.find("ARCHIVE FILE...search its members with --batch"), std::string::npos) << run.screen;
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"WORDSNIP.DAT", "old.zip"}));
}

// A capture of `messages` messages, each with a hit.
std::string long_capture(int messages) {
  std::string text;
  for (int i = 0; i < messages; ++i) {
    // A message takes 259 bytes plus the digits of its number, so 20000 of them come to about 5.3
    // MB. It ends in the marker line that the tests look for to tell a whole message from a cut
    // one.
    text += "Msg #" + std::to_string(i) + "\r\nSubj: hello\r\nSmith wrote this " + std::string(200, 'x') +
            "\r\n--- End of message\r\n";
  }
  return text;
}

// A data file for TXT files whose list is Smith and `extra` made-up names,
// and an archive of `count` TXT entries, `prefix`0.txt on, that each name
// Smith.
std::string long_list(int extra) {
  std::vector<std::string> lines{"TXT", "Msg", "Subj:", "---", "~~", "Smith"};
  for (int i = 0; i < extra; ++i) lines.push_back("Zq" + std::to_string(i) + "x");
  return testing_support::crlf(lines);
}
std::string many_entries(int count, const std::string& prefix = "e") {
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    entries.push_back({prefix + std::to_string(i) + ".txt",
                       testing_support::crlf({"Msg 1", "Subj: x", "Smith and Zq7x", "---", "Msg 2", "Subj: y", "no one", "---"})});
  }
  return pack("pax", "none", entries);
}

TEST(Archives, ManyEntriesOfALongListTakeTheMemoryOfAFew) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
  // An entry that kept its counts until the archive ended would keep 8
  // bytes a name: 4,000 entries over a list of 4,000 names, 128 MB. The
  // archive's entries are told as they end, and keep nothing once told.
  Scratch s;
  s.write("WORDSNIP.DAT", long_list(4000));
  s.write("few.tar", many_entries(40));
  s.write("many.tar", many_entries(4000));
  for (const char* form : {"-q", "--tally=found"}) {
    SCOPED_TRACE(form);
    const RunResult few = run_wordsnip(s, {"--batch", "-z", form, "few.tar"}, "");
    const RunResult many = run_wordsnip(s, {"--batch", "-z", form, "many.tar"}, "");
    EXPECT_EQ(few.exit_status, 0) << few.errors;
    EXPECT_EQ(many.exit_status, 0) << many.errors;
    EXPECT_LT(many.peak_memory_kb, few.peak_memory_kb * 3 / 2) << few.peak_memory_kb << " KiB for 40 entries";
  }
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "--tally=found", "many.tar"}, "");
  const std::vector<std::string> lines = testing_support::lines_of(run.screen);
  ASSERT_EQ(lines.size(), 4000u * 3 + 3) << run.screen.substr(0, 400);
  EXPECT_EQ(lines[0], "many.tar:e0.txt: 2 messages, 1 with a hit, 1 name matched; wrote E0SRT.TXT");
  EXPECT_EQ(lines[1], "  SMITH: 1");
  EXPECT_EQ(lines[2], "  ZQ7X: 1");
  EXPECT_EQ(lines[lines.size() - 3], "total: 4000 files, 8000 messages, 4000 with a hit, 4000 names matched");
  EXPECT_EQ(lines[lines.size() - 2], "  SMITH: 4000");
  EXPECT_EQ(lines[lines.size() - 1], "  ZQ7X: 4000");
}

TEST(Archives, EntriesAreToldInTheOrderOfTheArgumentsWhateverTheJobs) {
  // With a long list each entry's tally weighs much, so that an archive
  // behind a file still searched holds few of its entries ended and waits
  // for its turn; whatever the jobs, the summaries come in one order.
  Scratch s;
  s.write("WORDSNIP.DAT", long_list(30000));
  std::vector<std::string> first;
  for (int m = 0; m < 3000; ++m) {
    for (const std::string& line : {std::string("Msg ") + std::to_string(m), std::string("Subj: x"),
                                    std::string(m % 7 == 0 ? "Smith" : "Zq12x and others"), std::string("---")}) {
      first.push_back(line);
    }
  }
  s.write("first.txt", testing_support::crlf(first));
  s.write("a.tar", many_entries(80, "a"));
  s.write("b.txt", testing_support::crlf({"Msg 1", "Subj: x", "Zq3x", "---"}));
  s.write("c.tar", many_entries(80, "c"));
  const std::vector<std::string> files{"first.txt", "a.tar", "b.txt", "c.tar", "gone.txt"};
  const auto run_with = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args{"--batch", "-z", "--tally=found"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), files.begin(), files.end());
    return run_wordsnip(s, args, "");
  };
  const RunResult one = run_with({"-j", "1"});
  EXPECT_EQ(one.exit_status, 2) << one.errors;
  EXPECT_EQ(one.errors, "wordsnip: gone.txt: File not found (opening gone.txt)\n");
  // The batch's tally: the names found, the messages of all files summed.
  const std::vector<std::string> lines = testing_support::lines_of(one.screen);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"total: 163 files, 3321 messages, 3161 with a hit, 3161 names matched; 1 failed",
                                      "  SMITH: 589", "  ZQ3X: 1", "  ZQ7X: 160", "  ZQ12X: 2571"}));
  EXPECT_NE(one.screen.find("\na.tar:a79.txt: 2 messages"), std::string::npos);
  EXPECT_LT(one.screen.find("\na.tar:a79.txt: "), one.screen.find("\nb.txt: "));
  EXPECT_LT(one.screen.find("\nb.txt: "), one.screen.find("\nc.tar:c0.txt: "));
  for (const char* jobs : {"4", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const RunResult run = run_with({"-j", jobs});
    EXPECT_EQ(run.exit_status, 2) << run.errors;
    EXPECT_EQ(run.errors, one.errors);
    EXPECT_TRUE(run.screen == one.screen) << run.screen.substr(0, 400);
  }
}

TEST(Damaged, ATruncatedStreamOrACorruptArchiveFailsAloneKeepingTheWholeMessages) {
  const std::string capture = long_capture(20000);
  const std::string gz = pack("raw", "gzip", {{"data", capture}});
  const std::string zip = pack("zip", "none", {{"bbs.cap", capture}});
  const WithDataFile s;
  s.write("cut.cap.gz", gz.substr(0, gz.size() / 2));
  std::string broken = zip;
  // Exclusive or with a nonzero value changes every byte it touches, so the 64 bytes are surely
  // damaged while the length stays the same. The middle lies in the entry's compressed data, away
  // from the header at the start and the directory at the end.
  for (std::size_t i = zip.size() / 2; i < zip.size() / 2 + 64; ++i) broken[i] = static_cast<char>(broken[i] ^ 0x5a);
  s.write("broken.zip", broken);
  s.write("mail.txt", example("mail.txt"));
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "-j", "1", "cut.cap.gz", "broken.zip", "mail.txt"}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.errors.find("wordsnip: cut.cap.gz: "), std::string::npos) << run.errors;
  // No colon is asked for after the name, unlike for cut.cap.gz, as the error may be told of the
  // archive or of the entry in it, as broken.zip:bbs.cap.
  EXPECT_NE(run.errors.find("wordsnip: broken.zip"), std::string::npos) << run.errors;
  EXPECT_TRUE(s.read("MAILSRT.TXT") == plain().mail_results) << "MAILSRT.TXT";
  // The truncated stream's report holds some messages, each of them whole;
  // the broken archive's, when it got so far, too.
  const std::string cut = s.read("CUTSRT.CAP");
  EXPECT_GT(cut.size(), 1000u);
  // The stream was cut at an arbitrary byte, so it most likely stops inside a message. The report
  // must end with the last complete one and hold nothing of the rest.
  EXPECT_TRUE(cut.ends_with("--- End of message\r\n"));
  if (s.exists("BBSSRT.CAP")) {
    EXPECT_TRUE(s.read("BBSSRT.CAP").ends_with("--- End of message\r\n"));
  }
}

// The example with `inserted` put in before its second message.
std::string example_with(const std::string& inserted) {
  std::string capture = example("bbs.cap");
  capture.insert(capture.find("Msg #", 1), inserted);
  return capture;
}

// Every report file of the folder, by name.
std::map<std::string, std::string> reports_in(const Scratch& s) {
  std::map<std::string, std::string> reports;
  for (const std::string& name : s.entries()) {
    if (name.find("SRT.") != std::string::npos) reports[name] = s.read(name);
  }
  return reports;
}

TEST(Compressed, BytesThatOnlyLookLikeAnArchiveOrAnEncodingAreReadAsThePlainFile) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string uu = "begin 644 photo.gif\r\nM1TE&.#EA`0`!`(```/___P```\"'Y!`$`````+``````!``$```(\"1`$`.P``\r\n`\r\nend\r\n";
  const std::string base64 = "begin-base64 644 photo.gif\r\nR0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==\r\n====\r\n";
  const Case cases[] = {
      {"a tar's end block", std::string(512, '\0') + example("bbs.cap")},
      {"a uuencoded attachment", example_with(uu)},
      {"a base64 attachment", example_with(base64)},
      {"a cpio header's digits", "070701 notes of the week\r\n" + example("bbs.cap")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WithDataFile s;
    s.write("bbs.cap", c.bytes);
    const RunResult plain_run = run_wordsnip(s, {"--batch", "bbs.cap"}, "");
    ASSERT_EQ(plain_run.exit_status, 0) << plain_run.errors;
    const std::map<std::string, std::string> want = reports_in(s);
    const RunResult check = run_wordsnip(s, {"--check", "bbs.cap"}, "");
    // With -z the same reports, written over those of the run before.
    const RunResult run = run_wordsnip(s, {"--batch", "-z", "bbs.cap"}, "");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.screen, plain_run.screen);
    EXPECT_TRUE(reports_in(s) == want);
    const RunResult check_z = run_wordsnip(s, {"--check", "-z", "bbs.cap"}, "");
    EXPECT_EQ(check_z.exit_status, check.exit_status);
    EXPECT_EQ(check_z.screen, check.screen);
    EXPECT_NE(check_z.screen.find("section: line 1"), std::string::npos) << check_z.screen;
  }
  // Compressed, a tar's end block at the start is the capture's too.
  const WithDataFile s;
  s.write("bbs.cap.gz", pack("raw", "gzip", {{"data", std::string(512, '\0') + example("bbs.cap")}}));
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "bbs.cap.gz"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << run.screen;
  const RunResult piped = run_wordsnip(s, {"--batch", "-z", "--label", "bbs.cap", "-"}, s.read("bbs.cap.gz"));
  EXPECT_EQ(piped.exit_status, 0) << piped.errors;
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << piped.screen;
}

TEST(Compressed, ACompressionWithNoDecoderHereIsAnErrorNamingItAndNoProgramRuns) {
  const WithDataFile s;
  // Programs of those names on PATH, each leaving a mark when it runs.
  fs::create_directory(s.dir / "bin");
  for (const char* program : {"lzop", "lrzip", "grzip"}) {
    s.write(std::string("bin/") + program,
            "#!/bin/sh\ntouch \"" + (s.dir / "ran-").string() + program + "\"\ncat >/dev/null\n");
    fs::permissions(s.dir / "bin" / program, fs::perms::owner_all);
  }
  testing_support::RunOptions options;
  options.env["PATH"] = (s.dir / "bin").string() + ":" + std::getenv("PATH");
  struct Case {
    const char* file;
    std::string start;
    const char* compression;
  };
  const Case cases[] = {
      {"a.cap", std::string("\x89LZO\0\r\n\x1a\n\x10\x30\x20\x80\x09\x40\x01\x05\x03\0\0\x01\0\0\0\0", 25), "lzop"},
      {"b.cap", std::string("LRZI\0\x06", 6) + std::string(40, '\0'), "lrzip"},
      {"c.cap", std::string("GRZipII\0\x02\x04:)", 12), "grzip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression);
    s.write(c.file, c.start + std::string(200, 'x'));
    for (const char* mode : {"--batch", "--check"}) {
      const RunResult run = run_wordsnip(s, {mode, "-z", c.file}, "", options);
      EXPECT_EQ(run.exit_status, 2) << run.errors;
      EXPECT_NE(run.errors.find("wordsnip: " + std::string(c.file) + ": " + c.compression +
                                " compression is not supported (opening " + c.file + ")"),
                std::string::npos)
          << run.errors;
    }
  }
  for (const std::string& entry : s.entries()) EXPECT_FALSE(entry.starts_with("ran-")) << entry;
}

TEST(Damaged, AGzipStreamWhoseCheckOrLengthFailsIsAnErrorKeepingTheWholeMessages) {
  const std::string capture = long_capture(20000);
  const std::string gz = pack("raw", "gzip", {{"data", capture}});
  const std::string tgz = pack("pax", "gzip", {{"bbs.cap", capture}});
  // A member ends in the CRC and the length of its bytes, 4 bytes each.
  const auto flipped = [](std::string bytes, std::size_t from_end) {
    bytes[bytes.size() - from_end] = static_cast<char>(bytes[bytes.size() - from_end] ^ 0x20);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* words;
  };
  const Case cases[] = {
      {"CRC", flipped(gz, 8), "damaged gzip input (incorrect data check)"},
      {"length", flipped(gz, 2), "damaged gzip input (incorrect length check)"},
      {"bytes after the end", gz + "trailing junk", "damaged gzip input (bytes after its end)"},
      {"cut in the trailer", gz.substr(0, gz.size() - 3), "truncated gzip input"},
      {"tar, CRC", flipped(tgz, 8), "damaged gzip input (incorrect data check)"},
      {"tar, length", flipped(tgz, 2), "damaged gzip input (incorrect length check)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WithDataFile s;
    s.write("cut.cap.gz", c.bytes);
    const RunResult run = run_wordsnip(s, {"--batch", "-z", "cut.cap.gz"}, "");
    EXPECT_EQ(run.exit_status, 2) << run.screen << run.errors;
    EXPECT_NE(run.errors.find(c.words), std::string::npos) << run.errors;
    const std::string report = s.exists("CUTSRT.CAP") ? s.read("CUTSRT.CAP") : s.read("BBSSRT.CAP");
    EXPECT_GT(report.size(), 1000u);
    EXPECT_TRUE(report.ends_with("--- End of message\r\n"));
  }
  // Members one after another are one stream, NUL bytes after the last
  // pad it.
  const std::string bbs = example("bbs.cap");
  const std::size_t half = bbs.find("Msg #", bbs.size() / 2);
  const std::string joined = pack("raw", "gzip", {{"data", bbs.substr(0, half)}}) +
                             pack("raw", "gzip", {{"data", bbs.substr(half)}}) + std::string(600, '\0');
  const WithDataFile s;
  s.write("bbs.cap.gz", joined);
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "bbs.cap.gz"}, "");
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results);
}

TEST(Damaged, FilesThatFailAtOpeningFailEachAloneAndHoldNothing) {
  // Under LeakSanitizer the run would end in its report, not in 2.
  const WithDataFile s;
  std::vector<std::string> args{"--batch", "-z", "-j", "1"};
  for (int i = 0; i < 20; ++i) {
    const std::string name = "bad" + std::to_string(i) + ".cap";
    s.write(name, std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + std::string(64, static_cast<char>(0xff - i)));
    args.push_back(name);
  }
  const RunResult run = run_wordsnip(s, args, "");
  EXPECT_EQ(run.exit_status, 2) << run.errors;
  EXPECT_NE(run.errors.find("wordsnip: bad19.cap: "), std::string::npos) << run.errors;
}

TEST(Compressed, TheLfHintIsJudgedFromTheDecompressedBytes) {
  // A capture of each line end whose compressed bytes hold the other one:
  // LF ends packed into bytes with a CR, CR LF ends into bytes with an LF
  // and no CR.
  const auto packed_with = [](const std::string& unit, bool want_cr) {
    for (int n = 1; n < 400; ++n) {
      std::string text;
      for (int i = 0; i < n; ++i) text += unit + std::to_string(i * 7919 % 1000);
      const std::string gz = pack("raw", "gzip", {{"data", text}});
      const bool cr = gz.find('\r') != std::string::npos;
      if (cr == want_cr && (cr || gz.find('\n') != std::string::npos)) return gz;
    }
    return std::string();
  };
  const std::string lf = packed_with("Msg #1\nSubj: a\nSmith wrote\n--- End of message\n", true);
  const std::string cr_lf = packed_with("no marker here\r\nnor here ", false);
  ASSERT_FALSE(lf.empty());
  ASSERT_FALSE(cr_lf.empty());
  const WithDataFile s;
  s.write("lf.cap.gz", lf);
  s.write("crlf.cap.gz", cr_lf);
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "-j", "1", "lf.cap.gz", "crlf.cap.gz"}, "");
  EXPECT_EQ(run.errors, "wordsnip: lf.cap.gz: the file has LF line ends and no CR: --lf reads them as lines\n");
}

TEST(Damaged, AHighRatioCaptureIsSearchedInFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
  // 128 MiB of capture in a few hundred KiB of zstd.
  std::string capture;
  // One message is 17 + 4000 + 2 + 20 = 4039 bytes, nearly all of them blanks, which is what makes
  // the ratio so high. There is no name in it to find.
  const std::string message = "Msg #1\r\nSubj: x\r\n" + std::string(4000, ' ') + "\r\n--- End of message\r\n";
  while (capture.size() < (std::size_t{128} << 20)) capture += message;
  // The file is called big.cap.zst below even when gzip had to be used, which does no harm because
  // the bytes decide the compression.
  const std::string packed = pack("raw", can_write("zstd") ? "zstd" : "gzip", {{"data", capture}});
  // Clearing alone keeps the capacity, so `shrink_to_fit` follows, asking for the 128 MiB to be
  // given back before the program is started. Only `packed` is needed from here on.
  capture.clear();
  capture.shrink_to_fit();
  const WithDataFile s;
  s.write("big.cap.zst", packed);
  const RunResult run = run_wordsnip(s, {"--batch", "-z", "big.cap.zst"}, "");
  // Status 1 is a search that went through without a hit, where the runs that find something end
  // with 0.
  EXPECT_EQ(run.exit_status, 1) << run.errors;
  EXPECT_NE(run.screen.find("big.cap.zst: "), std::string::npos) << run.screen;
  // The limit is 65,536 KiB, or 64 MiB, half the size of the decompressed capture. A program that
  // kept the whole text in memory would go over it.
  EXPECT_LT(run.peak_memory_kb, 64 * 1024) << "KiB";
}

TEST(Streams, StandardInputIsSearchedUnderItsLabel) {
  const WithDataFile s;
  const RunResult run = run_wordsnip(s, {"--batch", "--label", "some/where/bbs.cap", "-"}, example("bbs.cap"));
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("some/where/bbs.cap: 32 messages"), std::string::npos) << run.screen;
  // The folders of the label are not used: the report lands in the folder of the run, and it names
  // the file as BBS.CAP, just as the plain report does.
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
  // Compressed, with -z.
  fs::remove(s.dir / "BBSSRT.CAP");
  const RunResult gz =
      run_wordsnip(s, {"--batch", "-z", "--label", "bbs.cap", "-"}, pack("raw", "gzip", {{"data", example("bbs.cap")}}));
  EXPECT_EQ(gz.exit_status, 0) << gz.errors;
  // The first run's report was removed before this run, so a match here can only come from the
  // compressed input.
  EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
  const RunResult check = run_wordsnip(s, {"--check", "--label", "bbs.cap", "-"}, example("bbs.cap"));
  EXPECT_EQ(check.screen.substr(0, 8), "bbs.cap\n") << check.screen;
}

TEST(Streams, CompressedBytesReadWithoutDecompressGetItsHint) {
  const WithDataFile s;
  const std::string hint = "wordsnip: bbs.cap: the file is compressed (gzip): -z reads compressed files\n";
  const std::string gz = pack("raw", "gzip", {{"data", example("bbs.cap")}});
  // Standard input, and a file whose name does not tell it.
  RunResult run = run_wordsnip(s, {"--batch", "--label", "bbs.cap", "-"}, gz);
  EXPECT_EQ(run.errors, hint);
  EXPECT_EQ(run.exit_status, 1);
  s.write("bbs.cap", gz);
  run = run_wordsnip(s, {"--batch", "bbs.cap"}, "");
  EXPECT_EQ(run.errors, hint);
  // With -z, or with bytes of no compression, nothing to say.
  run = run_wordsnip(s, {"--batch", "-z", "--label", "bbs.cap", "-"}, gz);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 0);
  run = run_wordsnip(s, {"--batch", "--label", "bbs.cap", "-"}, example("bbs.cap"));
  EXPECT_EQ(run.errors, "");
}

TEST(Streams, AFifoIsReadOnceInEveryMode) {
  // A start longer than memory keeps goes through the temporary file.
  const std::string big = long_capture(30000);
  // The large capture has about 7.9 MB. Both sizes go through all three modes, since a short start
  // and a long one are kept in different ways while the input cannot be read again.
  for (const bool large : {false, true}) {
    for (const char* mode : {"--batch", "--check", ""}) {  // "": the run at the console
      SCOPED_TRACE(std::string(mode) + (large ? " large" : ""));
      const WithDataFile s;
      s.write("source", large ? big : example("bbs.cap"));
      // ASSERT, because without the FIFO the shell's redirection would create an ordinary file of
      // that name and the test would no longer be about pipes.
      ASSERT_EQ(::mkfifo((s.dir / "bbs.cap").c_str(), 0600), 0);
      // The writer blocks in its open until the program opens the FIFO.
      const pid_t writer = ::fork();
      // The child must not return into the test, so it leaves with `_exit` if the shell cannot be
      // started.
      if (writer == 0) {
        // The shell opens the FIFO for the redirection, before `cat` runs. The single quotes keep
        // a path with blanks in one piece.
        const std::string command = "cat '" + (s.dir / "source").string() + "' > '" + (s.dir / "bbs.cap").string() + "'";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      std::vector<std::string> args;
      if (mode[0] != '\0') args.emplace_back(mode);
      args.emplace_back("bbs.cap");
      const RunResult run = run_wordsnip(s, args, mode[0] == '\0' ? "\r" : "");
      // The writer is waited for so that no process is left over before the next mode begins. Its
      // status is not looked at, as a reader that stops early may end it by a signal.
      int status = 0;
      ::waitpid(writer, &status, 0);
      // This is the system's text for ESPIPE, the error for seeking in a pipe. It could be told on
      // standard error or on the console's screen, so both are searched.
      EXPECT_EQ(run.errors.find("Illegal seek"), std::string::npos) << run.errors;
      EXPECT_EQ(run.screen.find("Illegal seek"), std::string::npos) << run.screen;
      if (std::string(mode) == "--check") {
        EXPECT_NE(run.screen.find("section: line 1"), std::string::npos) << run.screen;
      } else if (!large) {
        EXPECT_TRUE(s.read("BBSSRT.CAP") == plain().results) << "BBSSRT.CAP";
      } else {
        // The plain reports are those of the example, so there is nothing to compare the large
        // capture's report with.
        EXPECT_TRUE(s.exists("BBSSRT.CAP"));
      }
    }
  }
}

// True when a thread of process `pid` waits in the read of a pipe, as /proc
// tells it.
bool reads_a_pipe(pid_t pid) {
  std::error_code gone;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
    std::ifstream in(task.path() / "wchan");
    std::string function;
    std::getline(in, function);
    if (function.find("pipe_read") != std::string::npos) return true;
  }
  return false;
}

// The exit status of `pid` (128 + n for signal n) once it has ended; -1 while
// it runs, unless `hang` waits for its end.
int exit_status_of(pid_t pid, bool hang) {
  int status = 0;
  if (::waitpid(pid, &status, hang ? 0 : WNOHANG) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Streams, ATerminatingSignalEndsTheRunOfAStalledPipeInEveryMode) {
  // A FIFO that stalls, before its first byte or after a first part of a
  // compressed stream that holds whole messages: every mode ends on each
  // terminating signal with 128 + n, also while the thread that decompresses
  // waits for bytes, and the reports keep the whole messages written.
  const std::string capture = long_capture(8000);
  const std::string member = pack("raw", "gzip", {{"data", capture}});
  std::string full_results;
  {
    const WithDataFile s;
    s.write("bbs.cap", capture);
    ASSERT_EQ(run_wordsnip(s, {"--batch", "bbs.cap"}, "").exit_status, 0);
    full_results = s.read("BBSSRT.CAP");
  }
  for (const bool some_written : {false, true}) {
    for (const char* mode : {"--batch", "--check", ""}) {  // "": the run at the console
      for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(std::string(mode) + (some_written ? " after a part" : " before the first byte") + ", signal " +
                     std::to_string(number));
        const WithDataFile s;
        ASSERT_EQ(::mkfifo((s.dir / "bbs.cap").c_str(), 0600), 0);
        // Held open for writing by the test (read and write: the open waits
        // for no reader), so the program's reads wait rather than end.
        const int fifo = ::open((s.dir / "bbs.cap").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ASSERT_LT(member.size(), static_cast<std::size_t>(::fcntl(fifo, F_GETPIPE_SZ)));
        if (some_written) {
          ASSERT_EQ(::write(fifo, member.data(), member.size()), static_cast<ssize_t>(member.size()));
        }
        std::vector<std::string> args;
        if (mode[0] != '\0') args.emplace_back(mode);
        args.insert(args.end(), {"-z", "bbs.cap"});
        const pid_t pid = testing_support::start_wordsnip(s, args, mode[0] == '\0' ? "\r" : "");
        // Blocked: everything written is taken, a thread waits for more,
        // and a run that searches has written a first part of its report.
        const bool searches = some_written && std::string(mode) != "--check";
        const auto blocked = [&] {
          int in_pipe = 0;
          if (::ioctl(fifo, FIONREAD, &in_pipe) != 0 || in_pipe != 0 || !reads_a_pipe(pid)) return false;
          std::error_code missing;
          return !searches || fs::file_size(s.dir / "BBSSRT.CAP", missing) > 0;
        };
        int status = -1;
        for (int look = 0; look < 20000 && status < 0 && !blocked(); ++look) {
          status = exit_status_of(pid, false);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(status, -1) << "ended before the signal\n" << s.read(".errors");
        ::kill(pid, number);
        for (int look = 0; look < 10000 && status < 0; ++look) {
          status = exit_status_of(pid, false);
          if (status < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (status < 0) {
          ::kill(pid, SIGKILL);
          exit_status_of(pid, true);
        }
        ::close(fifo);
        EXPECT_EQ(status, 128 + number) << "-1: the signal did not end the run\n" << s.read(".errors");
        if (s.exists("BBSSRT.CAP")) {
          const std::string results = s.read("BBSSRT.CAP");
          EXPECT_TRUE(full_results.starts_with(results)) << results.size();
          if (searches) {
            EXPECT_TRUE(results.ends_with("--- End of message\r\n")) << results.size();
          }
        }
        EXPECT_EQ(searches, s.exists("BBSSRT.CAP"));
      }
    }
  }
}

// The kind of each error a script meets with these inputs, file by file, from
// the JSON of one batch.
std::map<std::string, std::string> kinds_of(const RunResult& run) {
  // Files whose "error" is null are left out, so a file that succeeded has no key in the result.
  std::map<std::string, std::string> kinds;
  std::istringstream lines(run.screen);
  for (std::string line; std::getline(lines, line);) {
    // Each line has to be a JSON object, as `parse` throws on anything else. The object is const,
    // and looking up a missing key in a const object is undefined, so "error" is looked up only
    // after the type is known to be "file".
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object["type"] == "file" && !object["error"].is_null()) kinds[object["file"]] = object["error_kind"];
  }
  return kinds;
}

TEST(ErrorKinds, TheErrorsOfArchivesFoldersAndNameListsComeWithTheKindOfTheirCause) {
  const WithDataFile s;
  fs::create_directories(s.dir / "tree");
  const std::string gz = pack("raw", "gzip", {{"data", long_capture(2000)}});
  s.write("cut.cap.gz", gz.substr(0, gz.size() / 2));
  const std::string zip = pack("zip", "none", {{"first.cap", example("bbs.cap")}, {"second.cap", example("bbs.cap")}});
  // Both entries hold the same bytes, so the first takes up a little under half and a cut at two
  // thirds falls in the second. The directory at the end of the zip is lost with it.
  s.write("cut.zip", zip.substr(0, zip.size() * 2 / 3));
  // a/same.cap and b/same.cap both lead to SAMESRT.CAP. The first in the archive gets it, and the
  // second is the clash expected below.
  s.write("odd.tar", pack("pax", "none",
                          {{"link.cap", "", "bbs.cap"},
                           {"dir/..", example("bbs.cap")},
                           {"a/same.cap", example("bbs.cap")},
                           {"b/same.cap", example("bbs.cap")}}));
  const RunResult run =
      run_wordsnip(s, {"--batch", "--json", "-z", "-j", "1", "tree", "cut.cap.gz", "cut.zip", "odd.tar"}, "");
  EXPECT_EQ(run.exit_status, 2) << run.errors;
  // Not const because the lookups use `operator[]`. A file that did not fail gives an empty kind
  // there, which fails the comparison.
  std::map<std::string, std::string> kinds = kinds_of(run);
  // tree is a folder given without `-r`.
  EXPECT_EQ(kinds["tree"], "bad_argument") << run.screen;
  EXPECT_EQ(kinds["cut.cap.gz"], "read_error") << run.screen;
  EXPECT_EQ(kinds["odd.tar:link.cap"], "bad_argument") << run.screen;
  EXPECT_EQ(kinds["odd.tar:dir/.."], "bad_argument") << run.screen;
  EXPECT_EQ(kinds["odd.tar:b/same.cap"], "clash") << run.screen;
  // However far the cut archive is read, what it fails in is a read error.
  bool cut_zip_failed = false;
  for (const auto& [file, kind] : kinds) {
    // The failure may be told of the archive or of one of its entries, such as cut.zip:second.cap,
    // so all names with this beginning are taken.
    if (!file.starts_with("cut.zip")) continue;
    cut_zip_failed = true;
    EXPECT_EQ(kind, "read_error") << file << "\n" << run.screen;
  }
  // Without this the loop would pass even if nothing of cut.zip had failed.
  EXPECT_TRUE(cut_zip_failed) << run.screen;

  // A folder of the reports below -o DIR that is a file.
  fs::create_directories(s.dir / "walked" / "sub");
  s.write("walked/sub/bbs.cap", example("bbs.cap"));
  fs::create_directories(s.dir / "out");
  // The report of walked/sub/bbs.cap belongs in out/sub, and a file of that name keeps the folder
  // from being made.
  s.write("out/sub", "");
  const RunResult walk = run_wordsnip(s, {"--batch", "--json", "-r", "-o", "out", "walked"}, "");
  EXPECT_EQ(kinds_of(walk)["walked/sub/bbs.cap"], "write_error") << walk.screen;

  // Names that --names-utf8 cannot take: the data file is wrong.
  const std::string sections = "CAP\r\nMsg #\r\nSubj:\r\n--- End of message\r\n~~\r\n";
  // The first two bytes are valid UTF-8 for the letter Ø, which code page 437 does not have.
  s.write("CP437.DAT", sections + "\xc3\x98stergaard\r\n");
  // The bytes 0xff and 0xfe do not occur in UTF-8. The literal is split before "ab" because a and
  // b are hexadecimal digits and would otherwise be read as part of the escape.
  s.write("BROKEN.DAT", sections + "\xff\xfe" "ab\r\n");
  s.write("bbs.cap", example("bbs.cap"));
  for (const std::string data : {"CP437.DAT", "BROKEN.DAT"}) {
    const RunResult names = run_wordsnip(s, {"--batch", "--json", "--names-utf8", "-d", data, "bbs.cap"}, "");
    // The error is reported under the capture, as that is the file that could not be searched; the
    // kind is what points to the data file.
    EXPECT_EQ(kinds_of(names)["bbs.cap"], "data_file") << data << "\n" << names.screen;
  }
}

}  // namespace
