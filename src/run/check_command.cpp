/*
 * Parses the arguments of the check with getopt_long and runs the check over the files that
 * remain. is_check_command only scans for the switch; run_check_command then reads the options and
 * hands files, data file and output form to run_check, which writes each report before it checks
 * the next file. Usage errors return 2 before a file is checked.
 */
#include "run/check_command.hpp"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.hpp"
#include "run/check.hpp"
#include "run/check_output.hpp"

namespace run {
namespace {

constexpr std::string_view usage_line = "Usage: wordsnip --check [-d DATAFILE] [--json] FILE...\n";

void write_out(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  // Flushing after each write keeps reports and errors in order when both streams go to the same
  // place.
  std::fflush(stream);
}

int usage_error(const std::string& what) {
  write_out(stderr, "wordsnip: " + what + "\n");
  write_out(stderr, usage_line);
  return 2;
}

}  // namespace

bool is_check_command(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--check") return true;
  }
  return false;
}

int run_check_command(int argc, char** argv) {
  static const option long_options[] = {
      {"check", no_argument, nullptr, 'k'},
      {"data", required_argument, nullptr, 'd'},
      {"json", no_argument, nullptr, 'J'},
      {nullptr, 0, nullptr, 0},
  };
  std::string data_file(datafile::data_file_name);
  bool json = false;
  opterr = 0;
  optind = 0;  // a fresh scan of these arguments
  for (;;) {
    // The leading ":" makes a missing option argument come back as ':' instead of '?', which gives
    // it its own message.
    const int option = getopt_long(argc, argv, ":d:", long_options, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'k':
        break;
      case 'd':
        data_file = optarg;
        break;
      case 'J':
        json = true;
        break;
      case ':':
        return usage_error(std::string("option '") + argv[optind - 1] + "' needs a file name");
      default:  // a short option is named by itself, also inside a cluster such as -xd
        return usage_error("unknown option '" +
                           (optopt != 0 ? std::string{'-', static_cast<char>(optopt)} : std::string(argv[optind - 1])) +
                           "'");
    }
  }
  // getopt_long moves the operands behind the options, so files may stand before "--json" and
  // still start at optind.
  if (optind >= argc) return usage_error("--check needs at least one FILE");
  return run_check({argv + optind, argv + argc}, data_file, json);
}

int run_check(const std::vector<std::string>& files, const std::string& data_file, bool json) {
  int status = 0;
  for (const std::string& file : files) {
    const CheckReport report = check_file({file, data_file});
    // A file that cannot be checked has its error on standard error alone,
    // and in the JSON as its object.
    if (json || report.error.empty()) write_out(stdout, json ? check_json_line(report) : check_text(report));
    if (!report.error.empty()) write_out(stderr, "wordsnip: " + report.file + ": " + report.error + "\n");
    // Status 2 sticks, because 1 is only set over 0: files that warn, fail and warn again give 1,
    // 2, 2.
    if (!report.error.empty() || !report.run_error.empty()) {
      status = 2;
    } else if (report.warnings() > 0 && status == 0) {
      status = 1;
    }
  }
  return status;
}

}  // namespace run
