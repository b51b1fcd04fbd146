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
  virtual void count_message() = 0;
  virtual long long messages_searched() const = 0;
  // Name k (from 1) has been found.
  virtual void mark_hit(int k) = 0;
};

// How a step of the scan hands control back.
enum class [[nodiscard]] Flow {
  go_on,
  finish,     // Esc at a polling point, or the end of the input
  error_box,  // the error message and kind are set
};

}  // namespace scan
