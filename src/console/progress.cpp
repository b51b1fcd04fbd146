#include "console/progress.hpp"

#include <algorithm>
#include <string>

#include "base/bytes.hpp"

namespace console {
namespace {
constexpr unsigned char single_horizontal = 196;

// A counter's label from `column`, then the counter's first value.
void write_counter_label(Screen& screen, const Palette& palette, int column, std::string_view label) {
  screen.move_to_column(column);
  screen.write_text(label);
  screen.set_colours(palette.colours(Role::counter));
  screen.write_line("0   ");
}

// The results file's line names the HTML page beside it when one is made
// and both fit before the counters (column 53); else the results file alone.
std::string results_line(std::string_view results, std::string_view html) {
  constexpr std::size_t room = 53 - 4 - std::string_view(" created").size();
  std::string line(results);
  if (!html.empty() && results.size() + 5 + html.size() <= room) {
    line += " and ";
    line += html;
  }
  return line;
}
}  // namespace

// A row holds five cells, 15 columns apart: k = 5 gives row 6, column 64, and k = 6 gives row 7,
// column 4. A k outside the grid gets the blank before NAMES SEARCHED in the top border.
Place marker_place(int k) {
  if (k < 1 || k > grid_capacity) return {5, 33};
  return {5 + (k + 4) / 5, 4 + 15 * ((k - 1) % 5)};
}

void write_counter(Screen& screen, int row, long long value) {
  if (value < 100000) {
    screen.set_cursor(row, 74);
    screen.write_integer(value);
    return;
  }
  const std::string digits = base::decimal(value);
  const std::string text = digits.size() == 6 ? " " + digits : digits;
  screen.set_cursor(row, 81 - static_cast<int>(text.size()));
  screen.write_text(text);
}

void draw_progress_screen(Screen& screen, const Palette& palette, std::string_view message_file,
                          const Settings& settings, const std::vector<std::string>& names,
                          const std::vector<std::u32string>* glyphs) {
  screen.set_colours(palette.colours(Role::frame));
  screen.clear_band();
  screen.release_band();
  screen.set_cursor(4, 1);
  screen.write_text("\xBA");
  screen.move_to_column(80);
  screen.write_line("\xBA");

  screen.set_cursor(2, 3);
  screen.set_colours(palette.colours(Role::header));
  screen.write_text(" Searching:  ");
  screen.write_text(message_file);
  write_counter_label(screen, palette, 55, "Messages searched:  ");

  screen.set_colours(palette.colours(Role::header));
  screen.set_cursor(3, 3);
  std::string line = " for ";
  line += settings.all_mode ? "ALL" : "FIRST";
  line += " Names, Sound ";
  line += settings.sound ? "ON" : "OFF";
  line += ", and";
  if (!settings.upper_case_check) line += " NO";
  line += " UPPER CASE Check";
  screen.write_text(line);
  write_counter_label(screen, palette, 59, "Names matched:  ");

  screen.set_colours(palette.colours(Role::header));
  if (settings.make_subject_file || settings.make_leftover_file) {
    screen.set_cursor(4, 3);
    std::string creating = " Creating ";
    if (settings.make_subject_file) creating += "SUBJECT File";
    if (settings.make_subject_file && settings.make_leftover_file) creating += " and ";
    if (settings.make_leftover_file) creating += "LEFTOVER File";
    screen.write_text(creating);
    screen.move_to_column(79);
  }

  screen.set_colours(palette.colours(Role::frame));
  screen.set_cursor(5, 1);
  screen.write_text("\xD3\xC2" + repeat_char(29, single_horizontal) + "\xB4 NAMES SEARCHED \xC3" +
                    repeat_char(29, single_horizontal) + "\xC2\xBD");
  for (int row = 6; row <= 24; ++row) {
    screen.set_cursor(row, 2);
    screen.write_text("\xB3");
    screen.set_cursor(row, 79);
    screen.write_text("\xB3");
  }
  screen.set_cursor(25, 2);
  screen.write_text("\xC0" + repeat_char(18, single_horizontal));
  screen.set_colours(palette.colours(Role::version_banner));
  screen.write_text(version_banner);
  screen.set_colours(palette.colours(Role::frame));
  screen.write_text(repeat_char(18, single_horizontal) + "\xD9");

  screen.set_colours(palette.colours(Role::names));
  const int shown = static_cast<int>(std::min<std::size_t>(names.size(), grid_capacity));
  for (int k = 1; k <= shown; ++k) {
    const Place cell = marker_place(k);
    screen.set_cursor(cell.row, cell.column);
    // The blank (the marker's place) and the name are two texts: a name too
    // long for the rest of the row moves whole to column 1 of the next one,
    // and the blank stays in its cell.
    screen.write_text(" ");
    const auto i = static_cast<std::size_t>(k - 1);
    if (glyphs != nullptr && i < glyphs->size()) {
      screen.write_text(names[i], (*glyphs)[i]);
    } else {
      screen.write_text(names[i]);
    }
  }
}

// Sets no colours itself; mark_hit and show_over_long_flag leave the counter's set for it.
void count_message(ProgressView view, Counters& counters) {
  ++counters.messages_searched;
  write_counter(view.con.screen(), 2, counters.messages_searched);
}

// A further hit of the same k raises the count again, while its star is just redrawn.
void mark_hit(ProgressView view, Counters& counters, int k, bool sound) {
  Screen& screen = view.con.screen();
  ++counters.names_matched;
  write_counter(screen, 3, counters.names_matched);
  const Place place = marker_place(k);
  screen.set_colours(view.palette.colours(Role::marker));
  screen.set_cursor(place.row, place.column);
  screen.write_text("*");
  screen.set_colours(view.palette.colours(Role::counter));
  if (sound) view.con.beep();
}

void show_over_long_flag(ProgressView view) {
  Screen& screen = view.con.screen();
  // The flag lies on the message counter, so the next count_message writes over it.
  screen.set_cursor(2, 75);
  screen.set_colours(view.palette.colours(Role::over_long));
  screen.write_line("!   ");
  screen.set_colours(view.palette.colours(Role::counter));
}

void show_completion(ProgressView view, bool completed, const CreatedFiles* files) {
  Screen& screen = view.con.screen();
  const Palette& palette = view.palette;
  screen.set_cursor(5, 10);
  screen.set_colours(palette.colours(Role::frame));
  screen.write_text("\xB4 ");
  screen.set_colours(palette.colours(Role::completion));
  screen.write_text(std::string("WORDSNIPPER SEARCH ") + (completed ? "COMPLET" : "ABANDON") +
                    "ED...Press Esc key to continue..");
  screen.set_colours(palette.colours(Role::frame));
  screen.write_line(" \xC3");
  if (files == nullptr) return;
  screen.set_colours(palette.colours(Role::header));
  screen.set_cursor(2, 4);
  screen.write_text(results_line(files->results, files->html) + " created");
  screen.move_to_column(53);
  screen.set_cursor(3, 4);
  if (!files->subject.empty()) screen.write_text(std::string(files->subject) + " created");
  screen.move_to_column(58);
  screen.set_cursor(4, 4);
  if (!files->leftover.empty()) {
    screen.write_text(std::string(files->leftover) + " created");
    screen.move_to_column(53);
  } else if (!files->subject.empty()) {
    screen.write_text(" ");
    screen.move_to_column(53);
  }
}

}  // namespace console
