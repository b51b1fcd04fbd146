#include "cli/batch.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "base/signals.hpp"
#include "base/standard_output.hpp"
#include "base/threads.hpp"
#include "console/console.hpp"
#include "datafile/data_file.hpp"
#include "run/argument.hpp"
#include "cli/capture_job.hpp"
#include "cli/captures.hpp"
#include "cli/clashes.hpp"
#include "cli/job_limits.hpp"
#include "run/run_sequence.hpp"
#include "run/shared_setup.hpp"
#include "cli/summary.hpp"
#include "scan/scan.hpp"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The front end of one run in a batch: nothing is drawn and no key is ever
// waiting; the share of the message file read goes to the progress line.
class QuietFrontend : public console::Frontend {
 public:
  explicit QuietFrontend(std::atomic<int>& percent) : percent_(percent) {}

  std::string poll_key() override { return {}; }
  std::string wait_for_key() override { return std::string(1, console::key_esc); }
  void discard_keys() override {}
  void present(const console::Screen&, bool) override {}
  void beep() override {}
  bool is_monochrome() const override { return false; }
  bool is_interactive() const override { return false; }
  void show_progress(int percent) override {
    if (percent >= 0) percent_.store(percent, std::memory_order_relaxed);
  }
  void close(const console::Screen&) override {}

 private:
  std::atomic<int>& percent_;
};

// One file of the batch. `result` belongs to the thread that runs the file
// until `done` is set under the batch's mutex.
struct Slot {
  Capture capture;
  FileResult result;
  // A capture read by a capture job (standard input, -z): its outcome,
  // and an archive's entries that have ended and wait to be told (guarded
  // by the batch's mutex).
  bool job = false;
  CaptureOutcome outcome;
  std::vector<FileResult> entries;
  std::size_t entries_weight = 0;
  std::size_t weight = 0;  // of its own result, once done and until told
  std::uint64_t size = 0;
  std::atomic<int> percent{0};
  bool done = false;
};

// What a result waiting to be told weighs, in units of about 8 bytes: its
// tally and the rest of it.
std::size_t weight_of(const FileResult& result) { return 128 + result.record.name_messages.size(); }

// Results that wait to be told may weigh this much together (about 8 MB)
// before the jobs wait for them to be told: a file or an archive's entry
// can end long before those ahead of it, and a tally over a long list
// weighs much.
constexpr std::size_t untold_budget = std::size_t{1} << 20;

// Drops the tally of a result: a file that has been told, or one whose
// summary tells none, keeps only its counts.
void drop_tally(FileResult& result) {
  result.record.names.reset();
  std::vector<long long>().swap(result.record.name_messages);
}

