// The naming of archive entries under their archive, and the naming again of
// a target and of the console run's argument once their bytes are open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/argument.hpp"
#include "run/naming.hpp"

namespace {

struct EntryCase {
  std::string archive;  // the archive's path ("-": standard input, labelled in.zip)
  std::string output;   // -o DIR, "" for none
  std::string entry;    // the entry's path in the archive
  bool regular;
  run::EntryNaming naming;
  std::string results;  // the entry's results file when named, else its error
};

TEST(Naming, AnEntryIsNamedByItsLastComponentWhereItsArchiveReports) {
  using run::EntryNaming;
  const std::vector<EntryCase> cases{
      {"caps/in.zip", "", "jan.cap", true, EntryNaming::named, "CAPS/JANSRT.CAP"},
      {"caps/in.zip", "", "../../etc/feb.msg", true, EntryNaming::named, "CAPS/FEBSRT.MSG"},
      {"caps/in.zip", "", "a\\b\\mar.txt", true, EntryNaming::named, "CAPS/MARSRT.TXT"},
      {"caps/in.zip", "out", "deep/apr.cap", true, EntryNaming::named, "OUT/APRSRT.CAP"},
      {"-", "", "may.cap", true, EntryNaming::named, "MAYSRT.CAP"},
      {"caps/in.zip", "", "notes", true, EntryNaming::no_extension, ""},
      {"caps/in.zip", "", "sub/..", true, EntryNaming::refused, "the entry's name is no file name; not searched"},
      {"caps/in.zip", "", "bell\a.cap", true, EntryNaming::refused, "the entry's name is no file name; not searched"},
      {"caps/in.zip", "", "sub/", false, EntryNaming::folder, ""},
      {"caps/in.zip", "", "link.cap", false, EntryNaming::refused,
       "not a regular file (a link or a device); not searched"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.archive + " " + c.entry);
    const run::OutputFolder output(c.output);
    const run::Target archive = c.archive == "-" ? run::name_standard_input("in.zip", output, false)
                                                 : run::name_path(c.archive, output, {}, false);
    ASSERT_EQ(archive.error, "");
    run::Target entry;
    ASSERT_EQ(run::name_entry(archive, c.entry, c.regular, entry), c.naming);
    EXPECT_EQ(entry.shown, archive.shown + ":" + c.entry);
    if (c.naming == EntryNaming::named) {
      EXPECT_EQ(entry.error, "");
      EXPECT_EQ(entry.names.message_file_in_errors, entry.shown);
      EXPECT_EQ(run::report_files(entry.names, {}).results, c.results);
    } else if (c.naming == EntryNaming::refused) {
      EXPECT_EQ(entry.error, c.results);
    }
  }
}

struct AfterOpeningCase {
  const char* what;
  std::string given;     // the path, the label of standard input, or the argument
  bool standard_input;
  bool argument;         // the console run's argument
  bool compressed;       // what the bytes turned out to be
  std::string output;    // -o DIR
  std::string results;   // the results file then, or the error
};

TEST(Naming, OnceOpenATargetOrTheArgumentIsNamedByWhatItsBytesAre) {
  const std::vector<AfterOpeningCase> cases{
      {"compressed: stays without its suffix", "in/jan.cap.gz", false, false, true, "", "IN/JANSRT.CAP"},
      {"not compressed: takes its own name back", "in/jan.cap.gz", false, false, false, "", "IN/JAN.CSRT.GZ"},
      {"not compressed, into DIR", "in/jan.cap.gz", false, false, false, "out", "OUT/JAN.CSRT.GZ"},
      {"standard input: its label's name back", "mail/feb.msg.xz", true, false, false, "", "FEB.MSRT.XZ"},
      {"no suffix: nothing to do", "in/jan.cap", false, false, false, "", "IN/JANSRT.CAP"},
      {"the argument, compressed: without its suffix", "c:\\bbs\\mar.cap.gz", false, true, true, "",
       "C:\\BBS\\MARSRT.CAP"},
      {"the argument, compressed, into DIR", "mar.cap.gz", false, true, true, "out", "OUT/MARSRT.CAP"},
      {"the argument, not compressed", "mar.cap.gz", false, true, false, "", "MARSRT.CAP.GZ"},
  };
  for (const AfterOpeningCase& c : cases) {
    SCOPED_TRACE(c.what);
    const run::OutputFolder output(c.output);
    run::Target target;
    if (c.argument) {
      std::string error;
      ASSERT_TRUE(run::name_argument(c.given, output, target.names, error));
    } else {
      target = c.standard_input ? run::name_standard_input(c.given, output, true)
                                : run::name_path(c.given, output, {}, true);
    }
    const std::string typed = target.names.message_file_as_typed;
    EXPECT_TRUE(run::name_after_opening(target, c.compressed, c.argument, output));
    EXPECT_EQ(target.error, "");
    EXPECT_EQ(run::report_files(target.names, {}).results, c.results);
    // The file opened stays the one given (standard input is opened by its "-").
    if (!c.standard_input) {
      EXPECT_EQ(target.names.message_file_as_typed, typed);
    }
  }
}

TEST(Naming, ANameLeftWithoutExtensionByItsSuffixIsTheTargetsError) {
  for (const run::Target& target : {run::name_path("in/notes.gz", run::OutputFolder(), {}, true),
                                    run::name_standard_input("notes.gz", run::OutputFolder(), true)}) {
    SCOPED_TRACE(target.shown);
    EXPECT_EQ(target.error, "BAD FILENAME FORMAT...extension required");
  }
}

}  // namespace
