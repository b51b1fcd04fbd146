// The report writer: it refuses the message file, creates under the name
// given or an existing one ignoring case, replaces or empties an old report,
// and brings every byte, or the system's first refusal, back from its thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(OutputFile, AnOldReportsNameNeverGoesMissing) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checks of that build need descriptors of their
  // own (a pipe to test memory) and find none left here.
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own";
#endif
  // The new file is made beside the old one and takes its name in one step.
  // With no file descriptor to spare for the new file, the old report is
  // emptied in place instead: its name stays at every moment.
  Scratch s;
  s.write("CAPTUSRT.TXT", std::string(100000, 'o'));
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const int free_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(free_fd);
  // The lowest free descriptor is the last one allowed: the report's first
  // open takes it, and no further one can be made.
  rlimit one_more = before;
  one_more.rlim_cur = static_cast<rlim_t>(free_fd) + 1;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &one_more), 0);
  base::OutputFile out;
  const std::string failure = failure_of([&] { out.create(s.dir.string() + "/CAPTUSRT.TXT", {}, "new"); });
  const bool still_there = fs::exists(s.dir / "CAPTUSRT.TXT");
  out.close();
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_TRUE(still_there) << failure;
  EXPECT_EQ(failure, "");
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"CAPTUSRT.TXT"}));
  EXPECT_EQ(s.read("CAPTUSRT.TXT"), "new");
}

TEST(OutputFile, AReplacedReportIsANewFileWithTheOldOnesModeAndGroup) {
  Scratch s;
  s.write("CAPTUSRT.TXT", std::string(100000, 'o'));
  const std::string path = (s.dir / "CAPTUSRT.TXT").string();
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // A group of ours other than the first one, where there is one.
  gid_t group = ::getegid();
  if (::geteuid() == 0) {
    group = 65534;
  } else {
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
      if (groups[i] != group) group = groups[i];
    }
  }
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
  struct stat old {};
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  base::OutputFile out;
  out.create(path, {}, "new");
  struct stat during {};
  ASSERT_EQ(::stat(path.c_str(), &during), 0);  // under its name from the start
  out.write(" and more");
  out.close();
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(during.st_ino, now.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_gid, group);
  EXPECT_EQ(s.entries(), (std::vector<std::string>{"CAPTUSRT.TXT"}));
  EXPECT_EQ(s.read("CAPTUSRT.TXT"), "new and more");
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
