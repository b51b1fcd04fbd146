// Reading an input file: the failures of opening it, by name as the user
// reads them, and reading and rewinding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/failure.hpp"
#include "base/input_file.hpp"
#include "support/failure_of.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::failure_of;
using testing_support::Scratch;
namespace fs = std::filesystem;

// One InputFile is reused for each refused name, so a failed open must leave it closed and ready
// for the next attempt. A missing last part gives "File not found", a missing folder before it
// "Path not found".
TEST(InputFile, OpeningFailures) {
  Scratch s;
  // Made in lower case but opened below as DIR: the access error shows that the name was matched
  // ignoring case, since an unmatched last part would give "File not found".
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
  // A regular file standing where a folder is needed counts as a missing path.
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
  // Permission bits do not stop root, so the open would succeed and there would be no failure to
  // compare.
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
  // The 5 bytes were a short count, not an error; the 0 here is how the end of the file shows.
  EXPECT_EQ(in.read(buffer, 8), 0u);
  in.seek_to_start();
  EXPECT_EQ(in.read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "he");
}

}  // namespace
