#include "check/run_check.hpp"

#include "base/failure.hpp"
#include "base/signals.hpp"
#include "base/standard_output.hpp"

namespace check {

int run_check(const std::vector<CheckRequest>& files, CheckPrinter& printer) {
  int status = 0;
  for (const CheckRequest& file : files) {
    // A signal ends the check between files or inside one, whose report is
    // then never written; the status says it.
    if (base::pending_signal() != 0) return 128 + base::pending_signal();
    CheckReport report;
    try {
      report = check_file(file);
    } catch (const base::Interrupted& interrupted) {
      return 128 + interrupted.signal_number;
    }
    const std::vector<CheckWarning> warnings = check_warnings(report);
    printer.file(report, warnings);
    if (!report.error.empty()) base::write_out(2, "wordsnip: " + report.file + ": " + report.error + "\n");
    if (!report.error.empty() || !report.run_error.empty()) {
      status = 2;
    } else if (!warnings.empty() && status == 0) {
      status = 1;
    }
  }
  if (base::pending_signal() != 0) return 128 + base::pending_signal();
  return status;
}

}  // namespace check
