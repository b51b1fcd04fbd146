// The HTML report (--html) through the built binary, and as a browser shows
// it: Debian's chromium, headless, on the report's own file and nothing else
// (every host name resolves to none, so the page could reach no network even
// if it asked). The marks are counted in the page the browser built, against
// the run's count of names found; the index's links must reach their anchors;
// a hostile message must stay text. Without chromium the browser's tests skip.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::Scratch;

namespace {

const char* const chromium = "/usr/bin/chromium";

bool have_browser() { return std::filesystem::exists(chromium); }

// The page as the browser built it (its DOM, serialized), from file:// only.
std::string rendered(const Scratch& scratch, const std::string& page) {
  const std::filesystem::path file = scratch.dir / page;
  const std::filesystem::path out = scratch.dir / "dom.out";
  const std::string command = std::string(chromium) +
                              " --headless --disable-gpu --no-sandbox --no-first-run --disable-extensions"
                              " --host-resolver-rules='MAP * ~NOTFOUND' --proxy-server=127.0.0.1:9"
                              " --user-data-dir='" + (scratch.dir / "profile").string() + "'"
                              " --dump-dom 'file://" + file.string() + "' >'" + out.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string dom = scratch.read("dom.out");
  std::filesystem::remove_all(scratch.dir / "profile");
  std::filesystem::remove(out);
  return dom;
}

long long count_of(const std::string& text, const std::string& needle) {
  long long count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

// The marks of names found: every <mark> but ALL mode's lighter ones.
long long hit_marks(const std::string& page) {
  return count_of(page, "<mark>") + count_of(page, "<mark title=") + count_of(page, "<mark class=\"near\"");
}

// "names matched" of a batch's summary line.
long long names_matched(const std::string& summary) {
  std::size_t at = summary.find(" names matched");
  if (at == std::string::npos) at = summary.find(" name matched");
  if (at == std::string::npos) return -1;
  std::size_t begin = at;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(summary[begin - 1]))) --begin;
  return begin == at ? -1 : std::stoll(summary.substr(begin, at - begin));
}

// The numbers N of `before`N`after` in `page`, as "mN".
std::set<std::string> numbered(const std::string& page, const std::string& before, const std::string& after) {
  std::set<std::string> found;
  for (std::size_t at = page.find(before); at != std::string::npos; at = page.find(before, at + 1)) {
    std::size_t end = at + before.size();
    while (end < page.size() && std::isdigit(static_cast<unsigned char>(page[end]))) ++end;
    if (end > at + before.size() && page.compare(end, after.size(), after) == 0) {
      found.insert("m" + page.substr(at + before.size(), end - at - before.size()));
    }
  }
  return found;
}

// Every in-page link's target (#mN) of `page`.
std::set<std::string> link_targets(const std::string& page) { return numbered(page, "href=\"#m", "\""); }

// The index of a page: its <nav>.
std::string index_of(const std::string& page) {
  const std::size_t at = page.find("<nav id=\"index\">");
  return at == std::string::npos ? std::string() : page.substr(at);
}

std::set<std::string> ids(const std::string& page) { return numbered(page, "id=\"m", "\""); }

const std::string data_file = crlf({"TXT HTM", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "Mary Kay"});

// Messages that try to make markup, a link or a script of their text.
const std::string hostile_capture = crlf({
    "Msg 1", "Subj: <script>alert('Smith')</script>", "Smith wrote <script>document.title='x'</script>", "---",
    "Msg 2", "Subj: </pre></article><a href=\"http://example.invalid/\">Lee</a>", "Lee & \"Smith\" 'q' &amp;",
    "---",
    "Msg 3", "Subj: controls", "\x01\x1b[2J Smith \x7f and bad \xff\xfe UTF-8 \xc3 Lee", "---",
    "Msg 4", "Subj: across", "for Mary", "Kay and Smyth, Smith, lee", "---",
    "Msg 5", "Subj: nobody", "nothing here <b>", "---",
});

