/*
 * Runs the program under test as a child process inside a temporary directory and collects its
 * screen, error output, exit status and peak memory. Keys, screen and errors travel through three
 * dot files in that directory: the parent writes the keys before the fork, the child redirects its
 * standard streams to the files, and the parent reads and removes them after the wait. Limits,
 * user and environment are changed in the child only, so the test process keeps its own. The
 * remaining functions build input files and expected report texts, and pick values out of the
 * captured rows.
 */
#include "support/run_binary.hpp"

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

// create_directory answers false when the name is taken, and the loop then draws another number.
// Other errors throw, so an unwritable temporary directory does not make it spin.
Scratch::Scratch() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    dir = base / ("wordsnip-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) break;
  }
}

// The error_code form is used because a destructor must not throw.
Scratch::~Scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir / name, std::ios::binary);
  out << bytes;
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Scratch::exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

// Sorted because directory iteration has no fixed order. The list includes dot files.
std::vector<std::string> Scratch::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Returns at once with the child's pid, and the caller has to wait for it. The file names are
// fixed, so only one program may run in a scratch directory at a time. The child leaves through
// exec or _exit alone, which keeps it from flushing the parent's copied stdio buffers or running
// its exit handlers.
pid_t start_wordsnip(const Scratch& scratch, const std::vector<std::string>& args, const std::string& keys,
                     const RunOptions& options) {
  const auto keys_file = scratch.dir / ".keys";
  const auto screen_file = scratch.dir / ".screen";
  const auto errors_file = scratch.dir / ".errors";
  {
    // The inner block closes the stream, so the keys are on file before the child opens it.
    std::ofstream out(keys_file, std::ios::binary);
    out << keys;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(scratch.dir.c_str()) != 0) _exit(127);
    std::FILE* in = std::fopen(keys_file.c_str(), "rb");
    std::FILE* out = std::fopen(screen_file.c_str(), "wb");
    std::FILE* err = std::fopen(errors_file.c_str(), "wb");
    if (in == nullptr || out == nullptr || err == nullptr) _exit(127);
    ::dup2(fileno(in), 0);
    ::dup2(fileno(out), 1);
    ::dup2(fileno(err), 2);
    // With SIGXFSZ ignored, which survives exec, a write past the limit fails with EFBIG instead
    // of killing the program. The limit also holds for the redirected screen and error files.
    if (options.file_size_limit != 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size_limit{options.file_size_limit, options.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(127);
    }
    if (options.open_files_limit != 0) {
      const rlimit open_files{options.open_files_limit, options.open_files_limit};
      if (::setrlimit(RLIMIT_NOFILE, &open_files) != 0) _exit(127);
    }
    ::signal(SIGPIPE, SIG_DFL);
    // Zero is a real limit here, so a negative value means none.
    if (options.thread_limit >= 0) {
      if (::geteuid() == 0) {
        // A user that runs nothing else; root is never held to the limit.
        const auto user = static_cast<uid_t>(2000000000 + ::getpid());
        // The order matters: changing the owner, the groups and the group id needs root, which
        // setuid gives up for good.
        if (::chown(scratch.dir.c_str(), user, user) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setgid(user) != 0 || ::setuid(user) != 0) {
          _exit(127);
        }
      }
      // One more for the main thread: a thread_limit of 2 sets 3, the program's first thread and
      // two others. The system counts per user, hence the user of its own above.
      const auto limit = static_cast<rlim_t>(options.thread_limit + 1);
      const rlimit threads{limit, limit};
      if (::setrlimit(RLIMIT_NPROC, &threads) != 0) _exit(127);
    }
    // Skipped when the thread limit above has already given up root, and when the tests do not run
    // as root.
    if (options.unprivileged && ::geteuid() == 0) {
      const auto user = static_cast<uid_t>(2000000000 + ::getpid());
      std::error_code ignored;
      if (::lchown(scratch.dir.c_str(), user, user) != 0) _exit(127);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.dir, ignored)) {
        // lchown changes a symbolic link itself, so a file it points to outside the directory
        // keeps its owner.
        if (::lchown(entry.path().c_str(), user, user) != 0) _exit(127);
      }
      if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) _exit(127);
    }
    // Offset 0 is a valid failing byte, so a negative value means none.
    if (options.failing_byte >= 0) {
      ::setenv("LD_PRELOAD", WORDSNIP_FAILING_READS, 1);
      ::setenv("FAILING_READS_FILE", options.failing_file.c_str(), 1);
      ::setenv("FAILING_READS_BYTE", std::to_string(options.failing_byte).c_str(), 1);
      // A sanitized program would refuse to run behind a library loaded first.
      const char* asan = std::getenv("ASAN_OPTIONS");
      // Appended to the options already set, so those stay in force.
      const std::string more = std::string(asan == nullptr ? "" : asan) + ":verify_asan_link_order=0";
      ::setenv("ASAN_OPTIONS", more.c_str(), 1);
    }
    ::unsetenv("NO_COLOR");
    if (options.no_color) ::setenv("NO_COLOR", "1", 1);
    // Comes last, so a test can override any variable set above.
    for (const auto& [key, value] : options.env) ::setenv(key.c_str(), value.c_str(), 1);
    exec_wordsnip(args);
  }
  return pid;
}

