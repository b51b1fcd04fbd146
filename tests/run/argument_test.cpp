// The command-line argument: message file name, extension, output base and
// the report file names; and the two ways an argument is refused.
#include <gtest/gtest.h>

#include <string>

#include "run/argument.hpp"

namespace {

// Turns command-line text and file paths into message file and report names, and checks the
// outcome against tables of expected strings. The input goes through parse_argument or
// names_of_path, which fill an ArgumentNames, or return false and set an error text. The report
// helpers then read that filled object, so a successful parse has to come first, and
// put_reports_in may redirect it in between. The two entry points split differently:
// parse_argument takes one word and cuts at its first dot, while names_of_path takes the whole
// string and cuts at the last dot of the last path part.
struct ArgumentCase {
  std::string typed;
  std::string message_file;
  std::string extension;
  std::string output_base;
  std::string results_file;
};

// Registered by the instantiation below as Examples/Argument, so the plain TEST further down that
// also uses the name Argument forms a suite of its own.
class Argument : public ::testing::TestWithParam<ArgumentCase> {};

// The error text is preset to a marker to prove that success leaves it alone. ASSERT_TRUE stops a
// refused case here, before names that were not filled are compared.
TEST_P(Argument, NamesFormed) {
  const ArgumentCase& c = GetParam();
  run::ArgumentNames names;
  std::string error = "untouched";
  ASSERT_TRUE(run::parse_argument(c.typed, names, error)) << c.typed;
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(names.message_file, c.message_file);
  EXPECT_EQ(names.extension, c.extension);
  EXPECT_EQ(names.output_base, c.output_base);
  EXPECT_EQ(run::report_file_name(names, "SRT"), c.results_file);
}

// The output base is the directory or colon prefix plus at most five bytes of the name part, and a
// report name is base, three letters, dot, extension. So "capture.txt" gives CAPTU and then
// CAPTUSRT.TXT. Because the first dot splits, "c:\bbs.dir\file.txt" has base C:\BBS and extension
// DIR\FILE.TXT. Leading spaces are skipped but a tab is not: it takes one of the five places. A
// space, CR or NUL ends the word, and the NUL case passes its length of 16 because a plain literal
// would stop at the NUL. Only a..z change case; bytes above 127 stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Examples, Argument,
    ::testing::Values(
        ArgumentCase{"capture.txt", "CAPTURE.TXT", "TXT", "CAPTU", "CAPTUSRT.TXT"},
        ArgumentCase{"  C:\\BBS\\CAPTURE.TXT", "C:\\BBS\\CAPTURE.TXT", "TXT", "C:\\BBS\\CAPTU", "C:\\BBS\\CAPTUSRT.TXT"},
        ArgumentCase{"c:\\bbs\\mail.cap", "C:\\BBS\\MAIL.CAP", "CAP", "C:\\BBS\\MAIL", "C:\\BBS\\MAILSRT.CAP"},
        ArgumentCase{"A:MESSAGES.MSG", "A:MESSAGES.MSG", "MSG", "A:MESSA", "A:MESSASRT.MSG"},
        ArgumentCase{"c:msg.txt", "C:MSG.TXT", "TXT", "C:MSG", "C:MSGSRT.TXT"},
        ArgumentCase{"msgs.txt extra words", "MSGS.TXT", "TXT", "MSGS", "MSGSSRT.TXT"},
        ArgumentCase{"news.tx", "NEWS.TX", "TX", "NEWS", "NEWSSRT.TX"},
        ArgumentCase{".txt", ".TXT", "TXT", "", "SRT.TXT"},
        ArgumentCase{"c:\\bbs.dir\\file.txt", "C:\\BBS.DIR\\FILE.TXT", "DIR\\FILE.TXT", "C:\\BBS",
                     "C:\\BBSSRT.DIR\\FILE.TXT"},
        // Further cases of the same rules.
        ArgumentCase{"..\\msgs\\file.txt", "..\\MSGS\\FILE.TXT", ".\\MSGS\\FILE.TXT", "", "SRT..\\MSGS\\FILE.TXT"},
        ArgumentCase{"abcdesrt.txt", "ABCDESRT.TXT", "TXT", "ABCDE", "ABCDESRT.TXT"},
        ArgumentCase{"mail.cap   ", "MAIL.CAP", "CAP", "MAIL", "MAILSRT.CAP"},
        ArgumentCase{"capture.txt\rrest", "CAPTURE.TXT", "TXT", "CAPTU", "CAPTUSRT.TXT"},
        ArgumentCase{std::string("capture.txt\0rest", 16), "CAPTURE.TXT", "TXT", "CAPTU", "CAPTUSRT.TXT"},
        ArgumentCase{"\tcapture.txt", "\tCAPTURE.TXT", "TXT", "\tCAPT", "\tCAPTSRT.TXT"},
        ArgumentCase{"\x81ml\x84ut.txt", "\x81ML\x84UT.TXT", "TXT", "\x81ML\x84U", "\x81ML\x84USRT.TXT"},
        ArgumentCase{"a:b:longname.txt", "A:B:LONGNAME.TXT", "TXT", "A:B:LONGN", "A:B:LONGNSRT.TXT"},
        // A name part in UTF-8 is cut before a character that does not fit
        // whole; one that is not UTF-8 (code page 437) keeps five bytes.
        ArgumentCase{"\xC3\xA9\xC3\xA9\xC3\xA9.cap", "\xC3\xA9\xC3\xA9\xC3\xA9.CAP", "CAP", "\xC3\xA9\xC3\xA9",
                     "\xC3\xA9\xC3\xA9SRT.CAP"},
        ArgumentCase{"bbs/abcd\xC3\xA9.cap", "BBS/ABCD\xC3\xA9.CAP", "CAP", "BBS/ABCD", "BBS/ABCDSRT.CAP"},
        ArgumentCase{"a\xF0\x9F\x98\x80" "b.cap", "A\xF0\x9F\x98\x80" "B.CAP", "CAP", "A\xF0\x9F\x98\x80",
                     "A\xF0\x9F\x98\x80SRT.CAP"},
        ArgumentCase{"\x82t\x82t\x82t.cap", "\x82T\x82T\x82T.CAP", "CAP", "\x82T\x82T\x82", "\x82T\x82T\x82SRT.CAP"},
        ArgumentCase{"abcd\xC3.cap", "ABCD\xC3.CAP", "CAP", "ABCD\xC3", "ABCD\xC3SRT.CAP"},
        ArgumentCase{"abcd\xC3(x.cap", "ABCD\xC3(X.CAP", "CAP", "ABCD\xC3", "ABCD\xC3SRT.CAP"},
        // A backslash rules out the colon rule, wherever the colon stands.
        ArgumentCase{"c:\\x:longname.txt", "C:\\X:LONGNAME.TXT", "TXT", "C:\\X:LON", "C:\\X:LONSRT.TXT"},
        // On Linux "/" separates directories too; the last "/" or "\" counts.
        ArgumentCase{"/home/me/bbs/capture.txt", "/HOME/ME/BBS/CAPTURE.TXT", "TXT", "/HOME/ME/BBS/CAPTU",
                     "/HOME/ME/BBS/CAPTUSRT.TXT"},
        ArgumentCase{"c:/bbs\\sub/mailbox.cap", "C:/BBS\\SUB/MAILBOX.CAP", "CAP", "C:/BBS\\SUB/MAILB",
                     "C:/BBS\\SUB/MAILBSRT.CAP"},
        ArgumentCase{"dir/ab.c", "DIR/AB.C", "C", "DIR/AB", "DIR/ABSRT.C"}));

