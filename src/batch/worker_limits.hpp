// How many files a batch searches at a time. Each worker holds descriptors: its
// message file; for each report file the file and, until a thread of the
// file's own has closed it, the old report it replaces; and one more in
// passing (the data file while it loads, a directory listed to find a name
// whatever its case). And memory: each report file's two buffers, which grow
// to 256 KiB each, the reader's block and the list of its line ends, the
// name set's scratch, and a stack for each of its threads. The HTML report
// counts as two report files (its first page and the page under way) and,
// with its pages written on a thread of their own, that thread's stack and
// the bytes its queue holds at most. Workers beyond what
// the limit of open files and the memory allow would fail on files that
// fewer workers search well: they are not started, and the user is told once.
#pragma once

#include <cstdint>
#include <string>

namespace batch {

// What the system allows the process; 0 where there is no limit or it is
// not known.
struct SystemLimits {
  std::uint64_t open_files = 0;     // the limit of open descriptors
  std::uint64_t open_now = 0;       // descriptors open before the workers start
  std::uint64_t memory = 0;         // bytes the machine has available
  std::uint64_t address_space = 0;  // bytes of address space left to the process
  std::uint64_t thread_stack = 0;   // bytes of address space a thread's stack takes
};

struct WorkerLimit {
  int workers = 1;
  std::string cause;  // what lowered them ("limit of open files 1024"), or ""
};

int descriptors_per_worker(int report_files);
// `html_pages`: the worker writes an HTML report, on a page thread.
std::uint64_t memory_per_worker(int report_files, bool html_pages = false);

// At most `wanted` workers (1 at least), each writing `report_files` reports,
// within `limits`.
WorkerLimit limit_workers(int wanted, int report_files, const SystemLimits& limits, bool html_pages = false);

// The limits of this process now.
SystemLimits system_limits();

}  // namespace batch
