// The list of targets of a batch or a check: how each operand is named (a
// path, standard input by its label, -z, -o DIR), what the walks of -r give
// and pass over, and the report files of a walked tree that are left out.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/targets.hpp"
#include "run/argument.hpp"
#include "support/run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Scratch;

struct TargetsCase {
  const char* what;
  std::vector<std::string> files;     // written in the scratch folder ("a/" a folder)
  std::vector<std::string> operands;  // as given, relative to the scratch folder
  bool recursive = false;
  bool decompress = false;
  std::string output;  // -o DIR, "" for none
  // Each target: "shown|error|results file|subfolder".
  std::vector<std::string> targets;
  std::map<std::string, long long> passed_over{};
};

// The scratch folder is the current one while a case runs, so that the
// names stay as short as they are typed.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST(Targets, EachOperandIsNamedAndEachWalkListed) {
  const std::vector<TargetsCase> cases{
      {"a path", {"a.cap"}, {"a.cap"}, false, false, "", {"a.cap||ASRT.CAP|"}},
      {"a path in a folder, its five letters kept",
       {"in/", "in/capture1.txt"}, {"in/capture1.txt"}, false, false, "", {"in/capture1.txt||IN/CAPTUSRT.TXT|"}},
      {"standard input by the last part of its label", {}, {"-"}, false, false, "", {"mail/jan.cap||JANSRT.CAP|"}},
      {"no extension", {"README"}, {"README"}, false, false, "",
       {"README|BAD FILENAME FORMAT...extension required||"}},
      {"a folder without -r", {"top/"}, {"top"}, false, false, "", {"top|Is a folder (-r searches it)||"}},
      {"-z names a file without its suffix", {"jan.cap.gz"}, {"jan.cap.gz"}, false, true, "",
       {"jan.cap.gz||JANSRT.CAP|"}},
      {"-z leaves other names alone", {"jan.cap"}, {"jan.cap"}, false, true, "", {"jan.cap||JANSRT.CAP|"}},
      {"-o DIR takes the reports", {"in/", "in/a.cap", "out/"}, {"in/a.cap"}, false, false, "out",
       {"in/a.cap||OUT/ASRT.CAP|"}},
      {"a walk: files with a section, in order; the others counted by extension",
       {"top/", "top/sub/", "top/b.msg", "top/sub/c.txt", "top/a.cap", "top/x.zzz", "top/y.zzz", "top/README"},
       {"top"}, true, false, "",
       {"top/a.cap||TOP/ASRT.CAP|", "top/b.msg||TOP/BSRT.MSG|", "top/sub/c.txt||TOP/SUB/CSRT.TXT|"},
       {{"", 1}, {"ZZZ", 2}}},
      {"a walk leaves out the reports of the files it met, -z or not",
       {"top/", "top/a.cap", "top/ASRT.CAP", "top/ASUB.CAP", "top/j.msg.gz", "top/JLFT.MSG"}, {"top"}, true, false, "",
       {"top/a.cap||TOP/ASRT.CAP|"}, {{"GZ", 1}}},
      {"a walk into -o DIR keeps its folders below DIR",
       {"top/", "top/sub/", "top/sub/c.txt", "out/"}, {"top"}, true, false, "out",
       {"top/sub/c.txt||OUT/SUB/CSRT.TXT|sub/"}},
      {"operands and walks in the order given",
       {"top/", "top/b.cap", "z.msg"}, {"z.msg", "top", "-"}, true, false, "",
       {"z.msg||ZSRT.MSG|", "top/b.cap||TOP/BSRT.CAP|", "mail/jan.cap||JANSRT.CAP|"}},
  };
  for (const TargetsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", testing_support::batch_data_file);
    for (const std::string& file : c.files) {
      if (file.back() == '/') {
        fs::create_directories(scratch.dir / file);
      } else {
        scratch.write(file, testing_support::batch_capture({true}));
      }
    }
    const InFolder in_folder(scratch.dir);
    run::RunOptions options;
    options.output_dir = run::OutputFolder(c.output);
    options.data_file = "WORDSNIP.DAT";
    options.decompress = c.decompress;
    const batch::TargetRules rules{.recursive = c.recursive, .label = "mail/jan.cap", .options = options};
    batch::Walks walks;
    std::vector<std::string> got;
    for (const batch::Target& target : batch::list_targets(c.operands, rules, &walks)) {
      const std::string results = target.error.empty() ? run::report_files(target.names, rules.options.settings).results : "";
      got.push_back(target.shown + "|" + target.error + "|" + results + "|" + target.subfolder);
    }
    EXPECT_EQ(got, c.targets);
    EXPECT_EQ(walks.passed_over, c.passed_over);
    EXPECT_EQ(walks.any, c.recursive);  // every case with -r walks a folder
  }
}

TEST(Targets, ALabelWithoutAFileNameIsTheTargetsError) {
  const run::RunOptions options;
  const batch::TargetRules rules{.recursive = false, .label = "mail/", .options = options};
  const std::vector<batch::Target> targets = batch::list_targets({"-"}, rules);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].shown, "mail/");
  EXPECT_EQ(targets[0].path, "-");
  EXPECT_EQ(targets[0].error, "Bad file name (--label mail/)");
}

}  // namespace