TEST(HtmlReport, HostileMessagesRenderAsTextWithEveryNameFoundMarked) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"ALL mode", {"-a"}},
      {"FIRST mode", {}},
      {"FIRST mode, every name counted", {"-t"}},
      {"ALL mode with near misses", {"-a", "--fuzzy"}},
      {"ALL mode, no case check", {"-a", "-c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("WORDSNIP.DAT", data_file);
    scratch.write("capture.txt", hostile_capture);
    std::vector<std::string> args{"--batch", "-E", "utf-8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("capture.txt");
    const auto plain = run_wordsnip(scratch, args, "");
    ASSERT_EQ(plain.exit_status, 0) << plain.errors;
    const std::string results = scratch.read("CAPTUSRT.TXT");
    ASSERT_FALSE(scratch.exists("CAPTUSRT.TXT.HTM"));

    args.insert(args.begin() + 1, "--html");
    const auto run = run_wordsnip(scratch, args, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(scratch.read("CAPTUSRT.TXT"), results) << "the results file is the same with --html";
    EXPECT_NE(run.screen.find("wrote CAPTUSRT.TXT CAPTUSRT.TXT.HTM"), std::string::npos) << run.screen;
    const long long matched = names_matched(run.screen);
    ASSERT_GT(matched, 0) << run.screen;

    const std::string page = scratch.read("CAPTUSRT.TXT.HTM");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<a href=\"http"), std::string::npos);
    EXPECT_EQ(page.find('\x1b'), std::string::npos);
    EXPECT_EQ(page.find('\xff'), std::string::npos);
    EXPECT_EQ(hit_marks(page), matched);
    EXPECT_EQ(page.find("id=\"m5\""), std::string::npos) << "a message without a hit is not on the page";

    if (!have_browser()) continue;
    const std::string dom = rendered(scratch, "CAPTUSRT.TXT.HTM");
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<a href=\"http"), std::string::npos);
    EXPECT_EQ(dom.find("<b>"), std::string::npos);
    EXPECT_NE(dom.find("&lt;script&gt;document.title="), std::string::npos) << "the script stays text";
    EXPECT_EQ(count_of(dom, "<article"), 4);
    EXPECT_EQ(hit_marks(dom), matched);
    const std::set<std::string> targets = link_targets(index_of(dom));
    EXPECT_FALSE(targets.empty());
    const std::set<std::string> anchors = ids(dom);
    for (const std::string& target : targets) EXPECT_TRUE(anchors.count(target)) << target;
  }
  if (!have_browser()) GTEST_SKIP() << chromium << " is not installed: the page was not rendered";
}