// The three letters are the only part that differs between reports of one message file, so a
// single parse serves them all.
TEST(Argument, SubjectAndLeftoverNames) {
  run::ArgumentNames names;
  std::string error;
  ASSERT_TRUE(run::parse_argument("capture.txt", names, error));
  EXPECT_EQ(run::report_file_name(names, "SUB"), "CAPTUSUB.TXT");
  EXPECT_EQ(run::report_file_name(names, "LFT"), "CAPTULFT.TXT");
}

struct RefusedCase {
  std::string typed;
  std::string message;
};

class RefusedArgument : public ::testing::TestWithParam<RefusedCase> {};

// Besides the message, a refusal must leave message_file empty, so a caller cannot pick up a
// half-parsed name.
TEST_P(RefusedArgument, ErrorMessage) {
  run::ArgumentNames names;
  std::string error;
  EXPECT_FALSE(run::parse_argument(GetParam().typed, names, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_TRUE(names.message_file.empty());
}

// Both texts are spelled out here instead of being taken from the run constants, so a changed
// wording fails the tests. The path tests near the end use them too: unnamed namespaces in one
// source file are the same namespace.
const std::string missing = "    MISSING SEARCH INFO FILE    ";
const std::string bad = "BAD FILENAME FORMAT...extension required";

// Which message comes out depends on what is left once the word is cut. Nothing left, as when CR
// or NUL comes first, means missing; a word without a dot, or with nothing after it, means a bad
// name. "  capture. txt" is cut at the inner space to "capture.", so its extension is empty and
// the "txt" does not count.
INSTANTIATE_TEST_SUITE_P(Failures, RefusedArgument,
                         ::testing::Values(RefusedCase{"", missing}, RefusedCase{"     ", missing},
                                           RefusedCase{"\r capture.txt", missing},
                                           RefusedCase{std::string("\0x.txt", 6), missing},
                                           RefusedCase{"capture", bad}, RefusedCase{"capture.", bad},
                                           RefusedCase{"  capture. txt", bad}, RefusedCase{"c:\\bbs\\capture", bad},
                                           RefusedCase{"capture\r.txt", bad}));

// The first length includes the padding: 4 spaces, 24 characters of text and 4 spaces make 32.
TEST(RefusedArgument, MessagesHaveTheirLengths) {
  EXPECT_EQ(run::missing_argument_message.size(), 32u);
  EXPECT_EQ(run::bad_name_message.size(), 40u);
  EXPECT_EQ(run::syntax_line, "Syntax = WORDSNIP [d:][path]filename.ext");
}

// Upper-casing applies to the names that are shown, while opening and lookup keep the typed case,
// which matters on a case-sensitive file system.
TEST(ArgumentAsTyped, TheFileIsOpenedAsTypedAndReportsLookedUpInItsDirectory) {
  struct Case {
    std::string typed;
    std::string as_typed;
    std::string report_directory;
  };
  // The report directory is that of the output base, not of the message file:
  // "c:\bbs.dir\file.txt" has base C:\BBS, so its reports belong in "c:\". A colon prefix is not a
  // directory and gives an empty string.
  const Case cases[] = {
      {"  Caps/Bbs.Cap more", "Caps/Bbs.Cap", "Caps/"},
      {"bbs.cap", "bbs.cap", ""},
      {"c:\\bbs.dir\\file.txt", "c:\\bbs.dir\\file.txt", "c:\\"},
      {"a:b:longname.txt", "a:b:longname.txt", ""},
  };
  for (const Case& c : cases) {
    run::ArgumentNames names;
    std::string error;
    ASSERT_TRUE(run::parse_argument(c.typed, names, error)) << c.typed;
    EXPECT_EQ(names.message_file_as_typed, c.as_typed);
    EXPECT_EQ(run::report_directory_as_typed(names), c.report_directory) << c.typed;
  }
}

}  // namespace

namespace {

// A FILE of a batch or a check is a path: named by its last part, its
// extension after that part's last ".", its reports beside it or in the
// report folder given.
struct PathCase {
  std::string path;
  // An empty string is different from null: it is passed on as a folder that adds nothing in front
  // of the report name.
  const char* report_folder;  // null: beside the file
  std::string extension;
  std::string results_file;
  std::string report_directory;  // as typed
};

TEST(PathNames, NamedByTheLastPart) {
  // The five-byte cut applies to the last part without its extension, so earlier dots count as
  // ordinary characters: "jan.cap.gz" leaves "jan.cap", cut to JAN.C, and gives JAN.CSRT.GZ.
  // Spaces do not end a path, hence the extension "CAP EXTRA". Colons have no special role either:
  // "a:b:longname.txt" keeps A:B:L, where parse_argument would keep A:B:LONGN.
  const PathCase cases[] = {
      {"bbs.cap", nullptr, "CAP", "BBSSRT.CAP", ""},
      {"capture.txt", nullptr, "TXT", "CAPTUSRT.TXT", ""},
      {"news.tx", nullptr, "TX", "NEWSSRT.TX", ""},
      {"capture1.text", nullptr, "TEXT", "CAPTUSRT.TEXT", ""},
      {".cap", nullptr, "CAP", "SRT.CAP", ""},
      {"./captures.d/jan.cap", nullptr, "CAP", "./CAPTURES.D/JANSRT.CAP", "./captures.d/"},
      {"old notes/x.cap", nullptr, "CAP", "OLD NOTES/XSRT.CAP", "old notes/"},
      {"bbs.cap extra", nullptr, "CAP EXTRA", "BBSSRT.CAP EXTRA", ""},
      {"jan.cap.gz", nullptr, "GZ", "JAN.CSRT.GZ", ""},
      {"v1.2/bbs.2024.cap", nullptr, "CAP", "V1.2/BBS.2SRT.CAP", "v1.2/"},
      {"/home/Me/Mail.Cap", nullptr, "CAP", "/HOME/ME/MAILSRT.CAP", "/home/Me/"},
      {"a:b:longname.txt", nullptr, "TXT", "A:B:LSRT.TXT", ""},
      {"c:\\bbs.dir\\file.txt", nullptr, "TXT", "C:\\BBS.DIR\\FILESRT.TXT", "c:\\bbs.dir\\"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9.cap", nullptr, "CAP", "\xC3\xA9\xC3\xA9SRT.CAP", ""},
      // Into a report folder, whatever the file's own.
      {"sub/dir/bbs.cap", "out/", "CAP", "OUT/BBSSRT.CAP", "out/"},
      {"tree/a/b/one.cap", "Reports/a/b/", "CAP", "REPORTS/A/B/ONESRT.CAP", "Reports/a/b/"},
      {"bbs.cap", "", "CAP", "BBSSRT.CAP", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    run::ArgumentNames names;
    std::string error = "untouched";
    // A std::string must not be built from a null pointer, so null becomes an empty string here
    // and the call below tests report_folder again to pass nullptr.
    const std::string folder = c.report_folder == nullptr ? std::string() : c.report_folder;
    ASSERT_TRUE(run::names_of_path(c.path, c.report_folder == nullptr ? nullptr : &folder, names, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(names.message_file_as_typed, c.path);
    EXPECT_EQ(names.message_file_in_errors, c.path);
    EXPECT_EQ(names.extension, c.extension);
    EXPECT_EQ(run::report_file_name(names, "SRT"), c.results_file);
    EXPECT_EQ(run::report_directory_as_typed(names), c.report_directory);
    const std::string results = run::report_file_name(names, "SRT");
    // The lookup name is the directory as typed followed by the upper-cased file name, such as
    // "./captures.d/JANSRT.CAP". Cutting by the length of the typed directory works because
    // upper-casing does not change the byte count.
    EXPECT_EQ(run::report_lookup_name(names, results),
              c.report_directory + results.substr(c.report_directory.size()));
  }
}

// A dot in a directory does not count as an extension: "dir.d/capture" has none in its last part,
// and in "dir.d/" the last part itself is empty.
TEST(PathNames, APathWithoutAnExtensionIsRefusedAsTheArgumentIs) {
  for (const std::string path : {"capture", "capture.", "dir.d/capture", "dir.d/", "a.b/c."}) {
    run::ArgumentNames names;
    std::string error;
    EXPECT_FALSE(run::names_of_path(path, nullptr, names, error)) << path;
    EXPECT_EQ(error, bad) << path;
  }
  // An empty path is reported as missing, not as badly named, just like an empty argument.
  run::ArgumentNames names;
  std::string error;
  EXPECT_FALSE(run::names_of_path("", nullptr, names, error));
  EXPECT_EQ(error, missing);
}

TEST(PathNames, TheRunAtTheTerminalMovesItsReportsIntoTheOutputFolder) {
  struct Case {
    std::string typed;
    std::string folder;
    std::string results_file;
  };
  // The new folder replaces the directory or colon prefix, while the shortened name and extension
  // stay: "A:MESSAGES.MSG" with "out/" loses its "A:" and becomes OUT/MESSASRT.MSG.
  const Case cases[] = {
      {"bbs.cap", "out/", "OUT/BBSSRT.CAP"},
      {"caps/capture.txt", "/tmp/r/", "/TMP/R/CAPTUSRT.TXT"},
      {"A:MESSAGES.MSG", "out/", "OUT/MESSASRT.MSG"},
  };
  for (const Case& c : cases) {
    run::ArgumentNames names;
    std::string error;
    ASSERT_TRUE(run::parse_argument(c.typed, names, error));
    // Has to follow a successful parse, since it redirects names that are already formed. The
    // folder is given with its closing slash, the form as_folder produces.
    run::put_reports_in(names, c.folder);
    EXPECT_EQ(run::report_file_name(names, "SRT"), c.results_file) << c.typed;
    EXPECT_EQ(run::report_directory_as_typed(names), c.folder);
  }
  EXPECT_EQ(run::as_folder("out"), "out/");
  EXPECT_EQ(run::as_folder("out/"), "out/");
  // Empty stays empty, because adding a slash would turn the current directory into the root.
  EXPECT_EQ(run::as_folder(""), "");
}

}  // namespace
