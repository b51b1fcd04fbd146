// The job pool's admission rule: which segment may take a free job in each
// of the states that keep memory flat while framing threads read ahead.
#include "scan/job_pool.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two search threads, two framing threads, three segments of 1,000 bytes,
// jobs of 100: small jobs, so the bytes held are bounded at 16 MiB.
constexpr std::size_t limit = std::size_t{16} << 20;

scan::JobPool small_pool() { return scan::JobPool(2, 2, 3, 100, 1000); }

// Takes a job for `segment` that holds `bytes` and hands it over.
void publish(scan::JobPool& pool, std::size_t segment, std::size_t bytes) {
  scan::Job* job = pool.take();
  job->segment = segment;
  job->held = bytes;
  pool.publish(job);
}

// Takes every free job but `left`.
void take_all_but(scan::JobPool& pool, std::size_t left) {
  std::vector<scan::Job*> taken;
  while (pool.may_take(0)) taken.push_back(pool.take());
  // The lowest segment takes the last free job too; give back `left`.
  for (std::size_t i = 0; i < left; ++i) {
    taken.back()->segment = 0;
    pool.publish(taken.back());
    pool.recycle(taken.back());
    taken.pop_back();
  }
}

struct AdmissionCase {
  const char* what;
  std::function<void(scan::JobPool&)> state;
  std::vector<bool> may_take;  // for segments 0, 1, 2
};

TEST(JobPool, AdmissionKeepsMemoryFlat) {
  const std::vector<AdmissionCase> cases = {
      {"a fresh pool: every segment takes", [](scan::JobPool&) {}, {true, true, true}},
      {"only the reserve free: the lowest segment alone takes",
       [](scan::JobPool& pool) { take_all_but(pool, 2); },
       {true, false, false}},
      {"one job more than the reserve free: a segment ahead takes too",
       [](scan::JobPool& pool) { take_all_but(pool, 3); },
       {true, true, true}},
      {"no job free: no segment takes", [](scan::JobPool& pool) { take_all_but(pool, 0); }, {false, false, false}},
      {"half the limit held: the segments ahead wait",
       [](scan::JobPool& pool) { publish(pool, 0, limit / 2); },
       {true, false, false}},
      {"just below half the limit: they still take",
       [](scan::JobPool& pool) { publish(pool, 0, limit / 2 - 1); },
       {true, true, true}},
      {"the limit held by the lowest segment's jobs: it waits for its commit",
       [](scan::JobPool& pool) { publish(pool, 0, limit); },
       {false, false, false}},
      {"the limit held by a segment ahead: the lowest still takes, one message of any size",
       [](scan::JobPool& pool) { publish(pool, 2, limit); },
       {true, false, false}},
      {"the lowest segment framed: the next is the lowest, and takes past half the limit",
       [](scan::JobPool& pool) {
         publish(pool, 0, limit / 2);
         pool.segment_framed(0, false);
       },
       {false, true, false}},
      {"committed and given back: the bytes no longer count",
       [](scan::JobPool& pool) {
         publish(pool, 0, limit);
         pool.recycle(pool.committing().front());
       },
       {true, true, true}},
  };
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.what);
    scan::JobPool pool = small_pool();
    c.state(pool);
    for (std::size_t segment = 0; segment < c.may_take.size(); ++segment) {
      EXPECT_EQ(pool.may_take(segment), c.may_take[segment]) << "segment " << segment;
    }
  }
}

}  // namespace
