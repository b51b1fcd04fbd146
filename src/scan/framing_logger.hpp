// What a framing thread notes for the committing thread, in place of the
// screen and the keyboard. Every poll framing makes is counted into the
// record under way, split where the polls begin to count past line 240 and
// where the reader came to its end; the over-long flag is noted, and each
// step closes with what came of it: a message, the end, the error box, a
// failure, or only polls when the step goes on in the next record. Replayed
// in order, the records make the same polls, in the same places, as the
// one-by-one pass (commit_replay.hpp). A segment's reader that has nothing
// left polls no more: the whole pass makes that poll in the next segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "datafile/line_reader.hpp"
#include "scan/scan.hpp"

namespace scan {

struct Job;

// Polls that framing made in a row, and how many of the first of them came
// while the reader still had something to read (it stays at its end once
// there).
struct PollRun {
  std::uint64_t count = 0;
  std::uint64_t before_end = 0;
  // At the last of them the reader could not tell whether it was at its
  // end: the read to find out failed.
  bool last_unknown = false;
};

// One step of the scan as framing saw it: polls while a start line was
// sought, maybe the over-long flag and the polls past line 240, then what
// came of it.
struct Record {
  enum class Kind : std::uint8_t {
    polls,      // polls alone; the step goes on in the next record
    message,    // a message is ready
    end,        // no further message starts
    error_box,  // the first message ran past the buffer to the end
    failure,    // framing failed (the job holds the failure)
  };
  Kind kind = Kind::polls;
  bool over_long = false;
  // A message that ran past the buffer to the end, the first of its
  // segment: the error box when no message came before it.
  bool error_box_if_first = false;
  bool last = false;    // the input ended within this message
  bool at_end = false;  // the reader was at its end once framing was done
  // Framing could not tell whether the reader was at its end after the
  // message: the read to find out failed.
  bool end_unknown = false;
  // The failure of that read, where the reader could not tell. The
  // one-by-one pass meets it where an Esc makes it ask; and reading on, so
  // does framing.
  std::exception_ptr end_failure;
  // What framing told of the message, line numbers counted in its stretch.
  Framed framed;
  int n = 0;
  int percent = -1;
  PollRun seek;
  PollRun past_limit;
  std::size_t text_begin = 0;
  std::size_t starts_begin = 0;
};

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
// counted into the record under way, and the over-long flag noted.
class Recorder final : public ScanEvents {
 public:
  Recorder(JobSink& sink, datafile::LineReader& reader, std::size_t segment, bool last, std::size_t framer)
      : sink_(sink), reader_(reader), segment_(segment), last_(last), framer_(framer) {}

  bool poll_esc() override;
  void show_over_long() override;
  // The scan stopped while framing went on: the step's Esc is no key.
  bool stopped() const { return stopped_; }

  // True when the whole input is at its end: the last stretch's reader at
  // its end, or any reader at a Ctrl-Z.
  bool input_at_end();
  // Whether the reader is at its end, when that takes a read: one that
  // fails answers no and sets `unknown`, with the failure in the record.
  // The reader stays as it was; the next line read meets the failure.
  bool peek_end(bool& unknown);
  bool last_stretch() const { return last_; }

  // Takes a free job; false when the scan stops.
  bool begin_job();
  // Ends the record under way as `kind`; the next one starts afresh.
  void close_record(Record::Kind kind);
  // Hands the job over and takes the next; false when the scan stops.
  bool hand_over();
  // Hands the job over with the messages framed into the buffer; a
  // message under way stays in the buffer.
  void hand_over_last();
  // Hands the stretch's last job over, with the lines the stretch holds.
  void finish(bool ends_input);

  Record record;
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
