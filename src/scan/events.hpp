// What the scanner asks of the rest of the program while it works: the
// keyboard poll and the progress screen's operations.
#pragma once

namespace scan {

class ScanEvents {
 public:
  virtual ~ScanEvents() = default;
  // Polls the keyboard once; true when the key read was Esc.
  virtual bool poll_esc() = 0;
  virtual void show_over_long() = 0;
  // One more message has been searched.
  virtual void count_message() = 0;
  // Name k (from 1) has been found.
  virtual void mark_hit(int k) = 0;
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
