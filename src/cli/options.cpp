#include "cli/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "input/base_files.hpp"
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
// The fields and the filters on them.
constexpr int opt_fields = 1100;
constexpr int opt_since = 1101;
constexpr int opt_until = 1102;
constexpr int opt_area = 1103;
constexpr int opt_from = 1104;
constexpr int opt_to = 1105;
constexpr int opt_hits = 1106;
constexpr int opt_fuzzy = 1007;
constexpr int opt_rule = 1008;
// The run's names.
constexpr int opt_variants = 1200;
constexpr int opt_translit = 1201;
// Message bases.
constexpr int opt_format = 1300;
constexpr int opt_kludges = 1301;
// The HTML report.
constexpr int opt_html = 1330;

// What parsing has met so far, besides what goes in the command line.
struct Parsed {
  bool batch = false;
  bool check = false;
  bool help = false;
  bool version = false;
};

// Which modes an option is for; the first option given that a mode refuses
// is the one the usage error names.
enum Needs : unsigned {
  any_mode = 0,
  batch_only = 1,      // needs --batch
  several_files = 2,   // needs --batch or --check
  not_for_check = 4,   // the check has no use for it
};

// Takes the option's value (null when it has none) into `line`; the usage
// error's text, or "".
using SetOption = std::string (*)(CommandLine& line, Parsed& parsed, const char* value, bool as_long);

struct OptionRule {
  const char* long_name;
  int value;  // its short letter, or an opt_ number
  int has_arg;  // no_argument, required_argument or optional_argument (long form only)
  unsigned needs;
  SetOption set;
};

// Parses `value` as a number of files at a time; false when it is not 1..max_jobs.
bool parse_jobs(const char* value, int& jobs) {
  const std::string_view text(value);
  // from_chars would take a minus sign, so anything but digits is turned away first. An overflow
  // comes back as an error.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  // `jobs` may have been written even when the answer is false: "0" stores 0 and fails the range.
  return error == std::errc() && end == text.data() + text.size() && jobs >= 1 && jobs <= max_jobs;
}

// A filter's day, written YYYY-MM-DD; the usage error's text, or "".
std::string set_day(std::optional<fields::Day>& day, const char* value, const char* option) {
  day = fields::parse_iso_day(value);
  if (day) return {};
  return "invalid date '" + std::string(value) + "' for --" + option + " (give YYYY-MM-DD)";
}

// A filter's text; the usage error's text, or "".
std::string set_text(std::string& text, const char* value, const char* option) {
  if (value[0] == '\0') return "the text of --" + std::string(option) + " is empty";
  text = value;
  return {};
}

