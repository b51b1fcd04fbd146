#include "batch/batch.hpp"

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
#include <functional>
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
#include "headless/quiet_frontend.hpp"
#include "run/argument.hpp"
#include "batch/expansion.hpp"
#include "batch/targets.hpp"
#include "batch/clashes.hpp"
#include "input/base_files.hpp"
#include "batch/worker_limits.hpp"
#include "run/run_sequence.hpp"
#include "run/shared_setup.hpp"
#include "batch/summary.hpp"
#include "scan/scan.hpp"
#include "scan/unique.hpp"

namespace batch {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One target of the batch. `result` and `expanded` belong to the thread that
// runs the target until `done` is set under the batch's mutex.
struct Slot {
  Target target;
  FileResult result;  // the target's own: its run, or why it was not searched
  Expanded expanded;  // an archive: its entries were taken, and how many skipped
  // An archive's entries that have ended and wait to be told (guarded by
  // the batch's mutex).
  std::vector<FileResult> entries;
  std::size_t entries_weight = 0;
  std::size_t weight = 0;  // of its own result, once done and until told
  std::uint64_t size = 0;
  std::size_t place = 0;  // its index among the batch's targets: its place in the order of -u
  std::atomic<int> percent{0};
  bool done = false;
};

// What a result waiting to be told weighs, in units of about 8 bytes: its
// tally and the rest of it.
std::size_t weight_of(const FileResult& result) { return 128 + result.record.tally.name_messages.size(); }

// Results that wait to be told may weigh this much together (about 8 MB)
// before the workers wait for them to be told: a file or an archive's entry
// can end long before those ahead of it, and a tally over a long list
// weighs much.
constexpr std::size_t untold_budget = std::size_t{1} << 20;

// Drops the tally of a result: a file that has been told, or one whose
// summary tells none, keeps only its counts.
void drop_tally(FileResult& result) {
  result.record.name_list.reset();
  std::vector<long long>().swap(result.record.tally.name_messages);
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
  headless::QuietFrontend frontend(slot.percent);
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

// Takes an archive's entry, searched or refused, once it has ended: the
// batch keeps nothing of it, so that an archive costs the memory of the
// entries under way, not of all it holds.
using EntryDone = std::function<void(FileResult&& entry)>;

// The search of `target` with `options`, their input set to `bytes` when
// given, into `result`; or its error there.
void search_capture(Slot& slot, const Target& target, const RunOptions& options,
                    std::unique_ptr<input::ByteSource> bytes, FileResult& result) {
  if (!target.error.empty()) {
    result.record.error = target.error;
    return;
  }
  if (!bytes) {
    run_search(slot, target.names, options, result);
    return;
  }
  RunOptions run_options = options;
  run_options.input = std::make_shared<run::OpenedInput>();
  run_options.input->bytes = std::move(bytes);
  run_search(slot, target.names, run_options, result);
}

void run_one(Slot& slot, const RunOptions& options, const std::string& data_file, EntryClaims& claims,
             const EntryDone& entry_done) {
  ExpansionSteps steps;
  steps.bases = options.text.base_format;
  steps.prepare = [&options](const Target& target) { return make_report_folder(options.output_dir, target); };
  // Named again with its suffix: reports of names the clash check has not
  // seen, claimed as an entry's are.
  steps.renamed = [&claims](const Target& target) { return claims.claim(target.shown, target.names); };
  steps.own = [&](Target& target, std::unique_ptr<input::ByteSource> bytes) {
    search_capture(slot, target, options, std::move(bytes), slot.result);
  };
  steps.entry = [&](Target& entry, std::unique_ptr<input::ByteSource> bytes) {
    FileResult result;
    result.file = entry.shown;
    if (entry.error.empty()) entry.error = claims.claim(entry.shown, entry.names);
    search_capture(slot, entry, options, std::move(bytes), result);
    entry_done(std::move(result));
  };
  try {
    slot.expanded = expand(slot.target, options.decompress, data_file, options.text.lf_ends_lines, steps);
  } catch (const std::bad_alloc&) {
    slot.result.record.error = "Out of memory";
  } catch (const base::Interrupted&) {
    // Opening the archive met a signal: the batch ends by its exit status.
  }
}

// Why -o DIR cannot take the reports, or "": it must be a folder that exists.
std::string output_dir_error(const run::OutputFolder& output) {
  if (!output.given()) return {};
  const std::string& output_dir = output.as_given();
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
std::unique_ptr<SummaryPrinter> summary_printer(const Request& request, bool walked) {
  if (request.quiet) return no_summaries();
  const base::Encoding encoding = request.options.text.encoding;
  if (request.options.hit_records) return hit_records(encoding);
  const bool unique = request.options.unique;
  return request.json ? json_summaries(request.tally, encoding, unique)
                      : text_summaries(request.tally, encoding, walked, unique);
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
  explicit Batch(const Request& request)
      : request_(request),
        data_file_(request_.options.data_file_to_read()) {
    const TargetRules rules{.recursive = request_.recursive, .label = request_.label, .options = request_.options};
    std::vector<Target> targets = list_targets(request_.targets, rules, &walks_);
    printer_ = summary_printer(request_, walks_.any);
    passed_over_ = passed_over_notes(walks_, rules);
    data_file_error_ = data_file_error(data_file_, request_.options.text.lf_ends_lines);
    std::vector<NamedFile> named;
    for (const Target& target : targets) {
      named.push_back({&target.shown, target.error.empty() ? &target.names : nullptr});
    }
    std::vector<std::string> refused = find_report_clashes(named, request_.options.settings, data_file_);
    std::vector<NamedFile> accepted;
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (refused[i].empty()) accepted.push_back(named[i]);
    }
    claims_ = std::make_unique<EntryClaims>(accepted, request_.options.settings, data_file_);
    read_by_batch_.add(identity_of(data_file_));
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (refused[i].empty() && targets[i].error.empty()) read_by_batch_.add(identity_of(targets[i].path));
    }
    if (request_.options.text.base_format == base::BaseFormat::jam) {
      // A JAM base's run reads its .JDT too: no report may be one.
      for (const Target& target : targets) read_by_batch_.add(input::path_identity(input::jam_text_path(target.path)));
    }
    if (request_.options.unique) {
      identities_ = std::make_unique<scan::IdentitiesInOrder>(
          targets.size(), std::chrono::milliseconds(request_.options.scan.guess_after_ms));
      // -u: a file read where it stands can be searched again from its
      // start, so it need not wait for the files before it (unique.hpp).
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].path != input::standard_input && !request_.options.decompress) identities_->may_guess(i);
      }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (refused[i].empty()) refused[i] = targets[i].error;
      auto slot = std::make_unique<Slot>();
      slot->place = i;
      slot->target = std::move(targets[i]);
      slot->result.file = slot->target.shown;
      if (refused[i].empty()) {
        slot->size = slot->target.path == input::standard_input ? 0 : size_of(slot->target.names);
        total_bytes_ += slot->size;
        to_run_.push_back(slot.get());
      } else {
        slot->result.record.error = refused[i];
        slot->done = true;
        if (identities_) (void)identities_->finish(i);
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
      // No worker could start: the files one by one, here, and each run on this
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
    const int wanted = request_.parallel_files > 0 ? request_.parallel_files : base::available_processors();
    const console::Settings& settings = request_.options.settings;
    const int report_files = 1 + (settings.make_subject_file ? 1 : 0) + (settings.make_leftover_file ? 1 : 0) +
                             (settings.make_html_report ? 2 : 0);  // the HTML report and its page under way
    const WorkerLimit limit = limit_workers(wanted, report_files, system_limits(), settings.make_html_report);
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(limit.workers), to_run_.size());
    if (request_.parallel_files > 0 && workers < std::min<std::size_t>(static_cast<std::size_t>(wanted), to_run_.size())) {
      base::write_out(2, "wordsnip: -j " + std::to_string(wanted) + " lowered to " + std::to_string(workers) + " (" +
                       limit.cause + ")\n");
    }
    running_ = static_cast<int>(workers);
    // The workers share the processors with the scan's own search threads:
    // each run gets its part of them, one at least (the one-by-one pass).
    options_ = request_.options;
    options_.shared = &shared_;
    options_.identities = identities_.get();
    options_.read_by_batch = &read_by_batch_;
    options_.count_names = request_.tally != TallyForm::none;  // only a tally tells the count of each name
    options_.search_threads =
        std::clamp(base::available_processors() / static_cast<int>(std::max<std::size_t>(workers, 1)), 1,
                   scan::default_search_threads());
    for (std::size_t j = 0; j < workers; ++j) {
      try {
        // Not a quiet thread (base/threads.hpp): a worker takes the signal that
        // the main thread passes on, so that a read that blocks ends.
        workers_.emplace_back([this] {
          work();
          const std::lock_guard lock(mutex_);
          --running_;
          changed_.notify_all();
        });
      } catch (const std::system_error&) {
        // A worker that cannot start leaves its files to those that run; the
        // ones that did start may have finished already.
        const std::lock_guard lock(mutex_);
        running_ -= static_cast<int>(workers - j);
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
      if (identities_) {
        // -u: the target's place in the order of the identities; every
        // entry of an archive shares it, in the order they are run.
        RunOptions options = options_;
        options.identity_place = slot.place;
        for (;;) {
          run_one(slot, options, data_file_, *claims_,
                  [this, &slot](FileResult&& entry) { entry_done(slot, std::move(entry)); });
          scan::IdentitiesInOrder::Ended ended = scan::IdentitiesInOrder::Ended::ended;
          try {
            ended = identities_->finish(slot.place);
          } catch (const base::Interrupted&) {
            // A signal while it waited for the files before it: the batch ends by its status.
          }
          if (ended == scan::IdentitiesInOrder::Ended::ended) break;
          // It guessed a message that a file before it holds: searched
          // again, now after them all, its reports made anew.
          slot.result = FileResult{};
          slot.result.file = slot.target.shown;
          slot.expanded = Expanded{};
        }
      } else {
        run_one(slot, options_, data_file_, *claims_,
                [this, &slot](FileResult&& entry) { entry_done(slot, std::move(entry)); });
      }
      FileResult& own = slot.result;
      if (request_.tally == TallyForm::none) drop_tally(own);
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
  // told whatever the workers do, so what waits here is always let go.
  bool wait_for_room(const std::size_t& weight) {
    std::unique_lock lock(mutex_);
    while (weight > untold_budget) {
      if (base::pending_signal() != 0) return false;
      room_.wait_for(lock, std::chrono::milliseconds(100));
    }
    return base::pending_signal() == 0;
  }

  // An archive's entry has ended: it waits with the archive's slot to be
  // told, and the worker goes on while the entries waiting do not weigh too
  // much. The archive told now, or alone on this thread, has its entries
  // told at once; one behind others waits for its turn.
  void entry_done(Slot& slot, FileResult&& entry) {
    if (request_.tally == TallyForm::none) drop_tally(entry);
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
      const std::string field_note = field_note_line(result);
      if (!field_note.empty()) base::write_out(2, field_note);
      printer_->file(result);
      sums_.add(result.record, request_.tally == TallyForm::found);  // the batch's tally is the found form's
    }
    drop_tally(result);
  }

  // Tells what a slot tells once done, after its entries: its file, or an
  // archive's failure and the count of its entries skipped.
  void tell_end(Slot& slot) {
    if (!slot.expanded.archive || !slot.result.record.error.empty()) tell(slot.result);
    if (slot.expanded.skipped > 0 && base::pending_signal() == 0) {
      base::write_out(2, skipped_line(slot.result.file, slot.expanded.skipped,
                                        request_.options.text.base_format != base::BaseFormat::text));
      printer_->skipped(slot.result.file, slot.expanded.skipped);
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
    if (request_.quiet && found) return 0;
    if (sums_.failed > 0) return 2;
    // Walks that met files and searched none of them, nor any other file:
    // trouble, not a search that found no name.
    if (sums_.files == 0 && walks_.passed_over_files() > 0) return 2;
    return found ? 0 : 1;
  }

  const Request& request_;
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
  // -u: the identities seen, in the order of the targets; none without it.
  std::unique_ptr<scan::IdentitiesInOrder> identities_;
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
  bool alone_ = false;  // no worker started: the files run on the thread that tells them
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a slot ended, an entry came, a worker stopped
  std::condition_variable room_;     // results were told
  int running_ = 0;  // workers still at work, guarded by the mutex
  std::size_t next_out_ = 0;  // the slot whose turn it is to be told, guarded by the mutex
  std::size_t untold_weight_ = 0;  // of the results that wait to be told, guarded by the mutex
  // The teller's own: the progress line and what the files told so far add up to.
  ProgressLine progress_{::isatty(2) == 1};
  Sums sums_;
};

}  // namespace

bool output_dir_usable(const run::OutputFolder& output) {
  const std::string error = output_dir_error(output);
  const std::string& output_dir = output.as_given();
  if (!error.empty()) {
    base::write_out(2, "wordsnip: " + base::shown_name(output_dir) + ": " + base::without_control_bytes(error) + "\n");
  }
  return error.empty();
}

int run_batch(const Request& request) {
  if (!output_dir_usable(request.options.output_dir)) return 2;
  Batch batch(request);
  return batch.run();
}

}  // namespace batch
