#include "scan/html_report.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/failure.hpp"
#include "base/threads.hpp"
#include "scan/html_text.hpp"

namespace scan {
namespace {

// The style: light or dark as the reader's system says, and for print.
constexpr std::string_view style =
    ":root{color-scheme:light dark;--bg:#fff;--fg:#1a1a1a;--dim:#666;--rule:#ccc;--mark:#ffe15a;"
    "--near:#ffc48a;--also:#dde8ff}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#15171b;--fg:#e6e6e6;--dim:#9a9a9a;--rule:#3a3d44;"
    "--mark:#7a6000;--near:#7a3c00;--also:#27324a}}\n"
    "body{display:flex;flex-direction:column;margin:1em 2em;background:var(--bg);color:var(--fg);"
    "font-family:system-ui,sans-serif}\n"
    "#index{order:-1}\n"
    "h1{font-size:1.3em}h2{font-size:1em;margin:.2em 0}\n"
    ".run,.count{color:var(--dim)}\n"
    "table{border-collapse:collapse}td,th{padding:.1em .6em;text-align:left;vertical-align:top;"
    "border-bottom:1px solid var(--rule)}\n"
    "article{border-top:1px solid var(--rule);padding:.4em 0}\n"
    "pre{font-family:'DejaVu Sans Mono',monospace;white-space:pre-wrap;margin:.3em 0}\n"
    "mark{background:var(--mark);color:inherit}mark.near{background:var(--near);outline:1px dashed}"
    "mark.also{background:var(--also)}\n"
    "@media print{body{margin:0;background:#fff;color:#000}a{color:#000}"
    "article{break-inside:avoid-page}mark{outline:1px solid #000}.pages{display:none}}\n"
    // A message's fields under its heading's first line, and the marks and
    // names of a rule's hits apart from plain hits and near misses.
    ":root{--rulemark:#b8f0c0;--ruleline:#1d7a32}\n"
    "@media (prefers-color-scheme:dark){:root{--rulemark:#1f5a2c;--ruleline:#7fd893}}\n"
    ".fields{display:block;font-weight:normal;font-size:.9em;color:var(--dim)}.field{margin-right:1.2em}"
    ".label{font-weight:bold}\n"
    "mark.rule{background:var(--rulemark);border-bottom:2px solid var(--ruleline)}"
    ".byrule{font-weight:normal}.byrule code,p.rule code{font-family:'DejaVu Sans Mono',monospace}"
    ".tag{font-size:.8em;padding:0 .3em;margin-left:.4em;border:1px solid var(--ruleline);border-radius:.3em}\n"
    "@media print{mark.rule{background:#fff;outline:none;border-bottom:2px double #000}.fields{color:#000}"
    ".tag{border-color:#000}}\n";

std::string text_of(std::string_view utf8) {
  std::string out;
  append_html_text(out, utf8, base::Encoding::utf8);
  return out;
}

// The leaf of a path: what a link beside it names it by.
std::string_view leaf_of(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string head(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
  out += title;
  out += "</title>\n<style>\n";
  out += style;
  out += "</style>\n</head>\n<body>\n<main id=\"messages\">\n";
  return out;
}

constexpr std::string_view tail = "</body>\n</html>\n";

}  // namespace

// What the page thread shares with the committing thread, all guarded by
// the mutex: the batches handed over, in order, and the first failure.
struct HtmlReport::PageThread {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Batch> queue;
  std::size_t held = 0;  // the bytes of the batches queued and of the one being written
  bool stop = false;
  std::exception_ptr failure;
  bool failure_thrown = false;
  std::thread thread;
};

HtmlReport::HtmlReport() = default;

HtmlReport::~HtmlReport() { (void)join_page_thread(); }

void HtmlReport::create(Setup setup, const base::FileGuard& read_files) {
  setup_ = std::move(setup);
  read_files_ = read_files;
  first_.create(setup_.name, read_files_, head("Results of searching " + text_of(setup_.searched)), setup_.path);
  open_ = true;
  if (!setup_.page_thread) return;
  // Without a thread (the system would start none) the pages are written here.
  thread_ = std::make_unique<PageThread>();
  thread_->thread = base::start_quiet_thread([this] { run_page_thread(); }, "wordsnip-html");
  if (!thread_->thread.joinable()) thread_.reset();
}

void HtmlReport::run_page_thread() {
  PageThread& t = *thread_;
  std::unique_lock lock(t.mutex);
  for (;;) {
    t.changed.wait(lock, [&] { return t.stop || !t.queue.empty(); });
    if (t.queue.empty()) return;
    const Batch batch = std::move(t.queue.front());
    t.queue.pop_front();
    lock.unlock();
    const std::exception_ptr failure = write_batch(batch);
    lock.lock();
    if (failure && !t.failure) t.failure = failure;
    t.held -= batch.bytes;
    t.changed.notify_all();
  }
}

void HtmlReport::hand_over() {
  if (batch_.pieces.empty()) return;
  Batch batch = std::move(batch_);
  // The next batch has room for about as much as this one held.
  batch_ = Batch{};
  batch_.headings.reserve(batch.headings.size() + batch.headings.size() / 4);
  batch_.names.reserve(batch.names.size() + batch.names.size() / 4);
  batch_.pieces.reserve(batch.pieces.size() + batch.pieces.size() / 4);
  if (!thread_) {
    if (const std::exception_ptr failure = write_batch(batch)) std::rethrow_exception(failure);
    return;
  }
  PageThread& t = *thread_;
  std::unique_lock lock(t.mutex);
  // The queue takes a batch while it holds less than its bound; a batch
  // larger than the bound waits until the thread has written every other.
  // After a failure the batches are only counted, and are taken at once.
  t.changed.wait(lock, [&] { return t.held == 0 || t.held + batch.bytes <= most_queued || t.failure; });
  t.held += batch.bytes;
  t.queue.push_back(std::move(batch));
  std::exception_ptr failure;
  if (t.failure && !t.failure_thrown) {
    t.failure_thrown = true;
    failure = t.failure;
  }
  lock.unlock();
  t.changed.notify_all();
  if (failure) std::rethrow_exception(failure);
}

std::exception_ptr HtmlReport::join_page_thread() {
  if (!thread_) return nullptr;
  PageThread& t = *thread_;
  {
    const std::lock_guard lock(t.mutex);
    t.stop = true;
  }
  t.changed.notify_all();
  t.thread.join();
  std::exception_ptr failure = t.failure_thrown ? nullptr : t.failure;
  thread_.reset();
  return failure;
}

std::exception_ptr HtmlReport::write_batch(const Batch& batch) {
  std::exception_ptr failure;
  std::size_t heading_from = 0;
  std::size_t names_from = 0;
  for (const Piece& piece : batch.pieces) {
    // Each name's row of the index links the message, on the page it stands on.
    ++with_hits_written_;
    const int page = page_of(with_hits_written_);
    if (page != link_page_) {
      link_page_ = page;
      link_prefix_ = page == 1 ? std::string() : link_path(leaf_of(page_file(page)));
    }
    char digits[24];
    const std::string_view number(
        digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, piece.message).ptr - digits));
    for (std::size_t i = names_from; i < piece.names_end; ++i) {
      const std::uint32_t name = batch.names[i];
      if (rows_.size() <= name) rows_.resize(name + std::size_t{1});
      NameRow& row = rows_[name];
      ++row.messages;
      if (row.links == most_links) continue;
      if (row.links++ > 0) row.html += ' ';
      row.html += "<a href=\"";
      row.html += link_prefix_;
      row.html += "#m";
      row.html += number;
      row.html += "\">";
      row.html += number;
      row.html += "</a>";
    }
    names_from = piece.names_end;
    // After a failure nothing further is written, as a report file writes nothing after its first.
    if (!write_failed_) {
      try {
        base::OutputFile& file = page_for_next_message();
        file.write(std::string_view(batch.headings).substr(heading_from, piece.heading_end - heading_from));
        file.write(piece.text);
        file.write("</article>\n");
      } catch (...) {
        write_failed_ = true;
        failure = std::current_exception();
      }
    }
    heading_from = piece.heading_end;
  }
  return failure;
}