TEST(HtmlReport, PagesOfFiveThousandMessagesAreLinkedFromTheIndex) {
  std::vector<std::string> lines;
  const int messages = 5003;
  for (int i = 1; i <= messages; ++i) {
    for (const std::string& line : {"Msg " + std::to_string(i), std::string("Subj: n"), std::string("to Smith"),
                                    std::string("---")}) {
      lines.push_back(line);
    }
  }
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", crlf(lines));
  const auto run = run_wordsnip(scratch, {"--batch", "--html", "capture.txt"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_NE(run.screen.find("wrote CAPTUSRT.TXT CAPTUSRT.TXT.HTM CAPTUSRT.TXT.2.HTM"), std::string::npos)
      << run.screen;
  EXPECT_FALSE(scratch.exists("CAPTUSRT.TXT.3.HTM"));
  const std::string first = scratch.read("CAPTUSRT.TXT.HTM");
  const std::string second = scratch.read("CAPTUSRT.TXT.2.HTM");
  EXPECT_EQ(count_of(first, "<article"), 5000);
  EXPECT_EQ(count_of(second, "<article"), 3);
  EXPECT_EQ(hit_marks(first) + hit_marks(second), messages);
  EXPECT_NE(first.find("href=\"CAPTUSRT.TXT.2.HTM\""), std::string::npos) << "the index links the page";
  EXPECT_NE(second.find("href=\"CAPTUSRT.TXT.HTM#index\""), std::string::npos) << "the page links the index";

  if (!have_browser()) GTEST_SKIP() << chromium << " is not installed: the pages were not rendered";
  const std::string dom_first = rendered(scratch, "CAPTUSRT.TXT.HTM");
  const std::string dom_second = rendered(scratch, "CAPTUSRT.TXT.2.HTM");
  EXPECT_EQ(hit_marks(dom_first) + hit_marks(dom_second), messages);
  // The index's first 1,000 links of SMITH reach the first page; none is left without its anchor.
  const std::set<std::string> here = link_targets(index_of(dom_first));
  EXPECT_EQ(here.size(), 1000u);
  const std::set<std::string> anchors = ids(dom_first);
  for (const std::string& target : here) EXPECT_TRUE(anchors.count(target)) << target;
  EXPECT_EQ(ids(dom_second), (std::set<std::string>{"m5001", "m5002", "m5003"}));
}

TEST(HtmlReport, NamedAfterTheResultsFileInDirAndInTheClashCheck) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", hostile_capture);
  std::filesystem::create_directory(scratch.dir / "out");
  const auto run = run_wordsnip(scratch, {"--batch", "--html", "-o", "out", "capture.txt"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(scratch.exists("out/CAPTUSRT.TXT.HTM"));
  EXPECT_FALSE(scratch.exists("CAPTUSRT.TXT.HTM"));

  // A capture that has the HTML report's name is not searched in the same batch.
  scratch.write("CAPTUSRT.TXT.HTM", hostile_capture);
  const auto clash = run_wordsnip(scratch, {"--batch", "--html", "capture.txt", "CAPTUSRT.TXT.HTM"}, "");
  EXPECT_EQ(clash.exit_status, 2) << clash.screen;
  EXPECT_NE((clash.screen + clash.errors).find("it is report file"), std::string::npos) << clash.screen << clash.errors;
  EXPECT_EQ(scratch.read("CAPTUSRT.TXT.HTM").find("<!DOCTYPE html>"), 0u);

  // At the console, the same page beside the results.
  Scratch console;
  console.write("WORDSNIP.DAT", data_file);
  console.write("capture.txt", hostile_capture);
  const auto at_console = run_wordsnip(console, {"--html", "capture.txt"}, "N\r");
  EXPECT_EQ(at_console.exit_status, 0) << at_console.errors << at_console.screen;
  EXPECT_EQ(console.read("CAPTUSRT.TXT.HTM").find("<!DOCTYPE html>"), 0u);
}

}  // namespace

namespace {

// The report without its run line, which holds the time of the run.
std::string without_run_line(std::string page) {
  const std::size_t at = page.find("<p class=\"run\">");
  if (at != std::string::npos) page.erase(at, page.find("</p>", at) - at);
  return page;
}

TEST(HtmlThreads, TheReportOnSearchThreadsIsTheOneThreadReport) {
  // Messages of one to five lines with names, near misses, spellings, markup
  // and bytes of every kind, searched on 1 and on 4 threads in small jobs.
  std::mt19937 random(3301);
  const std::vector<std::string> words = {"Smith", "Smyth", "lee", "Lee", "Mary", "Kay", "<b>", "&amp;", "\x1b",
                                          "\xc3\xa9", "\xff", "Smiths", "the", "SMITH", "Mary Kay"};
  std::vector<std::string> lines;
  for (int m = 1; m <= 3000; ++m) {
    lines.push_back("Msg " + std::to_string(m));
    lines.push_back("Subj: s");
    const std::size_t body = 1 + random() % 5;
    for (std::size_t l = 0; l < body; ++l) {
      std::string line;
      for (std::size_t w = random() % 8; w-- > 0;) line += words[random() % words.size()] + " ";
      lines.push_back(line);
    }
    lines.push_back("---");
  }
  const std::string capture = crlf(lines);
  const std::vector<std::vector<std::string>> option_sets = {
      {"-a"}, {}, {"-t"}, {"-a", "--fuzzy"}, {"--variants", "-e", "Smith|Smyth", "-e", "Mary Kay", "-a"}};
  for (const std::vector<std::string>& options : option_sets) {
    std::string pages[2];
    long long matched[2] = {-1, -1};
    for (const int threads : {1, 4}) {
      Scratch scratch;
      scratch.write("WORDSNIP.DAT", data_file);
      scratch.write("capture.txt", capture);
      std::vector<std::string> args{"--batch", "--html", "-E", "utf-8"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back("capture.txt");
      testing_support::RunOptions run_options;
      run_options.env["WORDSNIP_THREADS"] = std::to_string(threads);
      run_options.env["WORDSNIP_BATCH_BYTES"] = "4096";
      run_options.env["WORDSNIP_SEGMENT_BYTES"] = "8192";
      const auto run = run_wordsnip(scratch, args, "", run_options);
      ASSERT_EQ(run.exit_status, 0) << run.errors;
      const int i = threads == 1 ? 0 : 1;
      pages[i] = without_run_line(scratch.read("CAPTUSRT.TXT.HTM"));
      matched[i] = names_matched(run.screen);
    }
    ASSERT_GT(matched[0], 0);
    EXPECT_EQ(pages[1], pages[0]) << options.size();
    EXPECT_EQ(matched[1], matched[0]);
    EXPECT_EQ(hit_marks(pages[0]), matched[0]);
  }
}

}  // namespace
