// Files by name: case-ignoring lookup, both separators, the descriptions of
// system errors, bad names.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::Scratch;
namespace fs = std::filesystem;

// The result carries the spelling found on disk and forward slashes, whichever separators and case
// were asked for.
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

// Needs a file system that tells case apart, or the three writes would hit one file. Asking for
// each spelling rules out luck: a lookup that took the first match ignoring case would give the
// same name three times.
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

// A missing component does not undo the ones before it: BBS is still corrected to bbs while the
// unknown file name keeps its case.
TEST(ResolvePath, MissingComponentsStayAsGiven) {
  Scratch s;
  fs::create_directories(s.dir / "bbs");
  const std::string root = s.dir.string();
  EXPECT_EQ(base::resolve_path(root + "/BBS/CAPTUSRT.TXT"), root + "/bbs/CAPTUSRT.TXT");
  EXPECT_EQ(base::resolve_path(root + "/NOPE/X.TXT"), root + "/NOPE/X.TXT");
  // Doubled and trailing separators drop out.
  EXPECT_EQ(base::resolve_path(root + "//BBS//"), root + "/bbs");
}

// While a batch keeps its listings, the folders a path goes through are
// matched once and kept; the path's last component is asked anew each time,
// so a file made meanwhile is found as it stands.
TEST(ResolvePath, KeptFoldersResolveAsTheyDid) {
  Scratch s;
  fs::create_directories(s.dir / "x" / "bbs");
  fs::create_directories(s.dir / "y" / "BBS");
  const std::string root = s.dir.string();
  const base::ListingsKept keep;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(base::resolve_path(root + "/X/BBS/CAPTUSRT.TXT"), root + "/x/bbs/CAPTUSRT.TXT");
    EXPECT_EQ(base::resolve_path(root + "/Y/bbs/CAPTUSRT.TXT"), root + "/y/BBS/CAPTUSRT.TXT");
    EXPECT_EQ(base::resolve_path(root + "/NOPE/X.TXT"), root + "/NOPE/X.TXT");
    EXPECT_EQ(base::resolve_path(root + "//x//BBS//"), root + "/x/bbs");
  }
  std::ofstream(s.dir / "x" / "bbs" / "New.Txt") << "x";
  EXPECT_EQ(base::resolve_path(root + "/X/BBS/New.Txt"), root + "/x/bbs/New.Txt");
}

// A trailing separator goes, except where it is the whole path, since dropping it would turn the
// root into an empty name. An empty name stays empty and does not become a dot.
TEST(ResolvePath, RelativeNamesAndDots) {
  EXPECT_EQ(base::resolve_path("./"), ".");
  EXPECT_EQ(base::resolve_path(".\\..\\"), "./..");
  EXPECT_EQ(base::resolve_path(""), "");
  EXPECT_EQ(base::resolve_path("/"), "/");
}

// The separator stays with the folder part, so joining both parts gives the name back. Nothing is
// rewritten, unlike in resolve_path, and a bare name has an empty folder.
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
  // An error outside the table has no fixed wording, so only some text is asked for.
  EXPECT_FALSE(base::describe_errno(EXDEV).empty());
}

// Backslash, colon and blank are allowed, so DOS paths pass.
TEST(BadFileName, WildcardsAndControlBytes) {
  for (const char* bad : {"A*.TXT", "A?.TXT", "\tCAPTURE.TXT", "A\x01.TXT", "A\x7F"}) {
    EXPECT_TRUE(base::is_bad_file_name(bad)) << bad;
  }
  // Byte 0x81 is negative where char is signed, so a plain comparison with 32 would take this
  // letter for a control byte.
  for (const char* good : {"CAPTURE.TXT", "C:\\BBS\\X.TXT", "\x81" "BER.TXT", "A B.TXT", "A:B"}) {
    EXPECT_FALSE(base::is_bad_file_name(good)) << good;
  }
}

}  // namespace