std::string HtmlReport::page_file(int page) const {
  // BBSSRT.CAP.HTM: BBSSRT.CAP.2.HTM
  const std::string& path = setup_.path;
  const std::size_t dot = path.rfind('.');
  return path.substr(0, dot) + "." + std::to_string(page) + path.substr(dot);
}

int HtmlReport::page_of(long long with_hits) const {
  if (with_hits <= 0) return 1;
  return static_cast<int>((with_hits - 1) / std::max<long long>(setup_.page_size, 1) + 1);
}

base::OutputFile& HtmlReport::page_for_next_message() {
  if (on_page_ < setup_.page_size) {
    ++on_page_;
    return pages_ == 1 ? first_ : page_;
  }
  // The page is full: the next one begins.
  const std::string back = "<p class=\"pages\"><a href=\"" + link_path(leaf_of(setup_.path)) + "#index\">Index</a></p>\n";
  if (pages_ > 1) {
    page_.write("</main>\n" + back + std::string(tail));
    page_.close();
  } else {
    first_.write("</main>\n");
  }
  ++pages_;
  on_page_ = 1;
  const std::string path = page_file(pages_);
  const std::string name = setup_.name.substr(0, setup_.name.size() - leaf_of(setup_.name).size()) + std::string(leaf_of(path));
  page_.create(name, read_files_,
               head("Results of searching " + text_of(setup_.searched) + ", page " + std::to_string(pages_)) + back,
               path);
  if (thread_) {
    const std::lock_guard lock(thread_->mutex);
    page_paths_.push_back(page_.path());
  } else {
    page_paths_.push_back(page_.path());
  }
  return page_;
}

