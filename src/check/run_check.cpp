#include "check/run_check.hpp"

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/standard_output.hpp"

namespace check {

int run_check(const std::function<void(const CheckEach&)>& requests, CheckPrinter& printer, const CheckRun& run) {
  int status = 0;
  int stopped_by = 0;
  bool data_file_told = false;
  CheckTotal total;
  total.passed_over = run.passed_over;
  requests([&](const CheckRequest& file) {
    // A signal ends the check between files or inside one, whose report is
    // then never written; the status says it.
    if (stopped_by == 0) stopped_by = base::pending_signal();
    if (stopped_by != 0) return;
    CheckReport report;
    try {
      report = check_file(file);
    } catch (const base::Interrupted& interrupted) {
      stopped_by = interrupted.signal_number;
      return;
    }
    const std::vector<CheckWarning> warnings = check_warnings(report);
    printer.file(report, warnings);
    if (!report.error.empty() && !run.data_file_error.empty() && report.error == run.data_file_error) {
      if (!data_file_told) {
        base::write_out(2, "wordsnip: " + base::shown_name(run.data_file) + ": " +
                               base::without_control_bytes(run.data_file_error) + "\n");
      }
      data_file_told = true;
    } else if (!report.error.empty()) {
      const std::string hint = report.hint.empty() ? "" : "; " + report.hint;
      base::write_out(2, "wordsnip: " + base::shown_name(report.file) + ": " +
                             base::without_control_bytes(report.error + hint) + "\n");
    }
    ++total.files;
    if (!report.error.empty() || !report.run_error.empty()) {
      status = 2;
      ++total.failed;
    } else if (!warnings.empty()) {
      if (status == 0) status = 1;
      ++total.warned;
    }
  });
  if (stopped_by != 0) return 128 + stopped_by;
  if (base::pending_signal() != 0) return 128 + base::pending_signal();
  if (run.walked) printer.total(total);
  // Walks that met files and checked none of them, nor any other file.
  if (total.files == 0 && run.passed_over > 0) return 2;
  return status;
}

}  // namespace check