// Every option, in the order --help's list and option_names() follow.
constexpr OptionRule option_rules[] = {
    {"subjects", 's', no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.make_subject_file = true; return std::string(); }},
    // ALL mode is the one setting that changes how a file is read: a
    // message's lines are joined into one text, which has a limit.
    {"all", 'a', no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.all_mode = true; return std::string(); }},
    {"leftover", 'l', no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.make_leftover_file = true; return std::string(); }},
    {"html", opt_html, no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.make_html_report = true; return std::string(); }},
    {"no-case-check", 'c', no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.upper_case_check = false; return std::string(); }},
    {"sound", opt_sound, no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.settings.sound = true; return std::string(); }},
    {"data", 'd', required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       if (v[0] == '\0') return std::string("the data file name is empty");
       l.run.data_file = v;
       return std::string();
     }},
    {"batch", 'b', no_argument, any_mode, [](CommandLine&, Parsed& p, const char*, bool) {
       p.batch = true;
       return std::string();
     }},
    {"jobs", 'j', required_argument, batch_only | not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       if (parse_jobs(v, l.jobs)) return std::string();
       return "invalid number of jobs '" + std::string(v) + "' (give 1 to " + std::to_string(max_jobs) + ")";
     }},
    {"tally", 't', optional_argument, batch_only | not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool as_long) {
       // --tally=every is --tally; --tally=found lists the names found.
       const std::string_view form = as_long && v != nullptr ? v : "every";
       if (form != "every" && form != "found") return "unknown tally '" + std::string(form) + "' (give every or found)";
       l.tally = true;
       l.tally_found = form == "found";
       l.run.count_every_name = true;
       return std::string();
     }},
    {"json", opt_json, no_argument, batch_only,
     [](CommandLine& l, Parsed&, const char*, bool) { l.json = true; return std::string(); }},
    {"quiet", 'q', no_argument, batch_only | not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.quiet = true; return std::string(); }},
    {"help", 'h', no_argument, any_mode, [](CommandLine&, Parsed& p, const char*, bool) {
       p.help = true;
       return std::string();
     }},
    {"version", 'V', no_argument, any_mode, [](CommandLine&, Parsed& p, const char*, bool) {
       p.version = true;
       return std::string();
     }},
    {"check", opt_check, no_argument, any_mode, [](CommandLine&, Parsed& p, const char*, bool) {
       p.check = true;
       return std::string();
     }},
    {"decompress", 'z', no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.decompress = true; return std::string(); }},
    {"label", opt_label, required_argument, several_files,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       if (v[0] == '\0') return std::string("the label is empty");
       l.label = v;
       return std::string();
     }},
    {"recursive", 'r', no_argument, several_files,
     [](CommandLine& l, Parsed&, const char*, bool) { l.recursive = true; return std::string(); }},
    {"output-dir", 'o', required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       if (v[0] == '\0') return std::string("the output folder name is empty");
       l.run.output_dir = run::OutputFolder(v);
       return std::string();
     }},
    {"lf", opt_lf, no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.lf_ends_lines = true; return std::string(); }},
    {"encoding", 'E', required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       const auto encoding = base::encoding_named(v);
       if (!encoding) return "unknown encoding '" + std::string(v) + "' (give cp437, utf-8 or latin1)";
       l.run.text.encoding = *encoding;
       return std::string();
     }},
    {"names-utf8", opt_names_utf8, no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.names_utf8 = true; return std::string(); }},
    {"fold", 'i', no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.fold_case = true; return std::string(); }},
    {"utf8-reports", opt_utf8_reports, no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.utf8_reports = true; return std::string(); }},
    // The fields and the filters on them (field_options.hpp).
    {"fields", opt_fields, required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_text(l.fields_file, v, "fields"); }},
    {"since", opt_since, required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_day(l.filter.since, v, "since"); }},
    {"until", opt_until, required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_day(l.filter.until, v, "until"); }},
    {"area", opt_area, required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_text(l.filter.area, v, "area"); }},
    {"from", opt_from, required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_text(l.filter.from, v, "from"); }},
    {"to", opt_to, required_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char* v, bool) { return set_text(l.filter.to, v, "to"); }},
    {"hits", opt_hits, no_argument, batch_only | not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.hit_records = true; return std::string(); }},
    // Near misses: --fuzzy is --fuzzy=1.
    {"fuzzy", opt_fuzzy, optional_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       const std::string_view edits = v != nullptr ? v : "1";
       if (edits != "1" && edits != "2") return "invalid number of edits '" + std::string(edits) + "' (give 1 or 2)";
       l.run.fuzzy = edits == "1" ? 1 : 2;
       return std::string();
     }},
    // Names together: the rule is parsed here, and meets the list once the
    // data file is read (cli/modes.hpp).
    {"rule", opt_rule, required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       auto rule = std::make_shared<scan::Rule>();
       std::string error;
       if (!scan::Rule::parse(v, *rule, error)) return "invalid rule '" + std::string(v) + "': " + error;
       l.run.rule = std::move(rule);
       return std::string();
     }},
    // The run's names: from the command line in place of the data file's,
    // in groups of spellings, with the plain spellings of accented letters.
    {"name", 'e', required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       // Trailing blanks go, as from any name: a name of blanks alone is empty.
       if (std::string_view(v).find_first_not_of(' ') == std::string_view::npos) {
         return std::string("the name given by -e is empty");
       }
       l.names_from.push_back({false, v});
       return std::string();
     }},
    {"names-file", 'f', required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       if (v[0] == '\0') return std::string("the names file name is empty");
       l.names_from.push_back({true, v});
       return std::string();
     }},
    {"variants", opt_variants, no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.variants = true; return std::string(); }},
    {"translit", opt_translit, no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.translit = true; return std::string(); }},
    {"format", opt_format, required_argument, any_mode,
     [](CommandLine& l, Parsed&, const char* v, bool) {
       static constexpr std::pair<std::string_view, base::BaseFormat> formats[] = {
           {"text", base::BaseFormat::text},
           {"qwk", base::BaseFormat::qwk},
           {"pkt", base::BaseFormat::pkt},
           {"msg", base::BaseFormat::msg},
           {"jam", base::BaseFormat::jam},
           {"auto", base::BaseFormat::automatic}};
       for (const auto& [name, format] : formats) {
         if (name == v) {
           l.run.text.base_format = format;
           return std::string();
         }
       }
       return "unknown format '" + std::string(v) + "' (give text, qwk, pkt, msg, jam or auto)";
     }},
    {"kludges", opt_kludges, no_argument, any_mode,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.text.kludges = true; return std::string(); }},
    {"unique", 'u', no_argument, not_for_check,
     [](CommandLine& l, Parsed&, const char*, bool) { l.run.unique = true; return std::string(); }},
};

