#include "cli/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "version.hpp"

namespace cli {
namespace {

// Long options without a short one.
constexpr int opt_sound = 1000;
constexpr int opt_json = 1001;
constexpr int opt_check = 1002;
constexpr int opt_label = 1003;
constexpr int opt_lf = 1004;
constexpr int opt_names_utf8 = 1005;
constexpr int opt_utf8_reports = 1006;

constexpr char short_options[] = "-:saclbtqhVzrid:j:o:E:";  // "-": operands in order; ":": missing arguments apart

const option long_options[] = {
    {"subjects", no_argument, nullptr, 's'},      {"all", no_argument, nullptr, 'a'},
    {"leftover", no_argument, nullptr, 'l'},      {"no-case-check", no_argument, nullptr, 'c'},
    {"sound", no_argument, nullptr, opt_sound},   {"data", required_argument, nullptr, 'd'},
    {"batch", no_argument, nullptr, 'b'},         {"jobs", required_argument, nullptr, 'j'},
    {"tally", optional_argument, nullptr, 't'},   {"json", no_argument, nullptr, opt_json},
    {"quiet", no_argument, nullptr, 'q'},         {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},       {"check", no_argument, nullptr, opt_check},
    {"decompress", no_argument, nullptr, 'z'},    {"label", required_argument, nullptr, opt_label},
    {"recursive", no_argument, nullptr, 'r'},     {"output-dir", required_argument, nullptr, 'o'},
    {"lf", no_argument, nullptr, opt_lf},         {"encoding", required_argument, nullptr, 'E'},
    {"names-utf8", no_argument, nullptr, opt_names_utf8},
    {"fold", no_argument, nullptr, 'i'},          {"utf8-reports", no_argument, nullptr, opt_utf8_reports},
    {nullptr, 0, nullptr, 0},
};

std::string long_name_of(int value) {
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (o->val == value) return o->name;
  }
  return {};
}

// What is wrong with the long option `token` ("--name" or "--name=value")
// that getopt refused without naming it.
std::string long_option_error(const std::string& token) {
  const std::string name = token.substr(2, token.find('=') - 2);
  std::vector<std::string> candidates;
  for (const option* o = long_options; o->name != nullptr; ++o) {
    const std::string full = o->name;
    if (full == name) return "option '--" + full + "' takes no argument";
    if (full.compare(0, name.size(), name) == 0) candidates.push_back(full);
  }
  if (candidates.size() > 1) {
    std::string list;
    for (const std::string& c : candidates) list += (list.empty() ? "--" : ", --") + c;
    return "option '--" + name + "' is ambiguous (" + list + ")";
  }
  if (candidates.size() == 1) return "option '--" + candidates.front() + "' takes no argument";
  return "unknown option '--" + name + "'";
}

// Parses `value` as a number of jobs; false when it is not 1..max_jobs.
bool parse_jobs(const char* value, int& jobs) {
  const std::string_view text(value);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  return error == std::errc() && end == text.data() + text.size() && jobs >= 1 && jobs <= max_jobs;
}

CommandLine usage_error(std::string error) {
  CommandLine wrong;
  wrong.mode = Mode::usage_error;
  wrong.error = std::move(error);
  return wrong;
}

}  // namespace

namespace {

// A positive whole number from the environment; 0 when unset or not one.
long long number_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  return *end == '\0' && n > 0 ? n : 0;
}

