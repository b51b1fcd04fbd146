// The walk of a folder: which entries it gives, in what order, with which
// folder below the root, and what it never follows or opens.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/walk.hpp"
#include "support/run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Scratch;

// A tree of the scratch folder: "a/b/" a folder, "x -> y" a symbolic link,
// "p|" a FIFO, anything else a file.
void make_tree(const Scratch& scratch, const std::vector<std::string>& tree) {
  for (const std::string& item : tree) {
    if (item.back() == '/') {
      fs::create_directories(scratch.dir / item);
    } else if (const std::size_t arrow = item.find(" -> "); arrow != std::string::npos) {
      fs::create_symlink(item.substr(arrow + 4), scratch.dir / item.substr(0, arrow));
    } else if (item.back() == '|') {
      ASSERT_EQ(::mkfifo((scratch.dir / item.substr(0, item.size() - 1)).c_str(), 0600), 0);
    } else {
      scratch.write(item, "bytes");
    }
  }
}

struct WalkCase {
  const char* what;
  std::vector<std::string> tree;     // below the root "top/"
  std::vector<std::string> entries;  // each "path|folder" below the root, in the walk's order
};

TEST(Walk, GivesTheRegularFilesBelowInTheByteOrderOfTheirPaths) {
  const std::vector<WalkCase> cases{
      {"one file", {"top/", "top/a.cap"}, {"a.cap|"}},
      {"an empty folder", {"top/"}, {}},
      {"byte order, capitals first, folders among files",
       {"top/", "top/b.cap", "top/a/", "top/a/z.cap", "top/B.cap", "top/a.cap"},
       {"B.cap|", "a.cap|", "a/z.cap|a/", "b.cap|"}},
      {"folders in folders", {"top/", "top/x/y/z/", "top/x/y/z/deep.msg", "top/x/one.txt"},
       {"x/one.txt|x/", "x/y/z/deep.msg|x/y/z/"}},
      {"links never followed, to files or folders",
       {"top/", "top/a.cap", "top/to_file.cap -> a.cap", "top/to_folder -> ..", "top/loop -> ."},
       {"a.cap|"}},
      {"a FIFO is passed over, never opened", {"top/", "top/pipe.cap|", "top/real.cap"}, {"real.cap|"}},
      {"names without an extension are walked too", {"top/", "top/README"}, {"README|"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    make_tree(scratch, c.tree);
    const std::string root = (scratch.dir / "top").string();
    std::vector<std::string> got;
    for (const batch::WalkEntry& entry : batch::walk_folder(root)) {
      EXPECT_EQ(entry.error, "") << entry.path;
      ASSERT_TRUE(entry.path.starts_with(root + "/")) << entry.path;
      got.push_back(entry.path.substr(root.size() + 1) + "|" + entry.folder);
    }
    EXPECT_EQ(got, c.entries);
  }
}

TEST(Walk, TheRootIsFollowedThroughALinkAndKeepsItsNameAsGiven) {
  Scratch scratch;
  make_tree(scratch, {"real/", "real/in/", "real/in/a.cap", "link -> real"});
  for (const std::string& root : {(scratch.dir / "link").string(), (scratch.dir / "link/").string()}) {
    SCOPED_TRACE(root);
    const std::vector<batch::WalkEntry> entries = batch::walk_folder(root);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, (scratch.dir / "link/in/a.cap").string());
    EXPECT_EQ(entries[0].folder, "in/");
  }
}

TEST(Walk, AFolderThatCannotBeReadIsAnEntryWithTheReasonAndTheWalkGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Scratch scratch;
  make_tree(scratch, {"top/", "top/shut/", "top/shut/hidden.cap", "top/open.cap"});
  ASSERT_EQ(::chmod((scratch.dir / "top/shut").c_str(), 0), 0);
  const std::vector<batch::WalkEntry> entries = batch::walk_folder((scratch.dir / "top").string());
  ::chmod((scratch.dir / "top/shut").c_str(), 0700);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, (scratch.dir / "top/open.cap").string());
  EXPECT_EQ(entries[1].path, (scratch.dir / "top/shut").string());
  EXPECT_EQ(entries[1].folder, "shut/");
  EXPECT_EQ(entries[1].error, "Permission denied");
}

}  // namespace
