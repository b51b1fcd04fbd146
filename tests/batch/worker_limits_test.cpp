// How many workers a batch starts within the limits of the system: a table of
// limits and what each allows.
#include <gtest/gtest.h>

#include "batch/worker_limits.hpp"

namespace {

using batch::limit_workers;
using batch::SystemLimits;

TEST(WorkerLimits, EachLimitLowersTheJobsToWhatItHolds) {
  constexpr std::uint64_t mb = std::uint64_t{1} << 20;
  struct Case {
    const char* what;
    int wanted;
    int report_files;
    SystemLimits limits;
    int workers;
    std::string cause;
  };
  const Case cases[] = {
      {"no limit known", 1024, 3, {}, 1024, ""},
      {"within every limit", 8, 1, {1024, 3, 8192 * mb, 0, 0}, 8, ""},
      // 4 descriptors a worker with the results file alone, 8 with all three.
      {"open files, results only", 1024, 1, {1024, 3, 0, 0, 0}, 254, "limit of open files 1024"},
      {"open files, three reports", 1024, 3, {1024, 3, 0, 0, 0}, 127, "limit of open files 1024"},
      {"descriptors open before count", 1024, 1, {64, 22, 0, 0, 0}, 10, "limit of open files 64"},
      {"no room at all still runs one", 16, 3, {8, 8, 0, 0, 0}, 1, "limit of open files 8"},
      // Half of what is available, 2.5 MB a worker with three reports, 1.5 MB
      // with one.
      {"memory", 1024, 3, {0, 3, 500 * mb, 0, 0}, 100, "memory available 500 MB"},
      {"the lower of two limits", 1024, 1, {1024, 3, 100 * mb, 0, 0}, 33, "memory available 100 MB"},
      // Stacks of 8 MB for the worker and each writer thread.
      {"address space", 1024, 1, {0, 3, 0, 1024 * mb, 8 * mb}, 29, "address space left 1024 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const batch::WorkerLimit limit = limit_workers(c.wanted, c.report_files, c.limits);
    EXPECT_EQ(limit.workers, c.workers);
    EXPECT_EQ(limit.cause, c.cause);
  }
}

TEST(WorkerLimits, TheHtmlReportsPageThreadCountsItsQueueAndItsStack) {
  constexpr std::uint64_t mb = std::uint64_t{1} << 20;
  struct Case {
    const char* what;
    SystemLimits limits;
    int workers;
    std::string cause;
  };
  // The results file and the HTML report's two pages: 2.5 MB a worker, and
  // 4.25 MB more for the page thread's queue and the batch being filled.
  const Case cases[] = {
      {"open files: as two report files, no more", {1024, 3, 0, 0, 0}, 127, "limit of open files 1024"},
      {"memory", {0, 3, 1360 * mb, 0, 0}, 100, "memory available 1360 MB"},
      // 6.75 MB and five stacks of 8 MB (the worker, three writers, the page thread).
      {"address space", {0, 3, 0, 1874 * mb, 8 * mb}, 20, "address space left 1874 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const batch::WorkerLimit limit = limit_workers(1024, 3, c.limits, true);
    EXPECT_EQ(limit.workers, c.workers);
    EXPECT_EQ(limit.cause, c.cause);
  }
  EXPECT_GT(batch::memory_per_worker(3, true), batch::memory_per_worker(3));
}

}  // namespace
