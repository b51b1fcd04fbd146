#include "scan/reports.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp437.hpp"
#include "base/encoding.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"

namespace scan {
namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view two_lf_cr = "\n\r\n\r";
constexpr std::string_view message_separator = "\n\r\r\n";

// The characters of UTF-8 text, a byte that begins none counting as one.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    if (!base::next_utf8(text, at)) ++at;
  }
  return count;
}

void create_one(base::OutputFile& file, const std::string& name, std::string_view label,
                const ReportNames& names, const base::FileGuard& read_files) {
  const std::string path = names.directory_as_typed + name.substr(names.directory_as_typed.size());
  const std::string shown = names.shown_by_path ? base::resolve_path(path) : name;
  if (name == names.message_file) throw base::Failure("File already open", "creating " + shown);
  std::string header(label);
  header += names.message_file;
  header += two_lf_cr;
  header += line_end;
  file.create(shown, read_files, header, path);  // a file that cannot be written fails here
}

}  // namespace

void Reports::create(const ReportNames& names, const base::FileGuard& read_files) {
  create_one(results_, names.results, "***  Results of searching ", names, read_files);
  created_ = true;
  if (!names.subject.empty()) create_one(subject_, names.subject, "***  Subject lines from ", names, read_files);
  if (!names.leftover.empty()) {
    create_one(leftover_, names.leftover, "***  Leftover file from searching ", names, read_files);
  }
  if (!names.html.empty()) {
    const std::string path = names.directory_as_typed + names.html.substr(names.directory_as_typed.size());
    const std::string shown = names.shown_by_path ? base::resolve_path(path) : names.html;
    if (names.html == names.message_file) throw base::Failure("File already open", "creating " + shown);
    html_.create({.name = shown,
                  .path = path,
                  .searched = base::as_utf8(names.message_file),
                  .run_line = names.html_run_line,
                  .encoding = names.encoding},
                 read_files);
  }
}

void Reports::hit_header(std::string_view name, bool first_hit_of_message, bool all_mode) {
  if (first_hit_of_message) {
    results_.write(two_lf_cr);
    results_.write(all_mode ? "***  Names found:  " : "***  Name found:  ");
  } else {
    results_.write(", ");
  }
  results_.write(name);
}

void Reports::write_underline(base::OutputFile& file, std::string_view line, const MessageHits& hits,
                              std::size_t underline_length) {
  // The underline begins in the column (from 1) after `position` blanks.
  std::size_t blanks = hits.found.front().position;
  std::size_t tildes = underline_length;
  if (count_characters_) {
    const std::size_t at = std::min<std::size_t>(blanks, line.size());
    blanks = characters(line.substr(0, at));
    tildes = characters(line.substr(at, underline_length));
  }
  scratch_.assign(blanks, ' ');
  scratch_.append(tildes, '~');
  scratch_ += line_end;
  file.write(scratch_);
}

void Reports::write_copy(base::OutputFile& file, const MessageView& buffer, const MessageHits& hits,
                         std::size_t underline_length) {
  file.write(message_separator);
  if (buffer.as_read()) {
    // The lines stand as they are written, each with its CR LF: one piece,
    // or two around the underline.
    const std::string_view bytes(buffer.text, buffer.size());
    if (hits.line == 0) {
      file.write(bytes);
      return;
    }
    const std::size_t split = buffer.starts[hits.line];
    file.write(bytes.substr(0, split));
    write_underline(file, buffer.line(hits.line), hits, underline_length);
    file.write(bytes.substr(split));
    return;
  }
  // Each line with CR LF in place of the blank behind it: one byte more per
  // line than the buffer's text.
  const std::size_t size = buffer.size() + static_cast<std::size_t>(buffer.n);
  if (hits.line == 0 && size <= base::OutputFile::default_buffer) {
    char* out = file.claim(size);
    for (int j = 1; j <= buffer.n; ++j) {
      const std::string_view line = buffer.line(j);
      if (!line.empty()) std::memcpy(out, line.data(), line.size());
      out += line.size();
      *out++ = '\r';
      *out++ = '\n';
    }
    file.commit(size);
    return;
  }
  for (int j = 1; j <= buffer.n; ++j) {
    file.write_line(buffer.line(j));
    if (j == hits.line) write_underline(file, buffer.line(j), hits, underline_length);
  }
}

void Reports::write_subject(const MessageView& buffer) {
  if (subject_.is_open()) subject_.write_line(buffer.subject_line());
}

void Reports::write_copy(const MessageView& buffer, const MessageHits& hits,
                         const std::vector<std::string>& names) {
  // A near miss is underlined as it is spelled.
  const Hit* first = hits.line > 0 ? &hits.found.front() : nullptr;
  const std::size_t underline = first == nullptr ? 0 : first->near != 0 ? first->near : names[first->name].size();
  if (html_.is_open()) {
    names_ = &names;
    html_.add(buffer, hits, names);
  }
  if (hits.any()) {
    write_copy(results_, buffer, hits, underline);
  } else if (leftover_.is_open()) {
    write_copy(leftover_, buffer, hits, underline);
  }
}

std::vector<std::string> Reports::created_files() const {
  std::vector<std::string> paths;
  if (!created_) return paths;
  for (const base::OutputFile* file : {&results_, &subject_, &leftover_}) {
    if (!file->path().empty()) paths.push_back(file->path());
  }
  for (std::string& page : html_.created_files()) paths.push_back(std::move(page));
  return paths;
}

void Reports::close_all() {
  // Every file is closed even when one of them fails; the first failure counts.
  bool failed = false;
  base::Failure first("", "");
  for (base::OutputFile* file : {&results_, &subject_, &leftover_}) {
    try {
      file->close();
    } catch (const base::Failure& failure) {
      if (!failed) first = failure;
      failed = true;
    }
  }
  try {
    static const std::vector<std::string> no_names;
    html_.close(names_ != nullptr ? *names_ : no_names);
  } catch (const base::Failure& failure) {
    if (!failed) first = failure;
    failed = true;
  }
  if (failed) throw first;
}

}  // namespace scan
