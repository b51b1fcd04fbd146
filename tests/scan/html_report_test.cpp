// The HTML report's pages as its page thread writes them: the same bytes,
// page for page, as the pages written by the thread that adds the messages,
// whether the messages come made (as the search threads make them) or are
// made by the report; and a page that cannot be created fails once, with the
// pages before it kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "scan/html_report.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::Scratch;

const std::vector<std::string> names = {"SMITH", "LEE", "MARY KAY", "O'NEIL"};

// A message of the view's layout (each line followed by one blank), its
// hits at the places where the names were put in.
struct Message {
  std::string text;
  std::vector<std::uint32_t> starts;
  scan::MessageHits hits;

  scan::MessageView view() const {
    return {.text = text.data(), .starts = starts.data(), .n = static_cast<int>(starts.size()) - 1,
            .subject_position = 0, .gap = 1};
  }
};

// Messages of one to `longest` lines, about two in three with a hit (ALL
// mode's positions in the joined text), with markup and high bytes.
std::vector<Message> messages(int count, std::size_t longest, unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> words = {"the", "<b>", "&amp;", "\xC9\xCD\xBB", "board", "\x1b[0m", "\"q\""};
  std::vector<Message> out;
  for (int m = 0; m < count; ++m) {
    Message message;
    message.starts.push_back(0);
    const std::size_t lines = 1 + random() % longest;
    for (std::size_t l = 0; l < lines; ++l) {
      for (std::size_t w = random() % 12; w-- > 0;) {
        if (random() % 5 == 0) {
          const auto name = static_cast<std::uint32_t>(random() % names.size());
          bool again = false;
          for (const scan::Hit& hit : message.hits.found) again = again || hit.name == name;
          if (!again) {
            message.hits.found.push_back({name, static_cast<std::uint32_t>(message.text.size())});
          }
          message.text += names[name];
        } else {
          message.text += words[random() % words.size()];
        }
        message.text += ' ';
      }
      message.text += ' ';  // the blank behind the line
      message.starts.push_back(static_cast<std::uint32_t>(message.text.size()));
    }
    if (random() % 3 == 0) message.hits.found.clear();
    std::sort(message.hits.found.begin(), message.hits.found.end(),
              [](const scan::Hit& a, const scan::Hit& b) { return a.name < b.name; });
    out.push_back(std::move(message));
  }
  return out;
}

struct Written {
  std::vector<std::string> files;  // the leaves of the pages, as created
  std::vector<std::string> pages;  // their bytes
  std::vector<std::string> failures;
};

// The messages through a report of `page_size` messages a page, on its page
// thread or not, made beforehand (as a search thread makes them) or not.
Written write_pages(const Scratch& scratch, std::vector<Message> list, long long page_size, bool page_thread,
                    bool made) {
  const auto marking = std::make_shared<const scan::HtmlMarking>(scan::HtmlMarking{.names = names});
  scan::HtmlReport report;
  const std::string path = (scratch.dir / "CAPTSRT.TXT.HTM").string();
  report.create({.name = "CAPTSRT.TXT.HTM", .path = path, .searched = "capt.txt", .run_line = "wordsnip -a",
                 .page_size = page_size, .page_thread = page_thread},
                base::FileGuard());
  report.use_marking(marking);
  Written written;
  for (Message& message : list) {
    if (made && message.hits.any()) scan::append_html_message(message.hits.html, message.view(), message.hits, *marking);
    try {
      report.add(message.view(), message.hits, names);
    } catch (const base::Failure& failure) {
      written.failures.push_back(failure.description() + " " + failure.where());
    }
    EXPECT_TRUE(message.hits.html.empty()) << "the made text is taken, not copied";
  }
  try {
    report.close(names);
  } catch (const base::Failure& failure) {
    written.failures.push_back(failure.description() + " " + failure.where());
  }
  for (const std::string& file : report.created_files()) {
    const std::string leaf = std::filesystem::path(file).filename().string();
    written.files.push_back(leaf);
    written.pages.push_back(scratch.read(leaf));
  }
  return written;
}

TEST(HtmlPages, ThePageThreadWritesTheBytesOfThePagesWrittenInLine) {
  struct Case {
    const char* what;
    int messages;
    std::size_t longest;  // lines
    long long page_size;
  };
  const Case cases[] = {
      {"one page, one batch", 40, 4, 5000},
      {"pages of 7 over many batches", 3000, 6, 7},
      {"long messages past the queue's bound", 300, 2000, 40},
      {"no message with a hit", 0, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Message> list = messages(c.messages, c.longest, 97);
    Scratch in_line, on_thread, on_thread_made;
    const Written want = write_pages(in_line, list, c.page_size, false, false);
    ASSERT_TRUE(want.failures.empty());
    ASSERT_FALSE(want.pages.empty());
    for (const auto& [scratch, made] : {std::pair{&on_thread, false}, std::pair{&on_thread_made, true}}) {
      const Written got = write_pages(*scratch, list, c.page_size, true, made);
      EXPECT_TRUE(got.failures.empty());
      EXPECT_EQ(got.files, want.files);
      ASSERT_EQ(got.pages.size(), want.pages.size());
      for (std::size_t i = 0; i < want.pages.size(); ++i) EXPECT_TRUE(got.pages[i] == want.pages[i]) << want.files[i];
    }
  }
}

TEST(HtmlPages, APageThatCannotBeCreatedFailsOnceAndThePagesBeforeItStay) {
  const std::vector<Message> list = messages(400, 3, 5);
  for (const bool page_thread : {false, true}) {
    SCOPED_TRACE(page_thread ? "on the page thread" : "in line");
    Scratch scratch;
    // The third page's name is taken by a folder.
    std::filesystem::create_directory(scratch.dir / "CAPTSRT.TXT.3.HTM");
    const Written got = write_pages(scratch, list, 10, page_thread, page_thread);
    ASSERT_EQ(got.failures.size(), 1u);
    EXPECT_NE(got.failures[0].find("CAPTSRT.TXT.3.HTM"), std::string::npos) << got.failures[0];
    ASSERT_EQ(got.files, (std::vector<std::string>{"CAPTSRT.TXT.HTM", "CAPTSRT.TXT.2.HTM"}));
    // Both pages hold their ten messages and are closed as pages are.
    for (const std::string& page : got.pages) {
      std::size_t articles = 0;
      for (std::size_t at = page.find("<article "); at != std::string::npos; at = page.find("<article ", at + 1)) {
        ++articles;
      }
      EXPECT_EQ(articles, 10u);
      EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    }
  }
}

}  // namespace
