// What the runs of a batch share: the data file loaded once for each key
// (its name, the section's extension, the text rules that change how it is
// read), a file that cannot be opened loaded again by the next run, and the
// name set prepared once for many callers, again after a preparing that
// failed.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "run/shared_setup.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::crlf;
using testing_support::Scratch;

// A matcher that finds nothing: the set-up only hands it out.
class StubMatcher final : public scan::NameMatcher {
 public:
  void search(std::string_view, bool, bool, std::vector<scan::Hit>& hits) override { hits.clear(); }
  bool first_line(std::string_view, std::span<const std::uint32_t>, bool, scan::LineHit&) override { return false; }
  std::unique_ptr<scan::NameMatcher> clone() const override { return std::make_unique<StubMatcher>(); }
};

// A preparing that counts its calls.
struct CountedPrepare {
  std::atomic<int> calls{0};
  run::SharedSetup::Prepare prepare() {
    return [this](const std::shared_ptr<const datafile::SearchSetup>& setup) -> std::unique_ptr<scan::NameMatcher> {
      EXPECT_TRUE(setup);
      ++calls;
      return std::make_unique<StubMatcher>();
    };
  }
};

struct DataFile {
  DataFile() { write({"Smith", "Lee"}); }
  void write(const std::vector<std::string>& names) const {
    std::vector<std::string> lines{"CAP TXT", "Msg", "Subj:", "---", "~~"};
    lines.insert(lines.end(), names.begin(), names.end());
    scratch.write("WORDSNIP.DAT", crlf(lines));
  }
  std::string path() const { return (scratch.dir / "WORDSNIP.DAT").string(); }
  Scratch scratch;
};

TEST(SharedSetup, LoadsEachKeyOnce) {
  struct Case {
    const char* what;
    std::string extension;
    base::TextRules text;
    bool same;  // the first load's entry
  };
  const base::TextRules plain{};
  const std::vector<Case> cases{
      {"the same key", "CAP", plain, true},
      {"another extension", "TXT", plain, false},
      {"LF line ends", "CAP", {.lf_ends_lines = true}, false},
      {"another encoding", "CAP", {.encoding = base::Encoding::latin1}, false},
      {"names in UTF-8", "CAP", {.names_utf8 = true}, false},
      {"letters folded", "CAP", {.fold_case = true}, false},
      {"reports in UTF-8, which the reading ignores", "CAP", {.utf8_reports = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFile data;
    run::SharedSetup shared;
    const auto first = shared.load(data.path(), "CAP", plain);
    ASSERT_EQ(first->read.result, datafile::LoadResult::loaded);
    EXPECT_EQ(first->setup->search_names, (std::vector<std::string>{"SMITH", "LEE"}));
    data.write({"Jones"});  // a second read would see it
    const auto second = shared.load(data.path(), c.extension, c.text);
    EXPECT_EQ(second == first, c.same);
    if (!c.same) {
      EXPECT_EQ(second->setup->search_names, (std::vector<std::string>{"JONES"}));
    }
  }
}

TEST(SharedSetup, ASectionMissingIsKeptAndAFileMissingIsLoadedAgain) {
  DataFile data;
  run::SharedSetup shared;
  // The same error box for every run of the extension.
  const auto missing_section = shared.load(data.path(), "ZIP", {});
  EXPECT_EQ(missing_section->read.result, datafile::LoadResult::no_section);
  EXPECT_EQ(shared.load(data.path(), "ZIP", {}), missing_section);
  // A file that cannot be opened fails each run that needs it, until it can.
  const std::string later = (data.scratch.dir / "LATER.DAT").string();
  EXPECT_THROW(shared.load(later, "CAP", {}), base::Failure);
  EXPECT_THROW(shared.load(later, "CAP", {}), base::Failure);
  data.scratch.write("LATER.DAT", crlf({"CAP", "Msg", "Subj:", "---", "~~", "Smith"}));
  const auto loaded = shared.load(later, "CAP", {});
  EXPECT_EQ(loaded->read.result, datafile::LoadResult::loaded);
  EXPECT_EQ(shared.load(later, "CAP", {}), loaded);
}

TEST(SharedSetup, PreparesTheNameSetOnceForManyCallers) {
  DataFile data;
  run::SharedSetup shared;
  const auto loaded = shared.load(data.path(), "CAP", {});
  const auto other = shared.load(data.path(), "TXT", {});
  CountedPrepare counted;
  constexpr int callers = 8;
  std::vector<std::shared_ptr<const scan::NameMatcher>> got(callers);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < callers; ++i) {
      threads.emplace_back([&, i] { got[i] = shared.name_set(*loaded, counted.prepare()); });
    }
  }
  EXPECT_EQ(counted.calls, 1);
  for (const auto& set : got) EXPECT_EQ(set, got.front());
  ASSERT_TRUE(got.front());
  // Another section has a name set of its own.
  const auto other_set = shared.name_set(*other, counted.prepare());
  EXPECT_EQ(counted.calls, 2);
  EXPECT_NE(other_set, got.front());
  EXPECT_EQ(shared.name_set(*loaded, counted.prepare()), got.front());
  EXPECT_EQ(counted.calls, 2);
}

TEST(SharedSetup, APreparingThatFailsIsDoneAgainByTheNextCaller) {
  struct Case {
    const char* what;
    bool next_waits;  // the next caller comes while the failing one prepares
  };
  for (const Case c : {Case{"one after the other", false}, Case{"the next one waiting", true}}) {
    SCOPED_TRACE(c.what);
    DataFile data;
    run::SharedSetup shared;
    const auto loaded = shared.load(data.path(), "CAP", {});
    std::promise<void> started;
    std::promise<void> fail;
    std::shared_future<void> failing = fail.get_future().share();
    const run::SharedSetup::Prepare failing_prepare =
        [&](const std::shared_ptr<const datafile::SearchSetup>&) -> std::unique_ptr<scan::NameMatcher> {
      started.set_value();
      failing.wait();
      throw std::runtime_error("out of luck");
    };
    CountedPrepare counted;
    std::shared_ptr<const scan::NameMatcher> next;
    {
      std::jthread first([&] { EXPECT_THROW(shared.name_set(*loaded, failing_prepare), std::runtime_error); });
      started.get_future().wait();  // the first caller prepares now
      if (c.next_waits) {
        std::jthread second([&] { next = shared.name_set(*loaded, counted.prepare()); });
        fail.set_value();
      } else {
        fail.set_value();
        first.join();
        next = shared.name_set(*loaded, counted.prepare());
      }
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(counted.calls, 1);
    // Prepared now: no caller prepares again.
    EXPECT_EQ(shared.name_set(*loaded, counted.prepare()), next);
    EXPECT_EQ(counted.calls, 1);
  }
}

}  // namespace