namespace {

struct Mark {
  std::size_t begin, end;  // in the joined text
  const char* kind;        // "" for a hit, "near", "also"
  std::string title;
};

std::size_t spelled_length(const Hit& hit, const HtmlMarking& marking) {
  if (hit.near != 0) return hit.near;
  if (!marking.spellings.empty() && hit.name < marking.first_spelling.size()) {
    const std::size_t s = marking.first_spelling[hit.name] + hit.spelling;
    if (s < marking.spellings.size()) return marking.spellings[s].size();
  }
  return hit.name < marking.names.size() ? marking.names[hit.name].size() : 0;
}

}  // namespace

void append_html_message(std::string& out, const MessageView& buffer, const MessageHits& hits,
                         const HtmlMarking& marking) {
  const std::vector<std::string>& names = marking.names;
  // Where line i (from 1) begins in the joined text: each line followed by one blank.
  const auto joined_start = [&buffer](int i) {
    const auto at = static_cast<std::size_t>(i - 1);
    return static_cast<std::size_t>(buffer.starts[at] - buffer.starts[0]) -
           at * static_cast<std::size_t>(buffer.gap - 1);
  };
  std::vector<Mark> marks;
  marks.reserve(hits.found.size() + hits.every.size());
  // FIRST mode's hit counts in its line; the other names that a rule lists
  // with it, and ALL mode's names, in the joined text.
  const std::size_t line_start = hits.line > 0 ? joined_start(hits.line) : 0;
  const auto joined_position = [&](std::size_t i) { return (i == 0 ? line_start : 0) + hits.found[i].position; };
  for (std::size_t i = 0; i < hits.found.size(); ++i) {
    const Hit& hit = hits.found[i];
    const bool near = i < hits.spellings.size() && !hits.spellings[i].empty();
    std::string title = hit.name < names.size() ? names[hit.name] : std::string();
    if (near) title += " (~" + hits.spellings[i] + ")";
    const std::size_t begin = joined_position(i);
    const char* kind = near ? "near" : (marking.rule.empty() ? "" : "rule");
    marks.push_back({begin, begin + spelled_length(hit, marking), kind, std::move(title)});
  }
  if (hits.every_counted) {
    for (const Hit& hit : hits.every) {
      bool found = false;
      for (std::size_t i = 0; i < hits.found.size(); ++i) {
        found = found || (hits.found[i].name == hit.name && joined_position(i) == hit.position);
      }
      if (found) continue;
      marks.push_back({hit.position, hit.position + spelled_length(hit, marking), "also",
                       hit.name < names.size() ? names[hit.name] : std::string()});
    }
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < marks.size(); ++i) {
    // A later mark begins where the one before ends.
    marks[i].begin = std::max(marks[i].begin, marks[i - 1].end);
    marks[i].end = std::max(marks[i].end, marks[i].begin);
  }

  // Room for the text as it is, a little more for its marks and escapes:
  // the text is made once, not grown by doubling.
  out.reserve(out.size() + buffer.size() + buffer.size() / 8 + 64 * marks.size() + 64);
  out += "<pre>";
  // The lines with the marks where they stand; a mark may run on past a line's end.
  std::size_t next = 0;  // the next mark to open
  bool open = false;
  const auto open_or_close = [&](std::size_t at) {
    while (true) {
      if (open && marks[next - 1].end <= at) {
        out += "</mark>";
        open = false;
        continue;
      }
      if (!open && next < marks.size() && marks[next].begin <= at) {
        const Mark& mark = marks[next++];
        out += "<mark";
        if (mark.kind[0] != '\0') out += std::string(" class=\"") + mark.kind + "\"";
        out += " title=\"";
        append_html_text(out, mark.title, marking.encoding);
        out += "\">";
        open = true;
        continue;
      }
      return;
    }
  };
  for (int j = 1; j <= buffer.n; ++j) {
    const std::string_view line = buffer.line(j);
    const std::size_t start = joined_start(j);
    std::size_t done = 0;
    while (done < line.size()) {
      open_or_close(start + done);
      // The text up to the next place a mark opens or closes.
      std::size_t stop = line.size();
      if (open) stop = std::min(stop, marks[next - 1].end - std::min(marks[next - 1].end, start));
      if (next < marks.size()) stop = std::min(stop, marks[next].begin - std::min(marks[next].begin, start));
      if (stop <= done) stop = done + 1;
      append_html_text(out, line.substr(done, stop - done), marking.encoding);
      done = stop;
    }
    open_or_close(start + line.size());
    out += '\n';
  }
  // A mark that runs past the last line closes, and one left opens empty.
  if (open) out += "</mark>";
  for (; next < marks.size(); ++next) out += "<mark></mark>";
  out += "</pre>";
}

