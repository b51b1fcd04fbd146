// The five settings of the set-up menu, each a yes/no value. The menu alone
// knows what each weighs in its Speed Rating.
#pragma once

namespace base {

struct Settings {
  bool make_subject_file = false;
  bool all_mode = false;  // Find First/All Names: ALL, or FIRST when false
  bool make_leftover_file = false;
  bool upper_case_check = true;
  bool sound = false;
};

}  // namespace base
