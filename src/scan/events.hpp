// What the scanner asks of the rest of the program while it works: framing
// polls the keyboard and raises the over-long flag; the commit step draws a
// message's marks and counts on the progress screen.
#pragma once

namespace scan {

class ScanEvents {
 public:
  virtual ~ScanEvents() = default;
  // Polls the keyboard once; true when the key read was Esc.
  virtual bool poll_esc() = 0;
  virtual void show_over_long() = 0;
};

// The progress screen's part of a commit. It only draws: the counts are the
// commit step's tally.
class CommitScreen {
 public:
  virtual ~CommitScreen() = default;
  // Name k (from 1) has been found.
  virtual void mark_hit(int k) = 0;
  // One more message has been searched.
  virtual void count_message() = 0;
};

// How a step of the scan hands control back.
enum class [[nodiscard]] Flow {
  go_on,      // a message is ready, or the learning pass is done
  last,       // a message is ready, and the input ends with it
  end,        // the input ends with no further message
  esc,        // Esc at a polling point
  error_box,  // the first message runs past the buffer to the end of the input
};

}  // namespace scan