// The scan's knobs, read once here: WORDSNIP_THREADS (search threads; 1:
// the scan on one thread), WORDSNIP_JOB_BYTES (or, by its old name,
// WORDSNIP_BATCH_BYTES) and WORDSNIP_SEGMENT_BYTES (testing knobs: small
// jobs, small segments), WORDSNIP_SCAN_STATS (the threads' times).
scan::ScanPlan scan_plan_from_environment() {
  scan::ScanPlan plan;
  plan.threads = static_cast<int>(std::min<long long>(number_from_environment("WORDSNIP_THREADS"), 256));
  long long job = number_from_environment("WORDSNIP_JOB_BYTES");
  if (job == 0) job = number_from_environment("WORDSNIP_BATCH_BYTES");
  if (job > 0) plan.job_bytes = static_cast<std::size_t>(job);
  const long long segment = number_from_environment("WORDSNIP_SEGMENT_BYTES");
  if (segment > 0) plan.segment_bytes = static_cast<std::size_t>(segment);
  plan.statistics = std::getenv("WORDSNIP_SCAN_STATS") != nullptr;
  return plan;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  line.run.scan = scan_plan_from_environment();
  bool batch = false;
  bool check = false;
  bool help = false;
  bool version = false;
  std::string batch_only;  // the first option given that needs --batch
  std::string not_for_check;  // the first option given that the check has no use for
  std::string several_files_only;  // the first option given that needs --batch or --check
  const auto needs_batch = [&](const std::string& name) {
    if (batch_only.empty()) batch_only = name;
  };
  const auto needs_batch_or_check = [&](const std::string& name) {
    if (several_files_only.empty()) several_files_only = name;
  };
  const auto not_checked = [&](const std::string& name) {
    if (not_for_check.empty()) not_for_check = name;
  };
  optind = 0;  // a full new start of getopt's scan
  opterr = 0;  // every message is ours
  for (;;) {
    // The argument that this call looks at: getopt moves past it only once
    // it is done with it (a bundle such as -sa is one argument).
    const int at = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, short_options, long_options, nullptr);
    if (c == -1) break;
    const std::string token = at < argc ? argv[at] : "";
    const bool as_long = token.rfind("--", 0) == 0;
    switch (c) {
      case 1: line.files.emplace_back(optarg); break;
      case 's':
        line.run.settings.make_subject_file = true;
        not_checked(as_long ? "--subjects" : "-s");
        break;
      // ALL mode is the one setting that changes how a file is read: a
      // message's lines are joined into one text, which has a limit.
      case 'a': line.run.settings.all_mode = true; break;
      case 'l':
        line.run.settings.make_leftover_file = true;
        not_checked(as_long ? "--leftover" : "-l");
        break;
      case 'c':
        line.run.settings.upper_case_check = false;
        not_checked(as_long ? "--no-case-check" : "-c");
        break;
      case opt_sound:
        line.run.settings.sound = true;
        not_checked("--sound");
        break;
      case 'd':
        if (optarg[0] == '\0') return usage_error("the data file name is empty");
        line.run.data_file = optarg;
        break;
      case 'b': batch = true; break;
      case 'j':
        if (!parse_jobs(optarg, line.jobs)) {
          return usage_error("invalid number of jobs '" + std::string(optarg) + "' (give 1 to " +
                             std::to_string(max_jobs) + ")");
        }
        needs_batch(as_long ? "--jobs" : "-j");
        not_checked(as_long ? "--jobs" : "-j");
        break;
      case 't': {
        // --tally=every is --tally; --tally=found lists the names found.
        const std::string_view form = as_long && optarg != nullptr ? optarg : "every";
        if (form != "every" && form != "found") {
          return usage_error("unknown tally '" + std::string(form) + "' (give every or found)");
        }
        line.tally = true;
        line.tally_found = form == "found";
        line.run.count_every_name = true;
        needs_batch(as_long ? "--tally" : "-t");
        not_checked(as_long ? "--tally" : "-t");
        break;
      }
      case opt_json:
        line.json = true;
        needs_batch("--json");
        break;
      case 'q':
        line.quiet = true;
        needs_batch(as_long ? "--quiet" : "-q");
        not_checked(as_long ? "--quiet" : "-q");
        break;
      case opt_check: check = true; break;
      case 'z': line.run.decompress = true; break;
      case opt_label:
        if (optarg[0] == '\0') return usage_error("the label is empty");
        line.label = optarg;
        needs_batch_or_check("--label");
        break;
      case 'r':
        line.recursive = true;
        needs_batch_or_check(as_long ? "--recursive" : "-r");
        break;
      case 'o':
        if (optarg[0] == '\0') return usage_error("the output folder name is empty");
        line.run.output_dir = optarg;
        not_checked(as_long ? "--output-dir" : "-o");
        break;
      case opt_lf: line.run.text.lf_ends_lines = true; break;
      case 'E': {
        const auto encoding = base::encoding_named(optarg);
        if (!encoding) {
          return usage_error("unknown encoding '" + std::string(optarg) + "' (give cp437, utf-8 or latin1)");
        }
        line.run.text.encoding = *encoding;
        break;
      }
      case opt_names_utf8: line.run.text.names_utf8 = true; break;
      case 'i': line.run.text.fold_case = true; break;
      case opt_utf8_reports:
        line.run.text.utf8_reports = true;
        not_checked("--utf8-reports");
        break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      case ':':
        if (as_long) return usage_error("option '--" + long_name_of(optopt) + "' needs an argument");
        return usage_error(std::string("option '-") + static_cast<char>(optopt) + "' needs an argument");
      default:  // '?'
        if (as_long) return usage_error(long_option_error(token));
        return usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    }
  }
  for (int i = optind; i < argc; ++i) line.files.emplace_back(argv[i]);  // after "--"

  const bool reads_standard_input = std::find(line.files.begin(), line.files.end(), "-") != line.files.end();
  if (help) {
    line.mode = Mode::help;
  } else if (version) {
    line.mode = Mode::version;
  } else if (check) {
    if (batch) return usage_error("--check and --batch do not go together");
    if (!not_for_check.empty()) return usage_error("option '" + not_for_check + "' is not used with --check");
    if (line.files.empty()) return usage_error("--check needs at least one FILE");
    line.mode = Mode::check;
  } else if (batch) {
    if (line.files.empty()) return usage_error("--batch needs at least one FILE");
    line.mode = Mode::batch;
    line.run.batch = true;
  } else {
    if (!batch_only.empty()) return usage_error("option '" + batch_only + "' needs --batch");
    if (!several_files_only.empty()) {
      return usage_error("option '" + several_files_only + "' needs --batch or --check");
    }
    // The operands make the command tail, joined by blanks: its first word is
    // the message file and the words after it are ignored, as always.
    line.mode = Mode::menu;
  }
  if (line.mode == Mode::batch || line.mode == Mode::check) {
    if (reads_standard_input && line.label.empty()) {
      return usage_error("'-' (standard input) needs --label NAME.EXT, the name it is searched as");
    }
    if (std::count(line.files.begin(), line.files.end(), "-") > 1) {
      return usage_error("'-' (standard input) can be given only once");
    }
    if (!line.label.empty() && !reads_standard_input) {
      return usage_error("--label names standard input: give '-' as a FILE");
    }
  }
  return line;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  copies.emplace_back("wordsnip");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(copies.size()), argv.data());
}

