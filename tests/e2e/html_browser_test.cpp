// The HTML report in a browser driven by its DevTools protocol
// (support/devtools.hpp): Debian's chromium, headless, on the report's own
// files and nothing else. In the page as the browser built it: the marks of
// each class against the run's counts, every index link's target there and
// in view once scrolled to, no script element and no link outside the
// report's pages whatever the messages hold. Without chromium the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/devtools.hpp"
#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::DevtoolsBrowser;
using testing_support::run_wordsnip;
using testing_support::Scratch;
using json = nlohmann::json;

namespace {

const std::string data_file = crlf({"TXT HTM", "Msg", "Subj:", "---", "~~", "Smith", "Lee", "Mary Kay"});

// Messages that try to make markup, a link or a script of their text.
const std::string hostile_capture = crlf({
    "Msg 1", "Subj: <script>alert('Smith')</script>", "Smith wrote <script>document.title='x'</script>", "---",
    "Msg 2", "Subj: </pre></article><a href=\"http://example.invalid/\">Lee</a>", "Lee & \"Smith\" 'q' &amp;",
    "<img src=\"http://example.invalid/x.png\"> <a href=\"file:///etc/passwd\">Smith</a>", "---",
    "Msg 3", "Subj: controls", "\x01\x1b[2J Smith \x7f and bad \xff\xfe UTF-8 \xc3 Lee", "---",
    "Msg 4", "Subj: across", "for Mary", "Kay and Smyth, Smith, lee", "---",
    "Msg 5", "Subj: nobody", "nothing here <b>", "---",
});

// What the page holds as the browser built it: its marks by class, its
// scripts, every link or source that leaves the report's pages (`pages`: a
// pattern of their addresses), and each link of the index to this page with
// its target missing or out of view once scrolled to; the links to other
// pages are listed for the caller to follow.
std::string audit(const std::string& pages) {
  return "(() => {"
         "  const count = s => document.querySelectorAll(s).length;"
         "  const pages = new RegExp(" + json(pages).dump() + ");"
         "  const outside = [], elsewhere = [], missing = [], unseen = [];"
         "  for (const e of document.querySelectorAll('[href],[src],[srcset],[action],[data],[poster],[background]')) {"
         "    for (const name of ['href', 'src', 'srcset', 'action', 'data', 'poster', 'background']) {"
         "      if (!e.hasAttribute(name)) continue;"
         "      const url = new URL(e.getAttribute(name), location.href);"
         "      const page = url.href.replace(/#.*$/, '');"
         "      if (!pages.test(page)) outside.push(e.outerHTML.slice(0, 200));"
         "      else if (page !== location.href.replace(/#.*$/, '')) elsewhere.push(url.href);"
         "    }"
         "  }"
         "  const links = [...document.querySelectorAll('#index a[href^=\"#\"], .pages a[href^=\"#\"]')];"
         "  for (const a of links) {"
         "    const target = document.getElementById(a.getAttribute('href').slice(1));"
         "    if (!target) { missing.push(a.getAttribute('href')); continue; }"
         "    target.scrollIntoView();"
         "    const box = target.getBoundingClientRect();"
         "    if (!(box.top >= -1 && box.top < innerHeight && box.bottom > 0)) unseen.push(a.getAttribute('href'));"
         "  }"
         "  return {plain: count('mark:not([class])'), near: count('mark.near'), also: count('mark.also'),"
         "          rule: count('mark.rule'), marks: count('mark'), scripts: count('script'),"
         "          articles: count('article'), title: document.title, outside, elsewhere: [...new Set(elsewhere)],"
         "          links: links.length, missing, unseen};"
         "})()";
}

// The addresses of a report's pages beside `first` (NAME.HTM, NAME.N.HTM).
std::string pages_of(const std::filesystem::path& first) {
  std::string stem = "file://" + first.string();
  stem.resize(stem.size() - 4);  // less ".HTM"
  std::string pattern = "^";
  for (const char c : stem) {
    if (std::string("\\^$.|?*+()[]{}/").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "(\\.[0-9]+)?\\.HTM$";
}

// Follows a link to another page: the page opens, and its target (if any)
// is there and in view once scrolled to.
void follow(DevtoolsBrowser& browser, const std::string& url) {
  SCOPED_TRACE(url);
  const std::size_t hash = url.find('#');
  browser.open(url.substr(0, hash));
  if (hash == std::string::npos) return;
  const json seen = browser.evaluate(
      "(() => { const t = document.getElementById(" + json(url.substr(hash + 1)).dump() +
      "); if (!t) return 'missing'; t.scrollIntoView(); const b = t.getBoundingClientRect();"
      " return b.top >= -1 && b.top < innerHeight && b.bottom > 0 ? 'seen' : 'unseen'; })()");
  EXPECT_EQ(seen, "seen");
}

// The summary of a --json run: its file line.
json file_line(const std::string& screen) {
  std::size_t at = 0;
  while (at < screen.size()) {
    const std::size_t end = screen.find('\n', at);
    const json line = json::parse(screen.substr(at, end - at), nullptr, false);
    if (!line.is_discarded() && line.value("type", "") == "file") return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return json();
}

TEST(HtmlBrowser, MarksByClassAreTheRunsCountsAndHostileMessagesStayText) {
  if (!DevtoolsBrowser::installed()) GTEST_SKIP() << DevtoolsBrowser::chromium << " is not installed";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int articles;  // the messages with a hit
  };
  const Case cases[] = {
      {"ALL mode", {"-a"}, 4},
      {"FIRST mode", {}, 4},
      {"FIRST mode, every name counted", {"-t"}, 4},
      {"ALL mode with near misses", {"-a", "--fuzzy"}, 4},
      {"ALL mode, no case check", {"-a", "-c"}, 4},
      {"ALL mode by a rule", {"-a", "--rule=smith | lee"}, 4},
      {"FIRST mode by a rule, every name counted", {"-t", "--rule=smith & !lee | \"mary kay\""}, 2},
  };
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", hostile_capture);
  DevtoolsBrowser browser(scratch.dir / "profile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--batch", "--html", "--json", "-E", "utf-8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("capture.txt");
    const auto run = run_wordsnip(scratch, args, "");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const json summary = file_line(run.screen);
    ASSERT_TRUE(summary.is_object()) << run.screen;
    const long long matched = summary.at("names_matched").get<long long>();
    ASSERT_GT(matched, 0);

    const std::filesystem::path page = scratch.dir / "CAPTUSRT.TXT.HTM";
    browser.open("file://" + page.string());
    const json seen = browser.evaluate(audit(pages_of(page)));
    EXPECT_EQ(seen.at("scripts"), 0);
    EXPECT_EQ(seen.at("outside"), json::array()) << "no link or source leaves the report";
    EXPECT_EQ(seen.at("title"), "Results of searching CAPTURE.TXT") << "no message's script ran";
    EXPECT_EQ(seen.at("articles"), c.articles);
    const bool by_rule =
        std::any_of(c.options.begin(), c.options.end(), [](const std::string& o) { return o.rfind("--rule", 0) == 0; });
    const long long hits = seen.at("plain").get<long long>() + seen.at("near").get<long long>() +
                           seen.at("rule").get<long long>();
    EXPECT_EQ(hits, matched) << seen.dump();
    EXPECT_EQ(seen.at(by_rule ? "plain" : "rule"), 0) << seen.dump();
    if (by_rule) {
      EXPECT_EQ(seen.at("rule").get<long long>() + seen.at("near").get<long long>(), matched);
    }
    // With the tally, every name counted is marked: the hits and ALL mode's others.
    if (summary.contains("tally")) {
      long long tallied = 0;
      for (const json& row : summary.at("tally")) tallied += row.at("messages").get<long long>();
      EXPECT_EQ(hits + seen.at("also").get<long long>(), tallied) << seen.dump();
    } else {
      EXPECT_EQ(seen.at("also"), 0);
    }
    EXPECT_GT(seen.at("links").get<long long>(), 0) << seen.dump();
    EXPECT_EQ(seen.at("missing"), json::array());
    EXPECT_EQ(seen.at("unseen"), json::array());
    // The messages' markup is text: the script's words are there to read.
    const json text = browser.evaluate("document.getElementById('m1').textContent.includes(\"<script>document.title='x'</script>\")");
    EXPECT_EQ(text, true);
  }
}

TEST(HtmlBrowser, APageOfTheLargestSizeHasItsIndexLinksInViewAndThePagesLinkedBothWays) {
  if (!DevtoolsBrowser::installed()) GTEST_SKIP() << DevtoolsBrowser::chromium << " is not installed";
  std::vector<std::string> lines;
  const int messages = 5003;
  for (int i = 1; i <= messages; ++i) {
    for (const std::string& line : {"Msg " + std::to_string(i), std::string("Subj: n"),
                                    std::string(i % 7 == 0 ? "to Smith and Lee" : "to Smith"), std::string("---")}) {
      lines.push_back(line);
    }
  }
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("capture.txt", crlf(lines));
  const auto run = run_wordsnip(scratch, {"--batch", "--html", "--json", "-a", "capture.txt"}, "");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  const long long matched = file_line(run.screen).at("names_matched").get<long long>();

  DevtoolsBrowser browser(scratch.dir / "profile");
  long long marks = 0;
  std::vector<std::string> elsewhere;
  for (const char* name : {"CAPTUSRT.TXT.HTM", "CAPTUSRT.TXT.2.HTM"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path page = scratch.dir / name;
    browser.open("file://" + page.string());
    const json seen = browser.evaluate(audit(pages_of(scratch.dir / "CAPTUSRT.TXT.HTM")));
    marks += seen.at("marks").get<long long>();
    EXPECT_EQ(seen.at("plain"), seen.at("marks"));
    EXPECT_EQ(seen.at("outside"), json::array());
    EXPECT_EQ(seen.at("missing"), json::array());
    EXPECT_EQ(seen.at("unseen"), json::array());
    const bool first = std::string(name) == "CAPTUSRT.TXT.HTM";
    EXPECT_EQ(seen.at("articles"), first ? 5000 : 3);
    // The first page's index: SMITH's first 1,000 links and LEE's, and the link to its messages.
    EXPECT_EQ(seen.at("links"), first ? 1000 + 714 + 1 : 0);
    for (const json& url : seen.at("elsewhere")) elsewhere.push_back(url.get<std::string>());
  }
  EXPECT_EQ(marks, matched);
  // The first page links the second, which links the index back.
  const std::string folder = "file://" + scratch.dir.string() + "/";
  EXPECT_NE(std::find(elsewhere.begin(), elsewhere.end(), folder + "CAPTUSRT.TXT.2.HTM"), elsewhere.end());
  EXPECT_NE(std::find(elsewhere.begin(), elsewhere.end(), folder + "CAPTUSRT.TXT.HTM#index"), elsewhere.end());
  for (const std::string& url : elsewhere) follow(browser, url);
}

}  // namespace