// wait4 reports the usage of this one child, where getrusage would mix in earlier children.
RunResult run_wordsnip(const Scratch& scratch, const std::vector<std::string>& args, const std::string& keys,
                       const RunOptions& options) {
  const pid_t pid = start_wordsnip(scratch, args, keys, options);
  const auto keys_file = scratch.dir / ".keys";
  const auto screen_file = scratch.dir / ".screen";
  const auto errors_file = scratch.dir / ".errors";
  RunResult result;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  result.peak_memory_kb = usage.ru_maxrss;
  // A death by signal is reported as a shell does: signal 9 gives 137, signal 11 gives 139.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto slurp = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  result.screen = slurp(screen_file);
  result.errors = slurp(errors_file);
  // A sanitizer's report is for the person reading the test log.
  // So is a program that could not be started.
  if (result.errors.find("Sanitizer") != std::string::npos ||
      (result.exit_status == 127 && result.errors.rfind("cannot start ", 0) == 0)) {
    std::fputs(result.errors.c_str(), stderr);
  }
  // Removed so that entries() lists what the test and the program left, without these helper
  // files.
  std::filesystem::remove(keys_file);
  std::filesystem::remove(screen_file);
  std::filesystem::remove(errors_file);
  std::istringstream lines(result.screen);
  std::string line;
  while (std::getline(lines, line)) result.rows.push_back(line);
  // Pads a short screen with empty rows and cuts a long one, so indexes 0 to 24 are valid even
  // when the program printed nothing.
  result.rows.resize(25);
  return result;
}

std::string wordsnip_binary() { return WORDSNIP_BINARY; }

// Only as root does the child get a user of its own; otherwise the limit also counts whatever else
// the tester's user is running.
bool exact_thread_limits() { return ::geteuid() == 0; }

// Does not return. An empty program name means the binary under test.
void exec_wordsnip(const std::vector<std::string>& args, const std::string& program) {
  std::vector<char*> argv;
  std::string path = program.empty() ? wordsnip_binary() : program;
  argv.push_back(path.data());
  // argv points into these strings, so the copy must be complete before the pointers are taken and
  // must not change afterwards.
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  // run_wordsnip looks for this opening together with status 127 to tell a failed start from the
  // program's own exit. It is written directly, as _exit flushes no stdio.
  const std::string why = "cannot start " + path + ": " + std::strerror(errno) + "\n";
  (void)!::write(2, why.data(), why.size());
  _exit(127);
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// Splits at LF only, so a CR stays at the end of its line. A final LF adds no empty line:
// "a\r\nb\r\n" gives two entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A missing file marks the test as failed but does not stop it; the result is then empty.
std::string example(const std::string& name) {
  std::ifstream in(std::string(WORDSNIP_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The start, subject and end entries match the lines that batch_capture writes, so the two belong
// together.
const std::string batch_data_file = crlf({"MSG CAP TXT", "Msg", "Subj:", "---", "~~", "Smith", "Lee"});

// One message of four lines for each flag, numbered from 1; {true, false} gives eight lines, with
// a listed name in the first message only.
std::string batch_capture(const std::vector<bool>& hits) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    lines.push_back("Msg " + std::to_string(i + 1));
    lines.push_back("Subj: note");
    lines.push_back(hits[i] ? "Smith was here" : "nobody");
    lines.push_back("---");
  }
  return crlf(lines);
}

namespace {
std::string report_header(const std::string& label, const std::string& message_file) {
  return label + message_file + "\n\r\n\r\r\n";
}
}  // namespace

std::string results_header(const std::string& message_file) {
  return report_header("***  Results of searching ", message_file);
}
std::string subject_header(const std::string& message_file) {
  return report_header("***  Subject lines from ", message_file);
}
std::string leftover_header(const std::string& message_file) {
  return report_header("***  Leftover file from searching ", message_file);
}

std::string hit_header(const std::string& names, bool all_mode) {
  return std::string("\n\r\n\r***  Name") + (all_mode ? "s" : "") + " found:  " + names;
}

// Counts rows from 1 and gives -1 when none matches, while after_label indexes from 0: text found
// in rows[3] gives 4, and after_label with 4 reads the row below it.
int row_beginning_with(const RunResult& run, const std::string& text) {
  for (int i = 0; i < 25 && i < static_cast<int>(run.rows.size()); ++i) {
    if (run.rows[static_cast<std::size_t>(i)].rfind(text, 0) == 0) return i + 1;
  }
  return -1;
}

// The row must be a valid index. A missing label gives a marker text instead of an empty string,
// so a comparison fails with the label in its message.
std::string after_label(const RunResult& run, int row, const std::string& label) {
  const std::string& text = run.rows[static_cast<std::size_t>(row)];
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return "<no " + label + ">";
  std::string rest = text.substr(at + label.size());
  const std::size_t frame = rest.find("\xE2\x95\x91");  // the frame's right line
  if (frame != std::string::npos) rest.resize(frame);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return rest;
}

// Looks at the fifth row; the index is valid because run_wordsnip sizes the rows to 25.
bool completed(const RunResult& run) {
  return run.rows[4].find("WORDSNIPPER SEARCH COMPLETED...Press Esc key to continue..") != std::string::npos;
}

}  // namespace testing_support
