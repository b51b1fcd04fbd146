// The framing thread's logger: its view of the screen and the keyboard,
// which notes every poll and step into the framing log (framing_log.hpp) of
// the job under way and hands the jobs over (job_pool.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "datafile/line_reader.hpp"
#include "scan/framing_log.hpp"
#include "scan/job_pool.hpp"
#include "scan/scan_types.hpp"

namespace scan {

// Where a framing thread takes its jobs from and hands them to.
class JobSink {
 public:
  // A free job for the segment; nullptr when the scan stops.
  virtual Job* take_free_job(std::size_t segment, std::size_t framer) = 0;
  virtual void publish(Job* job) = 0;
  virtual void segment_framed(std::size_t segment, bool ends_input) = 0;

 protected:
  ~JobSink() = default;
};

// The framing thread's view of the screen and keyboard: every poll is
// counted into the entry under way, and the over-long flag noted.
class FramingLogger final : public ScanEvents {
 public:
  FramingLogger(JobSink& sink, datafile::LineReader& reader, std::size_t segment, bool last, std::size_t framer)
      : sink_(sink), reader_(reader), segment_(segment), last_(last), framer_(framer) {}

  bool poll_esc() override;
  void show_over_long() override;
  // The scan stopped while framing went on: the step's Esc is no key.
  bool stopped() const { return stopped_; }

  // True when the whole input is at its end: the last stretch's reader at
  // its end, or any reader at a Ctrl-Z.
  bool input_at_end();
  // Whether the reader is at its end, when that takes a read: one that
  // fails answers no and sets `unknown`, with the failure in the entry.
  // The reader stays as it was; the next line read meets the failure.
  bool peek_end(bool& unknown);
  bool last_stretch() const { return last_; }

  // Takes a free job; false when the scan stops.
  bool begin_job();
  // Ends the entry under way as `kind`; the next one starts afresh.
  void close_entry(LogEntry::Kind kind);
  // Hands the job over and takes the next; false when the scan stops.
  bool hand_over();
  // Hands the job over with the messages framed into the buffer; a
  // message under way stays in the buffer.
  void hand_over_last();
  // Hands the stretch's last job over, with the lines the stretch holds.
  void finish(bool ends_input);

  LogEntry entry;
  Job* job = nullptr;
  MessageBuffer buffer;  // the job's messages so far, one after another
  long long framed = 0;

 private:
  JobSink& sink_;
  datafile::LineReader& reader_;
  std::size_t segment_;
  bool last_;
  std::size_t framer_;
  bool stopped_ = false;
  bool past_limit_ = false;         // polls now count past line 240
  std::uint64_t lines_polled_ = 0;  // the lines read at the last poll or message
};

}  // namespace scan