// The size of the message file that `names` name, 0 when unknown.
std::uint64_t size_of(const run::ArgumentNames& names) {
  struct stat st {};
  if (::stat(base::resolve_path(names.message_file_as_typed).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// The identity of the file at `path` ("-": standard input), unknown when
// there is none.
base::FileIdentity identity_of(const std::string& path) {
  struct stat st {};
  const int got = path == input::standard_input ? ::fstat(0, &st) : ::stat(base::resolve_path(path).c_str(), &st);
  if (got != 0) return {};
  return base::FileIdentity{st.st_dev, st.st_ino, true};
}

// One run of `names` into `result`.
void run_search(Slot& slot, const run::ArgumentNames& names, const RunOptions& options, FileResult& result) {
  QuietFrontend frontend(slot.percent);
  console::Console con(frontend);
  const Clock::time_point start = Clock::now();
  RunRecord& record = result.record;
  try {
    // A signal ends the whole batch, which tells it by its exit status.
    (void)run::run_program(con, names, options, &record);
    if (record.no_section) record.error += " " + datafile::no_section_note(record.extension, options.decompress);
  } catch (const std::bad_alloc&) {  // memory ran out outside the run's own handling
    record.error = "Out of memory";
  } catch (const std::system_error& e) {  // the system would not start a thread the run needs
    record.error = "Cannot start a thread (" + e.code().message() + ")";
  } catch (const std::exception& e) {
    record.error = std::string("Unexpected failure (") + e.what() + ")";
  }
  result.seconds = seconds_since(start);
}

void run_one(Slot& slot, const RunOptions& options, const std::string& data_file, EntryClaims& claims,
             const EntryDone& entry_done) {
  if (slot.job) {
    const RunSearch search = [&slot](const run::ArgumentNames& names, const RunOptions& run_options,
                                     FileResult& result) { run_search(slot, names, run_options, result); };
    try {
      run_capture_job(slot.capture, options, data_file, claims, search, entry_done, slot.outcome);
    } catch (const std::bad_alloc&) {
      slot.outcome.own.record.error = "Out of memory";
    } catch (const base::Interrupted&) {
      // Opening the archive met a signal: the batch ends by its exit status.
    }
    return;
  }
  if (std::string error = make_report_folder(slot.capture); !error.empty()) {
    slot.result.record.error = std::move(error);
    return;
  }
  run_search(slot, slot.capture.names, options, slot.result);
}

// Why -o DIR cannot take the reports, or "": it must be a folder that exists.
std::string output_dir_error(const std::string& output_dir) {
  if (output_dir.empty()) return {};
  struct stat st {};
  if (::stat(output_dir.c_str(), &st) != 0) {
    return base::describe_open_failure(errno, output_dir) + " (-o takes a folder that exists)";
  }
  if (!S_ISDIR(st.st_mode)) return "Not a folder (-o takes a folder that exists)";
  // The reports are made there: a folder that cannot take them fails here
  // once, by the system's reason, rather than for every file.
  if (::faccessat(AT_FDCWD, output_dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    const std::string why = error == EROFS ? "Read-only file system" : base::describe_errno(error);
    return why + " (-o takes a folder that reports can be written in)";
  }
  return {};
}

// The format of the summaries, chosen once for the batch.
std::unique_ptr<SummaryPrinter> summary_printer(const CommandLine& line, bool walked) {
  if (line.quiet) return no_summaries();
  const base::Encoding encoding = line.run.text.encoding;
  const TallyForm tally = !line.tally ? TallyForm::none : line.tally_found ? TallyForm::found : TallyForm::every;
  return line.json ? json_summaries(tally, encoding) : text_summaries(tally, encoding, walked);
}

// The one-line progress on standard error, when that is a terminal: files
// done and the share of all bytes read. Blanks erase it, which any terminal
// understands.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown) {}
  void show(const std::string& text) {
    if (!shown_) return;
    std::string line = "\r" + text;
    if (text.size() < width_) line.append(width_ - text.size(), ' ');
    width_ = text.size();
    base::write_out(2, line);
  }
  void erase() {
    if (!shown_ || width_ == 0) return;
    base::write_out(2, "\r" + std::string(width_, ' ') + "\r");
    width_ = 0;
  }

 private:
  bool shown_;
  std::size_t width_ = 0;
};

class Batch {
 public:
  explicit Batch(const CommandLine& command_line)
      : line_(command_line),
        data_file_(line_.run.data_file.empty() ? std::string(datafile::data_file_name) : line_.run.data_file) {
    const CaptureRules rules{line_.recursive, line_.run.output_dir, data_file_, line_.run.settings,
                             line_.label,     line_.run.decompress, line_.run.text.lf_ends_lines};
    std::vector<Capture> captures = list_captures(line_.files, rules, &walks_);
    printer_ = summary_printer(line_, walks_.any);
    passed_over_ = passed_over_notes(walks_, rules);
    data_file_error_ = data_file_error(data_file_, line_.run.text.lf_ends_lines);
    std::vector<NamedFile> named;
    for (const Capture& capture : captures) {
      named.push_back({&capture.shown, capture.error.empty() ? &capture.names : nullptr});
    }
    std::vector<std::string> refused = find_report_clashes(named, line_.run.settings, data_file_);
    std::vector<NamedFile> accepted;
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (refused[i].empty()) accepted.push_back(named[i]);
    }
    claims_ = std::make_unique<EntryClaims>(accepted, line_.run.settings, data_file_);
    read_by_batch_.add(identity_of(data_file_));
    for (std::size_t i = 0; i < captures.size(); ++i) {
      if (refused[i].empty() && captures[i].error.empty()) read_by_batch_.add(identity_of(captures[i].path));
    }
    for (std::size_t i = 0; i < captures.size(); ++i) {
      if (refused[i].empty()) refused[i] = captures[i].error;
      auto slot = std::make_unique<Slot>();
      slot->capture = std::move(captures[i]);
      slot->result.file = slot->capture.shown;
      slot->job = needs_capture_job(slot->capture, line_.run.decompress);
      if (refused[i].empty()) {
        slot->size = slot->capture.path == input::standard_input ? 0 : size_of(slot->capture.names);
        total_bytes_ += slot->size;
        to_run_.push_back(slot.get());
      } else {
        slot->result.record.error = refused[i];
        slot->job = false;
        slot->done = true;
      }
      slots_.push_back(std::move(slot));
    }
  }

  int run() {
    const Clock::time_point start = Clock::now();
    // What the walks passed over is told before the files: on standard
    // error when a hint goes with it, or when nothing else is searched.
    base::write_out(2, passed_over_lines(passed_over_, slots_.empty()));
    for (const PassedOverNote& note : passed_over_) printer_->passed_over(note.extension, note.files, note.hint);
    if (slots_.empty()) {  // folders with nothing to search
      printer_->total(sums_, seconds_since(start));
      return exit_status();
    }
    start_workers();
    if (workers_.empty()) {
      // No job could start: the files one by one, here, and each run on this
      // thread alone, as the system starts no other; each is told as it ends.
      options_.search_threads = 1;
      alone_ = true;
      work();
    }
    bool workers_told = false;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100), [&] {
          if (next_out_ == slots_.size() || running_ == 0) return true;
          const Slot& next = *slots_[next_out_];
          return next.done || !next.entries.empty() || (base::pending_signal() != 0 && !workers_told);
        });
      }
      const int signal_number = base::pending_signal();
      if (signal_number != 0 && !workers_told) {
        // A run blocked in a read must see the signal too.
        for (std::thread& t : workers_) ::pthread_kill(t.native_handle(), signal_number);
        workers_told = true;
      }
      tell_ready();
      if (next_out_ == slots_.size()) break;
      if (signal_number != 0 && running_ == 0) break;
      progress_.show(progress_text());
    }
    progress_.erase();
    for (std::thread& t : workers_) t.join();
    if (base::pending_signal() != 0) return 128 + base::pending_signal();
    printer_->total(sums_, seconds_since(start));
    return exit_status();
  }

 private:
  void start_workers() {
    const int wanted = line_.jobs > 0 ? line_.jobs : base::available_processors();
    const console::Settings& settings = line_.run.settings;
    const int report_files = 1 + (settings.make_subject_file ? 1 : 0) + (settings.make_leftover_file ? 1 : 0);
    const JobLimit limit = limit_jobs(wanted, report_files, system_limits());
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(limit.jobs), to_run_.size());
    if (line_.jobs > 0 && jobs < std::min<std::size_t>(static_cast<std::size_t>(wanted), to_run_.size())) {
      base::write_out(2, "wordsnip: -j " + std::to_string(wanted) + " lowered to " + std::to_string(jobs) + " (" +
                       limit.cause + ")\n");
    }
    running_ = static_cast<int>(jobs);
    // The jobs share the processors with the scan's own search threads:
    // each run gets its part of them, one at least (the one-by-one pass).
    options_ = line_.run;
    options_.shared = &shared_;
    options_.read_by_batch = &read_by_batch_;
    options_.count_names = line_.tally;  // only a tally tells the count of each name
    options_.search_threads =
        std::clamp(base::available_processors() / static_cast<int>(std::max<std::size_t>(jobs, 1)), 1,
                   scan::default_search_threads());
    for (std::size_t j = 0; j < jobs; ++j) {
      try {
        // Not a quiet thread (base/threads.hpp): a job takes the signal that
        // the main thread passes on, so that a read that blocks ends.
        workers_.emplace_back([this] {
          work();
          const std::lock_guard lock(mutex_);
          --running_;
          changed_.notify_all();
        });
      } catch (const std::system_error&) {
        // A job that cannot start leaves its files to those that run; the
        // ones that did start may have finished already.
        const std::lock_guard lock(mutex_);
        running_ -= static_cast<int>(jobs - j);
        break;
      }
    }
  }

  // Takes the next file and runs it, until none is left or a signal came.
  void work() {
    for (;;) {
      if (!wait_for_room(untold_weight_)) return;
      const std::size_t i = next_run_.fetch_add(1);
      if (i >= to_run_.size()) return;
      Slot& slot = *to_run_[i];
      run_one(slot, options_, data_file_, *claims_,
              [this, &slot](FileResult&& entry) { entry_done(slot, std::move(entry)); });
      FileResult& own = slot.job ? slot.outcome.own : slot.result;
      if (!line_.tally) drop_tally(own);
      {
        const std::lock_guard lock(mutex_);
        slot.done = true;
        slot.weight = weight_of(own);
        untold_weight_ += slot.weight;
        changed_.notify_all();
      }
      if (alone_) tell_ready();
    }
  }

  // Waits while `weight`, of results that wait to be told, is over the
  // budget; false when a signal came. The results ahead of all others are
  // told whatever the jobs do, so what waits here is always let go.
  bool wait_for_room(const std::size_t& weight) {
    std::unique_lock lock(mutex_);
    while (weight > untold_budget) {
      if (base::pending_signal() != 0) return false;
      room_.wait_for(lock, std::chrono::milliseconds(100));
    }
    return base::pending_signal() == 0;
  }

  // An archive's entry has ended: it waits with the archive's slot to be
  // told, and the job goes on while the entries waiting do not weigh too
  // much. The archive told now, or alone on this thread, has its entries
  // told at once; one behind others waits for its turn.
  void entry_done(Slot& slot, FileResult&& entry) {
    if (!line_.tally) drop_tally(entry);
    {
      const std::lock_guard lock(mutex_);
      const std::size_t weight = weight_of(entry);
      slot.entries_weight += weight;
      untold_weight_ += weight;
      slot.entries.push_back(std::move(entry));
      changed_.notify_all();
    }
    if (alone_) {
      tell_ready();
      return;
    }
    (void)wait_for_room(slot.entries_weight);
  }

  // Tells in order what has ended: the entries of the slot whose turn it
  // is, and the slot itself once it is done, then the next ones likewise.
  // After a signal nothing more is told (the exit status says it), and
  // what has ended is let go all the same.
  void tell_ready() {
    for (;;) {
      std::vector<FileResult> entries;
      Slot* slot = nullptr;
      bool done = false;
      {
        const std::lock_guard lock(mutex_);
        if (next_out_ == slots_.size()) return;
        slot = slots_[next_out_].get();
        entries.swap(slot->entries);
        untold_weight_ -= slot->entries_weight;
        slot->entries_weight = 0;
        done = slot->done;
        if (done) {
          untold_weight_ -= slot->weight;
          slot->weight = 0;
          ++next_out_;
        }
        room_.notify_all();
      }
      if (entries.empty() && !done) return;
      progress_.erase();
      for (FileResult& entry : entries) tell(entry);
      if (!done) return;
      tell_end(*slot);
    }
  }

  // Tells a file or an entry: its error or hint on standard error, its
  // summary, its counts into the total; then keeps only its counts.
  void tell(FileResult& result) {
    if (base::pending_signal() == 0) {
      const std::string left_out = left_out_warnings(result.record, data_file_, told_left_out_);
      if (!left_out.empty()) base::write_out(2, left_out);
      if (!data_file_error_.empty() && result.record.error == data_file_error_) {
        // The data file that every file needs cannot be read: said once.
        if (!data_file_told_) base::write_out(2, data_file_error_line(data_file_, data_file_error_));
        data_file_told_ = true;
      } else if (!result.record.error.empty()) {
        base::write_out(2, error_line(result));
      }
      const std::string hint = hint_line(result);
      if (!hint.empty()) base::write_out(2, hint);
      printer_->file(result);
      sums_.add(result.record, line_.tally_found);  // the batch's tally is the found form's
    }
    drop_tally(result);
  }

  // Tells what a slot tells once done, after its entries: its file, or an
  // archive's failure and the count of its entries skipped.
  void tell_end(Slot& slot) {
    if (!slot.job) {
      tell(slot.result);
      return;
    }
    if (!slot.outcome.is_archive || !slot.outcome.own.record.error.empty()) tell(slot.outcome.own);
    if (slot.outcome.skipped > 0 && base::pending_signal() == 0) {
      base::write_out(2, skipped_line(slot.outcome));
      printer_->skipped(slot.outcome.own.file, slot.outcome.skipped);
    }
  }

  std::string progress_text() const {
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    {
      const std::lock_guard lock(mutex_);
      for (const Slot* slot : to_run_) {
        if (slot->done) {
          ++done;
          bytes += slot->size;
        } else {
          bytes += slot->size / 100 * static_cast<std::uint64_t>(slot->percent.load(std::memory_order_relaxed));
        }
      }
    }
    std::string text = "wordsnip: " + std::to_string(done) + " of " + std::to_string(to_run_.size()) + " files";
    if (total_bytes_ > 0) text += ", " + std::to_string(bytes * 100 / total_bytes_) + "% read";
    return text;
  }

  int exit_status() const {
    const bool found = sums_.names_matched > 0;
    if (line_.quiet && found) return 0;
    if (sums_.failed > 0) return 2;
    // Walks that met files and searched none of them, nor any other file:
    // trouble, not a search that found no name.
    if (sums_.files == 0 && walks_.passed_over_files() > 0) return 2;
    return found ? 0 : 1;
  }

  const CommandLine& line_;
  Walks walks_;
  std::vector<PassedOverNote> passed_over_;
  std::unique_ptr<SummaryPrinter> printer_;
  // The clash check refuses any report name that two files share ignoring
  // case, so a folder's listing serves every file of the batch.
  const base::ListingsKept listings_;
  const std::string data_file_;  // as the runs open it
  std::set<std::uint64_t> told_left_out_;  // the names left out that a warning told, by line
  // Why the data file cannot be opened, as a run's error says it, or "";
  // and whether it has been told.
  std::string data_file_error_;
  bool data_file_told_ = false;
  std::unique_ptr<EntryClaims> claims_;  // the reports of archive entries, claimed as they come
  RunOptions options_;  // the runs' options, with their share of the search threads
  run::SharedSetup shared_;  // the data file and the name set, made once for all runs
  // What every run reads, which none of them writes: each file searched (an
  // archive, standard input), the data file. A run checks each report it
  // opens against them, before and after the open, so a link made or a
  // name renamed since the clash check still never leads a report there.
  base::FileGuard read_by_batch_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<Slot*> to_run_;
  std::uint64_t total_bytes_ = 0;
  std::atomic<std::size_t> next_run_{0};
  std::vector<std::thread> workers_;
  bool alone_ = false;  // no job started: the files run on the thread that tells them
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a slot ended, an entry came, a job stopped
  std::condition_variable room_;     // results were told
  int running_ = 0;  // workers still at work, guarded by the mutex
  std::size_t next_out_ = 0;  // the slot whose turn it is to be told, guarded by the mutex
  std::size_t untold_weight_ = 0;  // of the results that wait to be told, guarded by the mutex
  // The teller's own: the progress line and what the files told so far add up to.
  ProgressLine progress_{::isatty(2) == 1};
  Sums sums_;
};

}  // namespace

bool output_dir_usable(const std::string& output_dir) {
  const std::string error = output_dir_error(output_dir);
  if (!error.empty()) {
    base::write_out(2, "wordsnip: " + base::shown_name(output_dir) + ": " + base::without_control_bytes(error) + "\n");
  }
  return error.empty();
}

int run_batch(const CommandLine& command_line) {
  if (!output_dir_usable(command_line.run.output_dir)) return 2;
  Batch batch(command_line);
  return batch.run();
}

}  // namespace cli
