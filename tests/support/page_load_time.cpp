// page_load_time PAGE [RUNS]: the time from navigation to the load event of
// PAGE (a file), by the page's own performance entries, in headless chromium
// driven by its DevTools protocol; the median of RUNS loads (default 5), in
// milliseconds, on standard output. For the bench (tools/bench.sh), never a
// test: no test depends on timing. Exit 2 when the browser cannot be driven.
#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "support/devtools.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: page_load_time PAGE [RUNS]\n");
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
  try {
    const std::filesystem::path page = std::filesystem::absolute(argv[1]);
    const std::filesystem::path profile =
        std::filesystem::temp_directory_path() / ("page-load-profile-" + std::to_string(getpid()));
    testing_support::DevtoolsBrowser browser(profile);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      browser.open("about:blank");
      browser.open("file://" + page.string());
      // Once the load event's handlers are over, its end is known.
      times.push_back(browser
                          .evaluate("new Promise(done => setTimeout(() => {"
                                    " const n = performance.getEntriesByType('navigation')[0];"
                                    " done(n.loadEventEnd - n.startTime); }, 0))")
                          .get<double>());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.0f\n", times[times.size() / 2]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "page_load_time: %s\n", failure.what());
    return 2;
  }
  return 0;
}
