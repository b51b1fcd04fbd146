#include "scan/reports.hpp"

#include <cstring>

#include "base/failure.hpp"

namespace scan {
namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view two_lf_cr = "\n\r\n\r";
constexpr std::string_view message_separator = "\n\r\r\n";

void create_one(base::OutputFile& file, const std::string& name, std::string_view label,
                const ReportNames& names, const base::FileIdentity& message_file) {
  if (name == names.message_file) throw base::Failure("File already open", "creating " + name);
  std::string header(label);
  header += names.message_file;
  header += two_lf_cr;
  header += line_end;
  file.create(name, message_file, header);  // a file that cannot be written fails here
}

}  // namespace

void Reports::create(const ReportNames& names, const base::FileIdentity& message_file) {
  create_one(results, names.results, "***  Results of searching ", names, message_file);
  created_ = true;
  if (!names.subject.empty()) create_one(subject, names.subject, "***  Subject lines from ", names, message_file);
  if (!names.leftover.empty()) {
    create_one(leftover, names.leftover, "***  Leftover file from searching ", names, message_file);
  }
}

void Reports::hit_header(std::string_view name, bool first_hit_of_message, bool all_mode) {
  if (first_hit_of_message) {
    results.write(two_lf_cr);
    results.write(all_mode ? "***  Names found:  " : "***  Name found:  ");
  } else {
    results.write(", ");
  }
  results.write(name);
}

void Reports::write_copy(base::OutputFile& file, const MessageBuffer& buffer, HitState& hits,
                         std::string_view hit_name) {
  file.write(message_separator);
  // Each line with CR LF in place of the blank behind it: one byte more per
  // line than the buffer's text.
  const std::size_t size = buffer.text.size() + static_cast<std::size_t>(buffer.n);
  if (hits.hit_line == 0 && size <= base::OutputFile::default_buffer) {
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
    if (j == hits.hit_line) {
      scratch_.assign(hits.hit_position > 1 ? hits.hit_position - 1 : 0, ' ');
      scratch_.append(hit_name.size(), '~');
      scratch_ += line_end;
      file.write(scratch_);
      hits.hit_line = 0;
    }
  }
}

void Reports::end_of_message(const MessageBuffer& buffer, HitState& hits, std::string_view hit_name,
                             ScanEvents& events) {
  events.count_message();
  if (subject.is_open()) {
    subject.write_line(buffer.subject_line());
  }
  if (hits.hit) {
    write_copy(results, buffer, hits, hit_name);
  } else if (leftover.is_open()) {
    write_copy(leftover, buffer, hits, hit_name);
  }
}

void Reports::close_all() {
  // Every file is closed even when one of them fails; the first failure counts.
  bool failed = false;
  base::Failure first("", "");
  for (base::OutputFile* file : {&results, &subject, &leftover}) {
    try {
      file->close();
    } catch (const base::Failure& failure) {
      if (!failed) first = failure;
      failed = true;
    }
  }
  if (failed) throw first;
}

}  // namespace scan
