#include "support/devtools.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

using json = nlohmann::json;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("browser: " + what); }

// A descriptor moved above the ones the child sets up (0 to 4).
int moved_high(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (high < 0) fail(std::string("cannot move a pipe: ") + std::strerror(errno));
  close(fd);
  return high;
}

}  // namespace

bool DevtoolsBrowser::installed() { return access(chromium, X_OK) == 0; }

DevtoolsBrowser::DevtoolsBrowser(std::filesystem::path profile) : profile_(std::move(profile)) {
  std::filesystem::remove_all(profile_);
  std::filesystem::create_directories(profile_);
  int commands[2];
  int answers[2];
  if (pipe(commands) != 0 || pipe(answers) != 0) fail(std::string("cannot make pipes: ") + std::strerror(errno));
  for (int* fd : {&commands[0], &commands[1], &answers[0], &answers[1]}) *fd = moved_high(*fd);
  const std::vector<std::string> args = {
      chromium,
      "--headless",
      "--disable-gpu",
      "--no-sandbox",
      "--no-first-run",
      "--disable-extensions",
      "--disable-background-networking",
      "--host-resolver-rules=MAP * ~NOTFOUND",
      "--proxy-server=127.0.0.1:9",
      "--window-size=1280,900",
      "--user-data-dir=" + profile_.string(),
      "--remote-debugging-pipe",
      "about:blank",
  };
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) fail(std::string("cannot fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The browser reads its commands on 3 and writes its answers on 4; what
    // it prints goes nowhere.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || dup2(commands[0], 3) < 0 ||
        dup2(answers[1], 4) < 0) {
      _exit(127);
    }
    execv(chromium, argv.data());
    _exit(127);
  }
  close(commands[0]);
  close(answers[1]);
  to_browser_ = commands[1];
  from_browser_ = answers[0];

  const json target = call("Target.createTarget", {{"url", "about:blank"}}, false);
  const json attached =
      call("Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}, false);
  session_ = attached.at("sessionId").get<std::string>();
  call("Page.enable", json::object(), true);
  call("Runtime.enable", json::object(), true);
}

DevtoolsBrowser::~DevtoolsBrowser() {
  try {
    stop();
  } catch (const std::exception&) {
    // Stopping was asked for; the process is gone either way.
  }
  std::error_code ignored;
  std::filesystem::remove_all(profile_, ignored);
}

void DevtoolsBrowser::stop() {
  if (pid_ <= 0) return;
  const pid_t pid = pid_;
  pid_ = -1;
  // Asked to close, it ends; one that does not within ten seconds is killed.
  if (to_browser_ >= 0) {
    const std::string close_message = json{{"id", next_id_++}, {"method", "Browser.close"}}.dump() + '\0';
    (void)!write(to_browser_, close_message.data(), close_message.size());
    close(to_browser_);
    to_browser_ = -1;
  }
  int status = 0;
  for (int waited = 0; waited < 1000; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (from_browser_ >= 0) close(from_browser_);
      from_browser_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (from_browser_ >= 0) close(from_browser_);
  from_browser_ = -1;
}

json DevtoolsBrowser::next_message() {
  while (true) {
    const std::size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      std::string text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      json message = json::parse(text, nullptr, false);
      if (message.is_discarded()) fail("an answer that is no JSON: " + text.substr(0, 200));
      return message;
    }
    pollfd ready{.fd = from_browser_, .events = POLLIN, .revents = 0};
    const int polled = poll(&ready, 1, static_cast<int>(patience.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) fail("no answer within " + std::to_string(patience.count()) + " ms");
    char block[65536];
    const ssize_t got = read(from_browser_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) fail("the browser closed its pipe (did it start?)");
    pending_.append(block, static_cast<std::size_t>(got));
  }
}

json DevtoolsBrowser::call(const std::string& method, const json& params, bool in_tab) {
  const long long id = next_id_++;
  json message{{"id", id}, {"method", method}, {"params", params}};
  if (in_tab) message["sessionId"] = session_;
  const std::string bytes = message.dump() + '\0';
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(to_browser_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail(method + ": cannot write to the browser: " + std::strerror(errno));
    done += static_cast<std::size_t>(put);
  }
  while (true) {
    json answer = next_message();
    if (!answer.contains("id")) {
      events_.push_back(std::move(answer));
      continue;
    }
    if (answer.at("id").get<long long>() != id) continue;
    if (answer.contains("error")) fail(method + ": " + answer.at("error").dump());
    return answer.value("result", json::object());
  }
}

json DevtoolsBrowser::wait_for_event(const std::string& method) {
  while (true) {
    json event;
    if (!events_.empty()) {
      event = std::move(events_.front());
      events_.pop_front();
    } else {
      event = next_message();
    }
    if (event.value("method", "") == method && event.value("sessionId", "") == session_) return event;
  }
}

void DevtoolsBrowser::open(const std::string& url) {
  events_.clear();
  const json navigated = call("Page.navigate", {{"url", url}}, true);
  if (navigated.contains("errorText")) fail("cannot open " + url + ": " + navigated.at("errorText").dump());
  // A load event of the page before (about:blank) may still come: the page
  // is open once its own document is complete.
  while (true) {
    wait_for_event("Page.loadEventFired");
    const json state = evaluate("[location.href, document.readyState]");
    if (state.at(0) == url && state.at(1) == "complete") return;
  }
}

json DevtoolsBrowser::evaluate(const std::string& expression) {
  const json result = call(
      "Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, true);
  if (result.contains("exceptionDetails")) fail("evaluating " + expression.substr(0, 200) + ": " + result.at("exceptionDetails").dump());
  return result.at("result").value("value", json());
}

}  // namespace testing_support
