#include "scan/html_report.hpp"

#include <algorithm>
#include <charconv>

#include "base/failure.hpp"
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

void HtmlReport::create(Setup setup, const base::FileGuard& read_files) {
  setup_ = std::move(setup);
  read_files_ = read_files;
  first_.create(setup_.name, read_files_, head("Results of searching " + text_of(setup_.searched)), setup_.path);
}

std::string HtmlReport::page_file(int page) const {
  // BBSSRT.CAP.HTM: BBSSRT.CAP.2.HTM
  const std::string& path = setup_.path;
  const std::size_t dot = path.rfind('.');
  return path.substr(0, dot) + "." + std::to_string(page) + path.substr(dot);
}

std::string HtmlReport::message_link(long long message, int page) const {
  std::string out = page == 1 ? std::string() : link_path(leaf_of(page_file(page)));
  out += "#m" + std::to_string(message);
  return out;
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
  page_paths_.push_back(page_.path());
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
  if (rows_.size() < names.size()) rows_.resize(names.size());
  base::OutputFile& file = page_for_next_message();
  for (const Hit& hit : hits.found) {
    NameRow& row = rows_[hit.name];
    ++row.messages;
    if (row.links.size() < most_links) row.links.emplace_back(messages_, pages_);
  }
  marks_ += static_cast<long long>(hits.found.size());

  out_.clear();
  char digits[24];
  const std::string_view id(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, messages_).ptr - digits));
  out_ += "<article id=\"m";
  out_ += id;
  out_ += "\"><h2><a href=\"#m";
  out_ += id;
  out_ += "\">Message ";
  out_ += id;
  out_ += "</a>";
  if (!marking_) {
    marking_ = std::make_shared<const HtmlMarking>(
        HtmlMarking{.names = names, .spellings = {}, .first_spelling = {}, .encoding = setup_.encoding});
  }
  // The heading as the search thread made it, else without fields.
  if (!hits.html_heading.empty()) {
    out_ += hits.html_heading;
  } else {
    append_html_heading(out_, hits, *marking_, {});
  }
  out_ += "</h2>";
  if (!hits.html.empty()) {
    file.write(out_);
    file.write(hits.html);
    file.write("</article>\n");
    return;
  }
  append_html_message(out_, buffer, hits, *marking_);
  out_ += "</article>\n";
  file.write(out_);
}

void HtmlReport::close(const std::vector<std::string>& names) {
  if (!first_.is_open()) return;
  bool failed = false;
  base::Failure first_failure("", "");
  try {
    if (pages_ > 1) {
      page_.write("</main>\n<p class=\"pages\"><a href=\"" + link_path(leaf_of(setup_.path)) +
                  "#index\">Index</a></p>\n" + std::string(tail));
    }
    page_.close();
  } catch (const base::Failure& failure) {
    first_failure = failure;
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
      for (std::size_t i = 0; i < row.links.size(); ++i) {
        if (i > 0) out_ += ' ';
        out_ += "<a href=\"" + message_link(row.links[i].first, row.links[i].second) + "\">" +
                std::to_string(row.links[i].first) + "</a>";
      }
      if (row.messages > static_cast<long long>(row.links.size())) {
        out_ += " \xE2\x80\xA6 " + std::to_string(row.messages - static_cast<long long>(row.links.size())) + " more";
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
  paths.insert(paths.end(), page_paths_.begin(), page_paths_.end());
  return paths;
}

}  // namespace scan