std::vector<OptionName> option_names() {
  std::vector<OptionName> names;
  for (const option* o = long_options; o->name != nullptr; ++o) {
    const bool letter = o->val > ' ' && o->val < 127;
    names.push_back({o->name, letter ? static_cast<char>(o->val) : '\0', o->has_arg == required_argument});
  }
  return names;
}

std::string_view usage_text() {
  return
      "Usage: wordsnip [SETTINGS] [-d DATAFILE] [-o DIR] [-z] FILE\n"
      "       wordsnip --batch [SETTINGS] [-d DATAFILE] [-o DIR] [-rz] [-j N] [-tq]\n"
      "                [--json] FILE...\n"
      "       wordsnip --check [-a] [-d DATAFILE] [-rz] [--json] FILE...\n"
      "       wordsnip --help | --version\n"
      "Cuts a captured message file into messages and copies every message that\n"
      "names one of the names in the data file to a results file beside it.\n"
      "Without --batch the set-up menu comes first, showing the SETTINGS given.\n"
      "\n"
      "Settings:\n"
      "  -s, --subjects        Make Subject File YES\n"
      "  -a, --all             Find ALL names (FIRST otherwise)\n"
      "  -l, --leftover        Make Leftover File YES\n"
      "  -c, --no-case-check   Upper Case Check NO\n"
      "      --sound           Sound ON\n"
      "  -d, --data=FILE       the data file (default: WORDSNIP.DAT in the current\n"
      "                        directory, found whatever its case)\n"
      "  -o, --output-dir=DIR  write the report files into DIR, not beside each FILE\n"
      "\n"
      "Input:\n"
      "  -z, --decompress      read compressed files and (with --batch or --check)\n"
      "                        every capture in an archive\n"
      "  -r, --recursive       search the captures in every FILE that is a folder\n"
      "      --label=NAME.EXT  the name that standard input, given as '-', is\n"
      "                        searched as (with --batch or --check)\n"
      "\n"
      "Text:\n"
      "      --lf              an LF alone also ends a line\n"
      "  -E, --encoding=ENC    what the files are written in: cp437 (the default),\n"
      "                        utf-8 or latin1\n"
      "      --names-utf8      the data file's names are UTF-8\n"
      "  -i, --fold            find names whatever the case of every letter, accented\n"
      "                        ones too, and take every letter as part of a word\n"
      "      --utf8-reports    write the report files in UTF-8\n"
      "\n"
      "Batch runs:\n"
      "  -b, --batch           no menu and no final wait: search every FILE with the\n"
      "                        settings given, a summary line for each\n"
      "  -j, --jobs=N          search N files at a time (default: one per processor)\n"
      "  -t, --tally           add every name with the number of messages it was in,\n"
      "                        for each file and for the whole batch\n"
      "      --tally=found     the same for the names found at least once\n"
      "      --json            the summaries as JSON Lines on standard output\n"
      "  -q, --quiet           no summary; the exit status alone tells\n"
      "\n"
      "Checking how a file is cut:\n"
      "      --check           read every FILE as a run would and report its section,\n"
      "                        messages and what looks wrong; writes no file (with -a\n"
      "                        as in ALL mode; with --json one JSON object per file)\n"
      "\n"
      "  -h, --help            show this help and exit\n"
      "  -V, --version         show the version and exit\n"
      "\n"
      "Use -- before a FILE whose name begins with '-'.\n"
      "Exit status with --batch: 0 when a name was found, 1 when none was, 2 when a\n"
      "file failed or -r met files and searched none (with -q a name found gives 0\n"
      "all the same). With --check: 0 when nothing was warned about, 1 when something\n"
      "was, 2 on an error. Otherwise: 0.\n"
      "A usage error, or output that cannot be written, gives 2. The manual page\n"
      "wordsnip(1) tells more.\n";
}

std::string_view version_text() {
  return "wordsnip " WORDSNIP_VERSION "\n"
         "Copyright (C) 2026 the wordsnip authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace cli
