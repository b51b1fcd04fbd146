// A browser the tests drive by its DevTools protocol: Debian's chromium,
// headless, started with --remote-debugging-pipe, so that it takes commands
// on its descriptor 3 and answers on its descriptor 4, each message one
// JSON object ended by a NUL byte. It may reach no network (every host name
// resolves to none, and the proxy is a closed port), and its profile is a
// fresh folder that it is given and that goes with it.
//
// One tab: open() navigates it to a page and returns once the page's load
// event has fired; evaluate() runs an expression in the page and returns its
// value. Every wait is bounded (a browser that does not answer is a failure
// that says so, never a test that hangs), and every failure is thrown as a
// std::runtime_error that names what was asked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

class DevtoolsBrowser {
 public:
  static constexpr const char* chromium = "/usr/bin/chromium";
  static bool installed();

  // Starts the browser with `profile` (created; removed when it goes) as
  // its user data folder.
  explicit DevtoolsBrowser(std::filesystem::path profile);
  ~DevtoolsBrowser();
  DevtoolsBrowser(const DevtoolsBrowser&) = delete;
  DevtoolsBrowser& operator=(const DevtoolsBrowser&) = delete;

  // Navigates the tab to `url` and waits for its load event.
  void open(const std::string& url);
  // The value of `expression` evaluated in the page (a promise awaited).
  nlohmann::json evaluate(const std::string& expression);

  // The wait for one answer or event at most.
  std::chrono::milliseconds patience{60000};

 private:
  nlohmann::json call(const std::string& method, const nlohmann::json& params, bool in_tab);
  nlohmann::json next_message();
  nlohmann::json wait_for_event(const std::string& method);
  void stop();

  std::filesystem::path profile_;
  pid_t pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::string pending_;  // bytes read past the last whole message
  long long next_id_ = 1;
  std::string session_;
  std::deque<nlohmann::json> events_;  // events read while waiting for an answer
};

}  // namespace testing_support
