// The HTML report's headings through the built binary: a message's fields as
// read (from, to, date, area), escaped, the missing ones left out; the rule
// that accepted a message, its marks apart from plain hits and near misses,
// and the index saying which names came by it. Without field entries and
// without a rule a heading is as it always was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

using testing_support::crlf;
using testing_support::run_wordsnip;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Scratch;

namespace {

const std::string data_file = crlf({"CAP", "Msg #", "Subj:", "--- End", "~~", "Smith", "Lee", "Jones"});

const std::string entries = R"([bbs]
extensions = ["CAP"]
area = "Conf:"
date = "Date:"
date_layout = "MM-DD-YY"
from = "From:"
to = "To:"
header_lines = 3
)";

// Message 1 has every field, with markup in them; message 2 only its sender;
// message 3 none; message 4 holds Smith alone.
const std::string capture = crlf({
    "Capture started",
    "Msg #1  Conf: (3) <b>Chit</b>  Date: 12-19-90", "From: JOHN \"Q\" & SMITH  To: <script>x</script>",
    "Subj: one", "Smith met Lee", "--- End",
    "Msg #2", "From: MARY KAY", "Subj: two", "Lee and Smith", "--- End",
    "Msg #3", "", "Subj: three", "Smith, Lee, Smyth", "--- End",
    "Msg #4", "From: DAVE", "Subj: four", "only Smith", "--- End",
});

long long count_of(const std::string& text, const std::string& needle) {
  long long count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

// The heading of message N: from its <article> to its </h2>.
std::string heading_of(const std::string& page, int message) {
  const std::size_t at = page.find("<article id=\"m" + std::to_string(message) + "\">");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</h2>", at) + 5 - at);
}

RunResult run_html(Scratch& scratch, std::vector<std::string> options, const RunOptions& run_options = {}) {
  std::vector<std::string> args{"--batch", "--html"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("night.cap");
  return run_wordsnip(scratch, args, "", run_options);
}

TEST(HtmlHeadings, TheFieldsAsReadStandInTheHeadingEscapedAndTheMissingLeftOut) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("night.cap", capture);
  // Without field entries: the heading as it always was.
  RunResult run = run_html(scratch, {"-a"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::string page = scratch.read("NIGHTSRT.CAP.HTM");
  EXPECT_EQ(heading_of(page, 1), "<article id=\"m1\"><h2><a href=\"#m1\">Message 1</a> \xE2\x80\x94 names found: SMITH, LEE</h2>");
  EXPECT_EQ(page.find("class=\"fields\""), std::string::npos);
  EXPECT_EQ(page.find("class=\"rule\""), std::string::npos);

  // wordsnip.toml beside the data file, --fields and $WORDSNIP_FIELDS alike.
  const std::string expected_first =
      "<article id=\"m1\"><h2><a href=\"#m1\">Message 1</a> \xE2\x80\x94 names found: SMITH, LEE<span class=\"fields\">"
      "<span class=\"field\"><span class=\"label\">From:</span> JOHN &quot;Q&quot; &amp; SMITH</span>"
      "<span class=\"field\"><span class=\"label\">To:</span> &lt;script&gt;x&lt;/script&gt;</span>"
      "<span class=\"field\"><span class=\"label\">Date:</span> 12-19-90</span>"
      "<span class=\"field\"><span class=\"label\">Area:</span> (3) &lt;b&gt;Chit&lt;/b&gt;</span></span></h2>";
  struct Way {
    const char* what;
    std::string file;  // where the entries are written
    std::vector<std::string> options;
    std::map<std::string, std::string> env;
  };
  const Way ways[] = {
      {"beside the data file", "wordsnip.toml", {"-a"}, {}},
      {"--fields", "mine.toml", {"-a", "--fields=mine.toml"}, {}},
      {"WORDSNIP_FIELDS, on four threads", "env.toml", {"-a"}, {{"WORDSNIP_FIELDS", "env.toml"}, {"WORDSNIP_THREADS", "4"}}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Scratch with;
    with.write("WORDSNIP.DAT", data_file);
    with.write("night.cap", capture);
    with.write(way.file, entries);
    RunOptions options;
    options.env = way.env;
    run = run_html(with, way.options, options);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    page = with.read("NIGHTSRT.CAP.HTM");
    EXPECT_EQ(heading_of(page, 1), expected_first);
    EXPECT_EQ(heading_of(page, 2),
              "<article id=\"m2\"><h2><a href=\"#m2\">Message 2</a> \xE2\x80\x94 names found: SMITH, LEE<span class=\"fields\">"
              "<span class=\"field\"><span class=\"label\">From:</span> MARY KAY</span></span></h2>");
    EXPECT_EQ(heading_of(page, 3), "<article id=\"m3\"><h2><a href=\"#m3\">Message 3</a> \xE2\x80\x94 names found: SMITH, LEE</h2>");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The results file is the one without --html.
    const std::string results = with.read("NIGHTSRT.CAP");
    std::vector<std::string> plain{"--batch"};
    plain.insert(plain.end(), way.options.begin(), way.options.end());
    plain.push_back("night.cap");
    ASSERT_EQ(run_wordsnip(with, plain, "", options).exit_status, 0);
    EXPECT_EQ(with.read("NIGHTSRT.CAP"), results);
  }
}

TEST(HtmlHeadings, ARulesHitsAreMarkedApartAndTheIndexSaysWhichNamesCameByIt) {
  Scratch scratch;
  scratch.write("WORDSNIP.DAT", data_file);
  scratch.write("night.cap", capture);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    long long rule_marks;  // class "rule"
  };
  // Messages 1 to 3 hold Smith and Lee; message 3's Smyth is a near miss of Smith.
  const Case cases[] = {
      {"ALL mode", {"-a", "--rule=smith & lee"}, 6},
      {"FIRST mode", {"--rule=smith & (\"lee\" | jones)"}, 6},
      {"FIRST mode, every name counted", {"-t", "--rule=smith & lee"}, 6},
      {"ALL mode, near misses", {"-a", "--fuzzy", "--rule=smith & lee & !jones"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = run_html(scratch, c.options);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.screen.find("4 messages, 3 with a hit, 6 names matched"), std::string::npos) << run.screen;
    const std::string page = scratch.read("NIGHTSRT.CAP.HTM");
    EXPECT_EQ(count_of(page, "<mark class=\"rule\""), c.rule_marks);
    EXPECT_EQ(count_of(page, "<mark title="), 0) << "no hit of a rule is marked as a plain hit";
    EXPECT_EQ(page.find("id=\"m4\""), std::string::npos) << "message 4 fails the rule";
    const std::string rule = c.options.back().substr(7);
    std::string escaped;
    for (const char ch : rule) escaped += ch == '&' ? std::string("&amp;") : ch == '"' ? std::string("&quot;") : std::string(1, ch);
    EXPECT_EQ(count_of(page, "<span class=\"byrule\"> \xE2\x80\x94 by the rule <code>" + escaped + "</code></span>"), 3);
    EXPECT_NE(page.find("<p class=\"rule\">Every message of these pages was accepted by the rule <code>" + escaped), std::string::npos);
    EXPECT_EQ(count_of(page, "<tr class=\"rule\"><td>"), 2) << "SMITH and LEE came by the rule";
    EXPECT_NE(page.find("<tr class=\"rule\"><td>SMITH<span class=\"tag\">by the rule</span>"), std::string::npos);
  }
}

}  // namespace
