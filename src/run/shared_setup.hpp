// The data file as loaded for a section, the one place where a run, a
// batch's shared set-up and a check read it; and what the runs of a batch
// share: the loaded section and the name set prepared from its list. Each is made once, by the first run
// that needs it, and then only read: every run takes the same loaded setup
// and makes its search threads' matchers from one prepared prototype (each
// with scratch space of its own, the prototype never searches). Entries are
// keyed by the data file's name, the section's extension (or the built-in
// section of a message base) and the text rules
// that change how the file is read and the names matched; a run with no
// cache loads and prepares its own, as a single run does.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "base/text_rules.hpp"
#include "datafile/data_file.hpp"
#include "scan/match/name_matcher.hpp"

namespace run {

// A loaded section with its name list; `read.result` other than `loaded`
// is the error box every run of it shows.
struct LoadedSetup {
  datafile::DataFileRead read;
  std::shared_ptr<const datafile::SearchSetup> setup;
};

// The data file `name` read for the section of `extension` by the rules of
// `text`. A file that cannot be opened or read throws a Failure.
std::shared_ptr<const LoadedSetup> load_setup(std::string_view name, std::string_view extension,
                                              const base::TextRules& text);

class SharedSetup {
 public:
  // The data file `name` loaded for `extension`: read on the first call with
  // this key. A file that cannot be opened or read throws a Failure, and the
  // next run tries again.
  std::shared_ptr<const LoadedSetup> load(std::string_view name, std::string_view extension,
                                          const base::TextRules& text);
  // The prepared name set of `loaded`: `prepare` runs once, outside the
  // lock, while other runs that want it wait (a signal ends their wait with
  // base::Interrupted); when it throws, the next run prepares again.
  using Prepare = std::function<std::unique_ptr<scan::NameMatcher>(std::shared_ptr<const datafile::SearchSetup>)>;
  std::shared_ptr<const scan::NameMatcher> name_set(const LoadedSetup& loaded, const Prepare& prepare);

 private:
  struct Entry {
    std::shared_ptr<const LoadedSetup> loaded;
    bool preparing = false;
    std::shared_ptr<const scan::NameMatcher> prototype;
  };
  using Key = std::tuple<std::string, std::string, bool, int, bool, bool, bool, bool, int>;

  std::mutex mutex_;
  std::condition_variable prepared_;
  std::map<Key, Entry> entries_;
  std::map<const LoadedSetup*, Entry*> by_setup_;
};

}  // namespace run
