// The report writer: it refuses the message file, creates under the name
// given or an existing one ignoring case, replaces or empties an old report,
// and brings every byte, or the system's first refusal, back from its thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/input_file.hpp"
#include "base/output_file.hpp"
#include "support/failure_of.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::failure_of;
using testing_support::Scratch;
namespace fs = std::filesystem;

TEST(OutputFile, RefusesTheGuardFileByIdentity) {
  Scratch s;
  s.write("capture.txt", "the messages");
  fs::create_symlink(s.dir / "capture.txt", s.dir / "link.txt");
  base::InputFile in;
  in.open(s.dir.string() + "/CAPTURE.TXT");
  const std::string root = s.dir.string();
  for (const std::string& name : {root + "/CAPTURE.TXT", root + "/capture.txt", root + "/LINK.TXT",
                                  root + "/./capture.txt"}) {
    base::OutputFile out;
    EXPECT_EQ(failure_of([&] { out.create(name, in.identity()); }), "File already open") << name;
    EXPECT_FALSE(out.is_open());
  }
  fs::create_hard_link(s.dir / "capture.txt", s.dir / "hard.txt");
  base::OutputFile out;
  EXPECT_EQ(failure_of([&] { out.create(root + "/HARD.TXT", in.identity()); }), "File already open");
  EXPECT_EQ(s.read("capture.txt"), "the messages");
}

TEST(OutputFile, ReusesAnEntryMatchingIgnoringCaseAndEmptiesIt) {
  Scratch s;
  s.write("captusrt.txt", "an old result that is long");
  base::OutputFile out;
  out.create(s.dir.string() + "/CAPTUSRT.TXT", base::FileIdentity{});
  out.write("new");
  out.close();
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"captusrt.txt"}));
  EXPECT_EQ(s.read("captusrt.txt"), "new");
}

TEST(OutputFile, CreatesUnderTheNameGivenBesideTheMessageFile) {
  Scratch s;
  fs::create_directories(s.dir / "bbs");
  s.write("bbs/capture.txt", "x");
  base::OutputFile out;
  out.create(base::upper_cased(s.dir.string() + "/bbs/captusrt.txt"), base::FileIdentity{});
  out.close();
  EXPECT_TRUE(fs::exists(s.dir / "bbs" / "CAPTUSRT.TXT"));
}

TEST(OutputFile, CreationFailures) {
  Scratch s;
  fs::create_directories(s.dir / "dir");
  const std::string root = s.dir.string();
  base::OutputFile out;
  EXPECT_EQ(failure_of([&] { out.create(root + "/NODIR/X.TXT", {}); }), "Path not found");
  EXPECT_EQ(failure_of([&] { out.create(root + "/DIR", {}); }), "Path/File access error");
  EXPECT_EQ(failure_of([&] { out.create(root + "/X?.TXT", {}); }), "Bad file name");
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"dir"}));
}

TEST(OutputFile, EveryByteReachesTheFile) {
  Scratch s;
  std::string big(200000, 'b');
  base::OutputFile out;
  out.create(s.dir.string() + "/OUT.TXT", {});
  out.write("head");
  out.write(big);
  for (int i = 0; i < 70000; ++i) out.write("x");
  out.flush();
  EXPECT_EQ(fs::file_size(s.dir / "OUT.TXT"), 4u + 200000u + 70000u);
  out.write("tail");
  out.close();
  EXPECT_EQ(s.read("OUT.TXT"), "head" + big + std::string(70000, 'x') + "tail");
}

TEST(OutputFile, AnOldContentIsGoneBeforeTheFirstBytes) {
  // Replaced, or emptied on the writer thread when it has a second name: what
  // the file holds in the end is the new bytes alone, whether more follow or not.
  for (const bool linked : {false, true}) {
    for (const std::size_t more : {std::size_t{0}, std::size_t{10}, std::size_t{700000}}) {
      SCOPED_TRACE(std::to_string(more) + (linked ? ", with a second name" : ""));
      Scratch s;
      s.write("OUT.TXT", std::string(300000, 'o'));
      if (linked) fs::create_hard_link(s.dir / "OUT.TXT", s.dir / "LINK.TXT");
      base::OutputFile out;
      out.create(s.dir.string() + "/OUT.TXT", {}, "header\r\n");
      out.write(std::string(more, 'n'));
      out.close();
      EXPECT_EQ(s.read("OUT.TXT"), "header\r\n" + std::string(more, 'n'));
    }
  }
}

TEST(OutputFile, AnOldReportKeepsItsNameAndPermissions) {
  // Its only name: the entry is replaced; the permissions stay.
  {
    Scratch s;
    s.write("captusrt.txt", std::string(100000, 'o'));
    fs::permissions(s.dir / "captusrt.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    base::OutputFile out;
    out.create(s.dir.string() + "/CAPTUSRT.TXT", {}, "new");
    out.close();
    EXPECT_EQ(s.entries(), (std::vector<std::string>{"captusrt.txt"}));
    EXPECT_EQ(s.read("captusrt.txt"), "new");
    EXPECT_EQ(fs::status(s.dir / "captusrt.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // One of two names of a file: the file itself is emptied, so the other
  // name shows the new report too.
  {
    Scratch s;
    s.write("captusrt.txt", std::string(100000, 'o'));
    fs::create_hard_link(s.dir / "captusrt.txt", s.dir / "other.txt");
    base::OutputFile out;
    out.create(s.dir.string() + "/CAPTUSRT.TXT", {}, "new");
    out.write(" and more");
    out.close();
    EXPECT_EQ(s.read("captusrt.txt"), "new and more");
    EXPECT_EQ(s.read("other.txt"), "new and more");
  }
  // A symbolic link: the file it leads to receives the report.
  {
    Scratch s;
    s.write("target.txt", std::string(100000, 'o'));
    fs::create_symlink(s.dir / "target.txt", s.dir / "captusrt.txt");
    base::OutputFile out;
    out.create(s.dir.string() + "/CAPTUSRT.TXT", {}, "new");
    out.close();
    EXPECT_TRUE(fs::is_symlink(s.dir / "captusrt.txt"));
    EXPECT_EQ(s.read("target.txt"), "new");
  }
}

TEST(OutputFile, ARefusalOnTheWriterThreadComesBackOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The first bytes are written at once: the refusal comes from create.
  {
    base::OutputFile out;
    EXPECT_EQ(failure_of([&] { out.create("/dev/full", {}, "header"); }), "Disk full");
    EXPECT_NO_THROW(out.close());
  }
  // Buffers handed over while the scan goes on: the refusal comes from a
  // later write or the flush, once; then nothing more is tried.
  base::OutputFile out;
  out.create("/dev/full", {});
  std::string description;
  try {
    for (int i = 0; i < 10; ++i) out.write(std::string(100000, 'x'));
    out.flush();
  } catch (const base::Failure& failure) {
    description = failure.description();
  }
  EXPECT_EQ(description, "Disk full");
  EXPECT_NO_THROW(out.write(std::string(600000, 'y')));
  EXPECT_NO_THROW(out.flush());
  EXPECT_NO_THROW(out.close());
  EXPECT_FALSE(out.is_open());
}

TEST(OutputFile, FullDiskIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  base::OutputFile out;
  out.create("/dev/full", {});
  out.write("some bytes");
  EXPECT_EQ(failure_of([&] { out.flush(); }), "Disk full");
  EXPECT_NO_THROW(out.close());  // a failed file is closed without a second try
  EXPECT_FALSE(out.is_open());
}

}  // namespace