void append_html_heading(std::string& out, const MessageHits& hits, const HtmlMarking& marking,
                         std::span<const HeadingField> fields) {
  const std::vector<std::string>& names = marking.names;
  out += hits.found.size() > 1 ? " \xE2\x80\x94 names found: " : " \xE2\x80\x94 name found: ";
  for (std::size_t i = 0; i < hits.found.size(); ++i) {
    if (i > 0) out += ", ";
    if (hits.found[i].name < names.size()) append_html_text(out, names[hits.found[i].name], marking.encoding);
  }
  if (!marking.rule.empty() && hits.any()) {
    out += "<span class=\"byrule\"> \xE2\x80\x94 by the rule <code>";
    append_html_text(out, marking.rule, base::Encoding::utf8);
    out += "</code></span>";
  }
  bool any_field = false;
  for (const HeadingField& field : fields) {
    if (field.value.empty()) continue;
    out += any_field ? "" : "<span class=\"fields\">";
    any_field = true;
    out += "<span class=\"field\"><span class=\"label\">";
    out += field.label;
    out += ":</span> ";
    append_html_text(out, field.value, marking.encoding);
    out += "</span>";
  }
  if (any_field) out += "</span>";
}

void HtmlReport::add(const MessageView& buffer, const MessageHits& hits, const std::vector<std::string>& names) {
  ++messages_;
  if (!hits.any()) return;
  ++with_hits_;
  for (const Hit& hit : hits.found) batch_.names.push_back(hit.name);
  marks_ += static_cast<long long>(hits.found.size());

  // The heading: its fixed parts and the message's number put together
  // here, then the names as the page shows them, made once for the run.
  for (std::size_t k = heading_names_.size(); k < names.size(); ++k) {
    heading_names_.emplace_back();
    append_html_text(heading_names_.back(), names[k], setup_.encoding);
  }
  char digits[24];
  const std::string_view id(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, messages_).ptr - digits));
  char line[192];
  std::size_t used = 0;
  const auto put = [&](std::string_view part) {
    std::memcpy(line + used, part.data(), part.size());
    used += part.size();
  };
  put("<article id=\"m");
  put(id);
  put("\"><h2><a href=\"#m");
  put(id);
  put("\">Message ");
  put(id);
  put("</a>");
  std::string& out = batch_.headings;
  const std::size_t heading_begin = out.size();
  out.append(line, used);
  if (!marking_) {
    marking_ = std::make_shared<const HtmlMarking>(
        HtmlMarking{.names = names, .spellings = {}, .first_spelling = {}, .encoding = setup_.encoding});
  }
  if (!hits.html_heading.empty()) {
    // The heading as the search thread made it, fields and rule and all.
    out += hits.html_heading;
  } else if (!marking_->rule.empty()) {
    append_html_heading(out, hits, *marking_, {});
  } else {
    out += hits.found.size() > 1 ? " \xE2\x80\x94 names found: " : " \xE2\x80\x94 name found: ";
    for (std::size_t i = 0; i < hits.found.size(); ++i) {
      if (i > 0) out += ", ";
      if (hits.found[i].name < names.size()) out += heading_names_[hits.found[i].name];
    }
  }
  out += "</h2>";
  std::string text;
  if (!hits.html.empty()) {
    text = std::move(hits.html);
    hits.html.clear();
  } else {
    append_html_message(text, buffer, hits, *marking_);
  }
  batch_.bytes += out.size() - heading_begin + text.size();
  batch_.pieces.push_back({messages_, out.size(), batch_.names.size(), std::move(text)});
  // Without a page thread each message is written as it comes.
  if (!thread_ || batch_.bytes >= batch_bytes) hand_over();
}

