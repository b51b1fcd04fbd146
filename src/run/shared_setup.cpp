#include "run/shared_setup.hpp"

#include <chrono>

#include "base/signals.hpp"

namespace run {

std::shared_ptr<const LoadedSetup> load_setup(std::string_view name, std::string_view extension,
                                              const base::TextRules& text) {
  auto loaded = std::make_shared<LoadedSetup>();
  auto setup = std::make_shared<datafile::SearchSetup>();
  loaded->read = datafile::read_data_file(name, extension, *setup, text);
  loaded->setup = std::move(setup);
  return loaded;
}

std::shared_ptr<const LoadedSetup> SharedSetup::load(std::string_view name, std::string_view extension,
                                                     const base::TextRules& text) {
  const Key key{std::string(name), std::string(extension), text.lf_ends_lines, static_cast<int>(text.encoding),
                text.names_utf8, text.fold_case, text.variants, text.translit, static_cast<int>(text.base_format)};
  // The loading is short next to a run; runs of other sections wait for it.
  const std::lock_guard lock(mutex_);
  Entry& entry = entries_[key];
  if (!entry.loaded) {
    entry.loaded = load_setup(name, extension, text);
    by_setup_[entry.loaded.get()] = &entry;
  }
  return entry.loaded;
}

std::shared_ptr<const scan::NameMatcher> SharedSetup::name_set(const LoadedSetup& loaded, const Prepare& prepare) {
  std::unique_lock lock(mutex_);
  Entry& entry = *by_setup_.at(&loaded);
  while (entry.preparing) {
    if (prepared_.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
      // check_signal may throw, and other runs need the mutex meanwhile.
      lock.unlock();
      base::check_signal();
      lock.lock();
    }
  }
  if (entry.prototype) return entry.prototype;
  entry.preparing = true;
  lock.unlock();
  std::shared_ptr<const scan::NameMatcher> made;
  try {
    made = prepare(loaded.setup);
  } catch (...) {
    lock.lock();
    // Without this reset the waiting runs would loop for good.
    entry.preparing = false;
    prepared_.notify_all();
    throw;
  }
  lock.lock();
  entry.preparing = false;
  entry.prototype = made;
  prepared_.notify_all();
  return made;
}

}  // namespace run
