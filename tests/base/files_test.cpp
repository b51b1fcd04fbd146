// The file layer: case-ignoring lookup, both separators, the descriptions
// of system errors, bad names, and report files that refuse the message file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::Scratch;
namespace fs = std::filesystem;

// The description of the Failure that `f` throws, or "" when none.
template <typename F>
std::string failure_of(F f) {
  try {
    f();
  } catch (const base::Failure& failure) {
    return failure.description();
  }
  return "";
}

TEST(ResolvePath, FindsEachComponentIgnoringCase) {
  Scratch s;
  fs::create_directories(s.dir / "Bbs" / "mail");
  s.write("Bbs/mail/capture.txt", "x");
  const std::string root = s.dir.string();
  EXPECT_EQ(base::resolve_path(root + "/BBS/MAIL/CAPTURE.TXT"), root + "/Bbs/mail/capture.txt");
  EXPECT_EQ(base::resolve_path(root + "\\BBS\\MAIL\\CAPTURE.TXT"), root + "/Bbs/mail/capture.txt");
  EXPECT_EQ(base::resolve_path(root + "/bbs\\Mail/capture.TXT"), root + "/Bbs/mail/capture.txt");
  // The whole path, the scratch folder's own components included.
  EXPECT_EQ(base::resolve_path(base::upper_cased(root + "/bbs/mail/capture.txt")), root + "/Bbs/mail/capture.txt");
}

TEST(ResolvePath, ExactMatchWins) {
  Scratch s;
  s.write("Capture.txt", "a");
  s.write("CAPTURE.TXT", "b");
  s.write("capture.txt", "c");
  const std::string root = s.dir.string();
  EXPECT_EQ(base::resolve_path(root + "/capture.txt"), root + "/capture.txt");
  EXPECT_EQ(base::resolve_path(root + "/Capture.txt"), root + "/Capture.txt");
  EXPECT_EQ(base::resolve_path(root + "/CAPTURE.TXT"), root + "/CAPTURE.TXT");
}

TEST(ResolvePath, MissingComponentsStayAsGiven) {
  Scratch s;
  fs::create_directories(s.dir / "bbs");
  const std::string root = s.dir.string();
  EXPECT_EQ(base::resolve_path(root + "/BBS/CAPTUSRT.TXT"), root + "/bbs/CAPTUSRT.TXT");
  EXPECT_EQ(base::resolve_path(root + "/NOPE/X.TXT"), root + "/NOPE/X.TXT");
  EXPECT_EQ(base::resolve_path(root + "//BBS//"), root + "/bbs");
}

TEST(ResolvePath, RelativeNamesAndDots) {
  EXPECT_EQ(base::resolve_path("./"), ".");
  EXPECT_EQ(base::resolve_path(".\\..\\"), "./..");
  EXPECT_EQ(base::resolve_path(""), "");
  EXPECT_EQ(base::resolve_path("/"), "/");
}

TEST(SplitPath, AtTheLastSeparatorOfEitherKind) {
  EXPECT_EQ(base::split_path("C:\\BBS/MAIL\\CAPTURE.TXT"), (std::pair<std::string, std::string>{"C:\\BBS/MAIL\\", "CAPTURE.TXT"}));
  EXPECT_EQ(base::split_path("a/b"), (std::pair<std::string, std::string>{"a/", "b"}));
  EXPECT_EQ(base::split_path("NAME.TXT"), (std::pair<std::string, std::string>{"", "NAME.TXT"}));
}

TEST(DescribeErrno, SystemErrorsAsTheProgramNamesThem) {
  const std::pair<int, const char*> table[] = {
      {ENOENT, "File not found"}, {ENOTDIR, "Path not found"},      {EACCES, "Permission denied"},
      {EPERM, "Permission denied"}, {EISDIR, "Path/File access error"}, {EMFILE, "Too many files"},
      {ENFILE, "Too many files"}, {ENOSPC, "Disk full"},            {EIO, "Device I/O error"},
      {ENOMEM, "Out of memory"},  {ENAMETOOLONG, "Bad file name"},
  };
  for (const auto& [number, text] : table) EXPECT_EQ(base::describe_errno(number), text) << number;
  EXPECT_FALSE(base::describe_errno(EXDEV).empty());
}

TEST(BadFileName, WildcardsAndControlBytes) {
  for (const char* bad : {"A*.TXT", "A?.TXT", "\tCAPTURE.TXT", "A\x01.TXT", "A\x7F"}) {
    EXPECT_TRUE(base::is_bad_file_name(bad)) << bad;
  }
  for (const char* good : {"CAPTURE.TXT", "C:\\BBS\\X.TXT", "\x81" "BER.TXT", "A B.TXT", "A:B"}) {
    EXPECT_FALSE(base::is_bad_file_name(good)) << good;
  }
}

TEST(InputFile, OpeningFailures) {
  Scratch s;
  fs::create_directories(s.dir / "dir");
  const std::string root = s.dir.string();
  base::InputFile in;
  EXPECT_EQ(failure_of([&] { in.open(root + "/MISSING.TXT"); }), "File not found");
  EXPECT_EQ(failure_of([&] { in.open(root + "/NODIR/MISSING.TXT"); }), "Path not found");
  EXPECT_EQ(failure_of([&] { in.open(root + "/DIR"); }), "Path/File access error");
  EXPECT_EQ(failure_of([&] { in.open(root + "/C*.TXT"); }), "Bad file name");
  EXPECT_EQ(failure_of([&] { in.open("\tCAPTURE.TXT"); }), "Bad file name");
  EXPECT_EQ(failure_of([&] { in.open(""); }), "Bad file name");
  s.write("plain.txt", "x");
  EXPECT_EQ(failure_of([&] { in.open(root + "/PLAIN.TXT/INSIDE"); }), "Path not found");
  EXPECT_FALSE(in.is_open());
}

TEST(InputFile, WhereNamesTheOperationAndFile) {
  base::InputFile in;
  try {
    in.open("NO-SUCH-FILE.DAT");
    FAIL() << "opened";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(failure.where(), "opening NO-SUCH-FILE.DAT");
  }
}

TEST(InputFile, RefusedAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused";
  Scratch s;
  s.write("secret.txt", "x");
  fs::permissions(s.dir / "secret.txt", fs::perms::none);
  base::InputFile in;
  EXPECT_EQ(failure_of([&] { in.open(s.dir.string() + "/SECRET.TXT"); }), "Permission denied");
}

TEST(InputFile, ReadsAndRewinds) {
  Scratch s;
  s.write("capture.txt", "hello");
  base::InputFile in;
  in.open(s.dir.string() + "/CAPTURE.TXT");
  EXPECT_EQ(in.size(), 5u);
  char buffer[8];
  EXPECT_EQ(in.read(buffer, 8), 5u);
  EXPECT_EQ(in.read(buffer, 8), 0u);
  in.seek_to_start();
  EXPECT_EQ(in.read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "he");
}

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
