// The five settings of the set-up menu, each a yes/no value: the menu makes
// them, the progress screen shows them, and the run, the batch and the
// search take them. The menu alone knows what each weighs in its Speed
// Rating.
#pragma once

namespace console {

struct Settings {
  bool make_subject_file = false;
  bool all_mode = false;  // Find First/All Names: ALL, or FIRST when false
  bool make_leftover_file = false;
  bool upper_case_check = true;
  bool sound = false;
  // Not on the menu: --html writes the HTML report beside the results.
  bool make_html_report = false;
};

}  // namespace console
