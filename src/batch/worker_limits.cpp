#include "batch/worker_limits.hpp"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "scan/html_report.hpp"

namespace batch {
namespace {

// Descriptors kept for the batch itself besides those open now: a directory
// listed while the files are checked, standard error's progress line.
constexpr std::uint64_t spare_descriptors = 2;
// Of the memory available, the share that the workers may take.
constexpr std::uint64_t memory_share = 2;
// The reader's block and line list, the message buffer, the name set's
// scratch and what else a run holds whatever its report files.
constexpr std::uint64_t run_memory = std::uint64_t{1} << 20;
constexpr std::uint64_t report_memory = 2 * (std::uint64_t{1} << 18);
// The HTML report's page thread: the batches its queue holds at most and
// the one the committing thread fills.
constexpr std::uint64_t page_thread_memory = scan::HtmlReport::most_queued + scan::HtmlReport::batch_bytes;

std::uint64_t at_least_one(std::uint64_t room, std::uint64_t per_worker) {
  return std::max<std::uint64_t>(room / per_worker, 1);
}

std::string in_megabytes(std::uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// The number after `key` in a /proc file of "key value" lines, or 0.
std::uint64_t proc_value(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::istringstream value(line.substr(key.size()));
    std::uint64_t number = 0;
    value >> number;
    return number;
  }
  return 0;
}

std::uint64_t descriptors_open() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return 3;
  std::uint64_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count > 0 ? count - 1 : 0;  // less the directory's own
}

}  // namespace

int descriptors_per_worker(int report_files) { return 2 + 2 * report_files; }

std::uint64_t memory_per_worker(int report_files, bool html_pages) {
  return run_memory + static_cast<std::uint64_t>(report_files) * report_memory + (html_pages ? page_thread_memory : 0);
}

WorkerLimit limit_workers(int wanted, int report_files, const SystemLimits& limits, bool html_pages) {
  WorkerLimit limit{std::max(wanted, 1), {}};
  const auto lower_to = [&](std::uint64_t allowed, const std::string& cause) {
    if (allowed < static_cast<std::uint64_t>(limit.workers)) limit = {static_cast<int>(allowed), cause};
  };
  if (limits.open_files > 0) {
    const std::uint64_t held = limits.open_now + spare_descriptors;
    const std::uint64_t room = limits.open_files > held ? limits.open_files - held : 0;
    lower_to(at_least_one(room, static_cast<std::uint64_t>(descriptors_per_worker(report_files))),
             "limit of open files " + std::to_string(limits.open_files));
  }
  if (limits.memory > 0) {
    lower_to(at_least_one(limits.memory / memory_share, memory_per_worker(report_files, html_pages)),
             "memory available " + in_megabytes(limits.memory));
  }
  if (limits.address_space > 0) {
    // A worker's own thread, a writer thread for each report file and the page thread.
    const std::uint64_t stacks = static_cast<std::uint64_t>(1 + report_files + (html_pages ? 1 : 0)) * limits.thread_stack;
    lower_to(at_least_one(limits.address_space / memory_share, memory_per_worker(report_files, html_pages) + stacks),
             "address space left " + in_megabytes(limits.address_space));
  }
  return limit;
}

SystemLimits system_limits() {
  SystemLimits limits;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) limits.open_files = files.rlim_cur;
  limits.open_now = descriptors_open();
  limits.memory = proc_value("/proc/meminfo", "MemAvailable:") << 10;
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    const std::uint64_t used = proc_value("/proc/self/status", "VmSize:") << 10;
    limits.address_space = space.rlim_cur > used ? space.rlim_cur - used : 1;
    pthread_attr_t attributes;
    std::size_t stack = 8 << 20;
    if (::pthread_getattr_default_np(&attributes) == 0) {
      (void)::pthread_attr_getstacksize(&attributes, &stack);
      ::pthread_attr_destroy(&attributes);
    }
    limits.thread_stack = stack;
  }
  return limits;
}

}  // namespace batch