bool has_letter(const OptionRule& rule) { return rule.value > ' ' && rule.value < 127; }

// getopt's short options: "-" gives the operands in order, ":" tells a
// missing argument apart; a letter takes a value only when its long form
// requires one (-t is --tally without a value).
const std::string short_options = [] {
  std::string letters = "-:";
  for (const OptionRule& rule : option_rules) {
    if (!has_letter(rule)) continue;
    letters += static_cast<char>(rule.value);
    if (rule.has_arg == required_argument) letters += ':';
  }
  return letters;
}();

// getopt's long options, from the table, with its end.
const std::vector<option> long_options = [] {
  std::vector<option> options;
  for (const OptionRule& rule : option_rules) options.push_back({rule.long_name, rule.has_arg, nullptr, rule.value});
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}();

const OptionRule* rule_of(int value) {
  for (const OptionRule& rule : option_rules) {
    if (rule.value == value) return &rule;
  }
  return nullptr;
}

std::string long_name_of(int value) {
  for (const option* o = long_options.data(); o->name != nullptr; ++o) {
    if (o->val == value) return o->name;
  }
  return {};
}

// What is wrong with the long option `token` ("--name" or "--name=value")
// that getopt refused without naming it.
std::string long_option_error(const std::string& token) {
  const std::string name = token.substr(2, token.find('=') - 2);
  std::vector<std::string> candidates;
  for (const option* o = long_options.data(); o->name != nullptr; ++o) {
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

// Starting from a new CommandLine drops the settings and files gathered before the error.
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
  // The whole value must be a number: "12x" stops at the x and gives 0. One too large for long
  // long is held at the largest by strtoll and counts as positive.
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
  // WORDSNIP_GUESS_AFTER_MS (a testing knob of -u): how long a file waits for
  // the files before it before it guesses; 0 or unset: the default.
  if (const long long guess = number_from_environment("WORDSNIP_GUESS_AFTER_MS"); guess > 0) {
    plan.guess_after_ms = static_cast<int>(std::min<long long>(guess, 60000));
  }
  if (const char* guess = std::getenv("WORDSNIP_GUESS_AFTER_MS"); guess != nullptr && std::string_view(guess) == "0") {
    plan.guess_after_ms = 0;
  }
  return plan;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  line.run.scan = scan_plan_from_environment();
  Parsed parsed;
  std::string batch_only_given;     // the first option given that needs --batch
  std::string not_for_check_given;  // the first option given that the check has no use for
  std::string several_files_given;  // the first option given that needs --batch or --check
  optind = 0;  // a full new start of getopt's scan
  opterr = 0;  // every message is ours
  for (;;) {
    // The argument that this call looks at: getopt moves past it only once
    // it is done with it (a bundle such as -sa is one argument).
    const int at = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (c == -1) break;
    const std::string token = at < argc ? argv[at] : "";
    const bool as_long = token.rfind("--", 0) == 0;
    if (c == 1) {
      line.files.emplace_back(optarg);
      continue;
    }
    if (c == ':') {
      if (as_long) return usage_error("option '--" + long_name_of(optopt) + "' needs an argument");
      return usage_error(std::string("option '-") + static_cast<char>(optopt) + "' needs an argument");
    }
    const OptionRule* rule = rule_of(c);
    if (rule == nullptr) {  // '?'
      if (as_long) return usage_error(long_option_error(token));
      return usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    }
    if (std::string error = rule->set(line, parsed, optarg, as_long); !error.empty()) return usage_error(std::move(error));
    const std::string shown =
        as_long || !has_letter(*rule) ? "--" + std::string(rule->long_name) : std::string{'-', static_cast<char>(c)};
    for (const auto& [need, first] : {std::pair{batch_only, &batch_only_given},
                                      std::pair{several_files, &several_files_given},
                                      std::pair{not_for_check, &not_for_check_given}}) {
      if ((rule->needs & need) != 0 && first->empty()) *first = shown;
    }
  }
  for (int i = optind; i < argc; ++i) line.files.emplace_back(argv[i]);  // after "--"
  // --format=jam: a JAM base named by any of its files, or by its path
  // without an extension, is searched as its .JHR.
  if (line.run.text.base_format == base::BaseFormat::jam) {
    for (std::string& file : line.files) {
      if (file != "-") file = input::jam_header_path(file);
    }
  }

  const bool reads_standard_input = std::find(line.files.begin(), line.files.end(), "-") != line.files.end();
  if (parsed.help) {
    line.mode = Mode::help;
  } else if (parsed.version) {
    line.mode = Mode::version;
  } else if (parsed.check) {
    if (parsed.batch) return usage_error("--check and --batch do not go together");
    if (!not_for_check_given.empty()) {
      return usage_error("option '" + not_for_check_given + "' is not used with --check");
    }
    if (line.files.empty()) return usage_error("--check needs at least one FILE");
    line.mode = Mode::check;
  } else if (parsed.batch) {
    if (line.files.empty()) return usage_error("--batch needs at least one FILE");
    line.mode = Mode::batch;
    line.run.batch = true;
    if (line.run.hit_records && (line.json || line.quiet || line.tally)) {
      return usage_error(std::string("--hits and ") + (line.json ? "--json" : line.quiet ? "--quiet" : "--tally") +
                         " do not go together");
    }
  } else {
    if (!batch_only_given.empty()) return usage_error("option '" + batch_only_given + "' needs --batch");
    if (!several_files_given.empty()) {
      return usage_error("option '" + several_files_given + "' needs --batch or --check");
    }
    // The operands make the command tail, joined by blanks: its first word is
    // the message file and the words after it are ignored, as always.
    line.mode = Mode::menu;
  }
  const auto names_from_standard_input =
      std::count(line.names_from.begin(), line.names_from.end(), std::pair<bool, std::string>{true, "-"});
  if (names_from_standard_input > 1) return usage_error("'-f -' (standard input) can be given only once");
  if (names_from_standard_input > 0 && line.mode == Mode::menu) {
    return usage_error("'-f -' needs --batch or --check: the run at the console reads its keys from standard input");
  }
  if (names_from_standard_input > 0 && reads_standard_input) {
    return usage_error("standard input cannot be both the names file (-f -) and a FILE ('-')");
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
  // Room for the program name, which getopt skips as argv[0], and the arguments.
  copies.reserve(args.size() + 1);
  copies.emplace_back("wordsnip");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken once `copies` is complete, because growing it could move the strings.
  // getopt wants writable text, hence copies of the arguments.
  for (std::string& a : copies) argv.push_back(a.data());
  // argv ends with a null pointer as it does for main; argc, the size of `copies`, does not count
  // it.
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(copies.size()), argv.data());
}

std::vector<OptionName> option_names() {
  std::vector<OptionName> names;
  for (const option* o = long_options.data(); o->name != nullptr; ++o) {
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
      "      --html            also write the results as a web page, the results\n"
      "                        file's name + .HTM (BBSSRT.CAP.HTM), the names marked\n"
      "  -c, --no-case-check   Upper Case Check NO\n"
      "      --sound           Sound ON\n"
      "  -d, --data=FILE       the data file (default: WORDSNIP.DAT in the current\n"
      "                        directory, found whatever its case)\n"
      "  -o, --output-dir=DIR  write the report files into DIR, not beside each FILE\n"
      "  -u, --unique          a message seen earlier in the run (from its subject\n"
      "                        line on, blanks at line ends ignored) is counted as\n"
      "                        a duplicate and not written again\n"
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
      "Names:\n"
      "  -e, --name=NAME       search for NAME (may be given again) in place of the\n"
      "                        data file's names; its sections still frame\n"
      "  -f, --names-file=FILE the names of FILE, one a line ('-': standard input,\n"
      "                        with --batch or --check), in place of the data file's\n"
      "      --variants        a name holding '|' is one name of several spellings\n"
      "                        (Smith|Smyth), reported under the first\n"
      "      --translit        a name with accents also finds its plain spellings\n"
      "                        (M\xc3\xbcller finds MUELLER and MULLER)\n"
      "\n"
      "Near misses:\n"
      "      --fuzzy=K         also find a word within K edits of a name (K is 1 or\n"
      "                        2; --fuzzy alone is 1), as NAME (~SPELLING); names\n"
      "                        shorter than 4 letters (7 with K=2) stay exact\n"
      "\n"
      "Names together:\n"
      "      --rule=EXPR       a message is a hit only when EXPR holds over the names\n"
      "                        found in it: names (\"...\" with blanks), ! & | ( ) and\n"
      "                        K of (A, B, ...); ! binds tighter than &, & than |\n"
      "\n"
      "Message bases:\n"
      "      --format=FMT      read each FILE as FMT: text (the default), qwk (a QWK\n"
      "                        packet's MESSAGES.DAT), pkt (a FidoNet packet), msg (a\n"
      "                        stored message *.MSG, or a folder of them, with -r in\n"
      "                        a batch), jam (a JAM base, named by any of its files)\n"
      "                        or auto (told by its bytes); a base's messages are\n"
      "                        rendered as text, framed without a section of the\n"
      "                        data file, and their fields are read by the layout\n"
      "      --kludges         keep a base's kludge, SEEN-BY and AREA lines\n"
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
      "Fields and filters:\n"
      "      --fields=FILE     read the header fields by the entries of FILE (TOML;\n"
      "                        default: $WORDSNIP_FIELDS, else wordsnip.toml beside\n"
      "                        the data file)\n"
      "      --since=DATE      search only messages dated DATE (YYYY-MM-DD) or later\n"
      "      --until=DATE      search only messages dated DATE or earlier\n"
      "      --area=TEXT       search only messages whose area holds TEXT (any case)\n"
      "      --from=TEXT       the same for the sender\n"
      "      --to=TEXT         the same for the addressee\n"
      "                        (a message outside a filter is passed over: it is not\n"
      "                        searched and goes where a message without a hit goes)\n"
      "      --hits            with --batch: in place of the summaries, one JSON line\n"
      "                        for each message with a hit: where it is, the names\n"
      "                        found and the fields\n"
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
  // WORDSNIP_VERSION has to be a string literal: the compiler joins it to its neighbours.
  return "wordsnip " WORDSNIP_VERSION "\n"
         "Copyright (C) 2026 the wordsnip authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace cli
