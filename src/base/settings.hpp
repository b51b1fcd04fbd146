// The five settings of the set-up menu, each held as the number it takes
// off the Speed Rating.
#pragma once

namespace base {

struct Settings {
  int make_subject_file = 0;  // 0 NO, 2 YES
  bool all_mode = false;      // Find First/All Names: FIRST (penalty 2) or ALL (0)
  int make_leftover_file = 0; // 0 NO, 3 YES
  int upper_case_check = 1;   // 1 YES, 0 NO
  int sound = 0;              // 0 OFF, 1 ON

  int mode_penalty() const { return all_mode ? 0 : 2; }
  int speed_rating() const {
    return 10 - make_leftover_file - upper_case_check - mode_penalty() - sound - make_subject_file;
  }
};

}  // namespace base
