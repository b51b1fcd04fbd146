// Runs the built wordsnip binary headless in a scratch folder: files are laid
// out first, keys go to standard input, and the screen comes back as the 25
// lines the program prints at its end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct Scratch {
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the entries of the folder, sorted.
  std::vector<std::string> entries() const;

  std::filesystem::path dir;
};

struct RunResult {
  std::string screen;             // what the program printed on standard output
  std::string errors;             // what it printed on standard error
  std::vector<std::string> rows;  // rows 1..25 at [0..24]
  int exit_status = -1;           // 128 + n when killed by signal n
  long peak_memory_kb = 0;        // the most memory the program held at once
};

struct RunOptions {
  std::map<std::string, std::string> env;  // added to the environment
  bool no_color = false;                   // sets NO_COLOR=1
  // A limit on the size of the files the program writes (0: none); SIGXFSZ
  // is then ignored, so a write past it fails as a full disk does.
  unsigned long long file_size_limit = 0;
  // A limit on the descriptors the program may hold open (0: as inherited).
  unsigned long long open_files_limit = 0;
  // When 0 or more: the threads the program may start (RLIMIT_NPROC, which
  // counts a user's threads and processes together). A test that runs as
  // root moves the program to a user of its own, with the folder, for the
  // limit to hold and to count from the program alone; another user's
  // count is not known, so there only 0 is exact.
  int thread_limit = -1;
  // When 0 or more: every read of `failing_file` that would take the byte
  // at this offset fails whole, as a failing disk's does ("Device I/O
  // error"); reads before or after it work.
  long long failing_byte = -1;
  std::string failing_file{};
  // The folder's permissions hold for the program: a test that runs as
  // root moves it to a user of its own, who then owns every entry of the
  // folder (root is never refused a file).
  bool unprivileged = false;
};

// True when `thread_limit` above holds exactly also when above 0.
bool exact_thread_limits();

// Runs `wordsnip args...` in `scratch.dir` with `keys` on standard input.
RunResult run_wordsnip(const Scratch& scratch, const std::vector<std::string>& args, const std::string& keys,
                       const RunOptions& options = {});
// Starts the same run and returns at once; the caller waits for the process.
pid_t start_wordsnip(const Scratch& scratch, const std::vector<std::string>& args, const std::string& keys,
                     const RunOptions& options = {});

// In a child process: becomes `wordsnip args...`, the built binary or the
// copy at `program`; when it cannot, it says why on standard error and
// exits 127.
[[noreturn]] void exec_wordsnip(const std::vector<std::string>& args, const std::string& program = {});
// The built binary.
std::string wordsnip_binary();

// CR LF joined lines: {"a","b"} gives "a\r\nb\r\n".
std::string crlf(const std::vector<std::string>& lines);

// The lines of a text, without their LF ends.
std::vector<std::string> lines_of(const std::string& text);

// A file of the bundled examples (examples/NAME), as its bytes.
std::string example(const std::string& name);

// The batch tests' data file (sections MSG, CAP and TXT; names Smith and Lee)
// and a capture for it: one message for each entry, with a hit on SMITH for
// each `true`.
extern const std::string batch_data_file;
std::string batch_capture(const std::vector<bool>& hits);

// The header line each report file starts with, for the message file named.
std::string results_header(const std::string& message_file);
std::string subject_header(const std::string& message_file);
std::string leftover_header(const std::string& message_file);

// The hit header text of the results file for `names` ("SMITH, LEE"), in
// ALL mode ("Names found") or FIRST mode ("Name found").
std::string hit_header(const std::string& names, bool all_mode);

// The first screen row (1..25) that begins with `text`, or -1.
int row_beginning_with(const RunResult& run, const std::string& text);
// What stands on `row` (from 0) between `label` and the frame line, without
// the blanks around it ("3" after "Messages searched:").
std::string after_label(const RunResult& run, int row, const std::string& label);
// True when the screen shows the banner of a completed search.
bool completed(const RunResult& run);

}  // namespace testing_support