void HtmlReport::close(const std::vector<std::string>& names) {
  if (!open_) return;
  open_ = false;
  bool failed = false;
  base::Failure first_failure("", "");
  // The messages handed over are written first; a failure of the page
  // thread's that was not thrown yet is the first.
  std::exception_ptr written;
  try {
    hand_over();
  } catch (...) {
    written = std::current_exception();
  }
  if (const std::exception_ptr left = join_page_thread()) written = left;
  if (written) {
    try {
      std::rethrow_exception(written);
    } catch (const base::Failure& failure) {
      first_failure = failure;
      failed = true;
    }
  }
  try {
    if (pages_ > 1) {
      page_.write("</main>\n<p class=\"pages\"><a href=\"" + link_path(leaf_of(setup_.path)) +
                  "#index\">Index</a></p>\n" + std::string(tail));
    }
    page_.close();
  } catch (const base::Failure& failure) {
    if (!failed) first_failure = failure;
    failed = true;
  }
  try {
    out_.clear();
    if (pages_ == 1) out_ += "</main>\n";
    out_ += "<nav id=\"index\">\n<h1>Results of searching ";
    out_ += text_of(setup_.searched);
    out_ += "</h1>\n<p class=\"run\">";
    out_ += text_of(setup_.run_line);
    out_ += " \xC2\xB7 " + std::to_string(messages_) + " messages searched, " + std::to_string(with_hits_) +
            " with a hit, " + std::to_string(marks_) + " names found</p>\n";
    // Under a rule every name found came by it, and the index says so.
    const bool by_rule = marking_ && !marking_->rule.empty();
    if (by_rule) {
      out_ += "<p class=\"rule\">Every message of these pages was accepted by the rule <code>";
      append_html_text(out_, marking_->rule, base::Encoding::utf8);
      out_ += "</code>; the names it accepted are marked apart.</p>\n";
    }
    out_ += "<table>\n<tr><th>Name</th><th>Messages</th><th>Found in</th></tr>\n";
    for (std::size_t k = 0; k < rows_.size() && k < names.size(); ++k) {
      const NameRow& row = rows_[k];
      if (row.messages == 0) continue;
      out_ += by_rule ? "<tr class=\"rule\"><td>" : "<tr><td>";
      append_html_text(out_, names[k], setup_.encoding);
      if (by_rule) out_ += "<span class=\"tag\">by the rule</span>";
      out_ += "</td><td class=\"count\">" + std::to_string(row.messages) + "</td><td>";
      // The links go to the file as they stand, not through the text here.
      first_.write(out_);
      first_.write(row.html);
      out_.clear();
      if (row.messages > static_cast<long long>(row.links)) {
        out_ += " \xE2\x80\xA6 " + std::to_string(row.messages - static_cast<long long>(row.links)) + " more";
      }
      out_ += "</td></tr>\n";
    }
    out_ += "</table>\n";
    if (pages_ > 1) {
      out_ += "<p class=\"pages\">Pages:";
      for (int page = 1; page <= pages_; ++page) {
        out_ += " <a href=\"" + (page == 1 ? std::string("#messages") : link_path(leaf_of(page_file(page)))) + "\">" +
                std::to_string(page) + "</a>";
      }
      out_ += "</p>\n";
    }
    out_ += "</nav>\n";
    out_ += tail;
    first_.write(out_);
  } catch (const base::Failure& failure) {
    if (!failed) first_failure = failure;
    failed = true;
  }
  try {
    first_.close();
  } catch (const base::Failure& failure) {
    if (!failed) first_failure = failure;
    failed = true;
  }
  if (failed) throw first_failure;
}

std::vector<std::string> HtmlReport::created_files() const {
  std::vector<std::string> paths;
  if (!first_.path().empty()) paths.push_back(first_.path());
  std::unique_lock<std::mutex> lock;
  if (thread_) lock = std::unique_lock(thread_->mutex);
  paths.insert(paths.end(), page_paths_.begin(), page_paths_.end());
  return paths;
}

}  // namespace scan
