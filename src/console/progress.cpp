#include "console/progress.hpp"

#include <algorithm>

#include "base/bytes.hpp"

namespace console {
namespace {
constexpr unsigned char single_horizontal = 196;
}

Place marker_place(int k) {
  if (k < 1 || k > grid_capacity) return {5, 33};
  return {5 + (k + 4) / 5, 4 + 15 * ((k - 1) % 5)};
}

void write_counter(Console& con, int row, long long value) {
  const std::string digits = base::decimal(value);
  if (value < 0 || digits.size() <= 5) {
    con.set_cursor(row, 74);
    con.write_integer(value);
    return;
  }
  const std::string text = digits.size() == 6 ? " " + digits : digits;
  con.set_cursor(row, 81 - static_cast<int>(text.size()));
  con.write_text(text);
}

void draw_progress_screen(Console& con, Palette& palette, bool monochrome, std::string_view message_file,
                          const base::Settings& settings, std::vector<std::string>& names) {
  if (monochrome) palette[3] = 0;
  con.set_colours(palette[5], palette[0]);
  con.clear_band();
  con.release_band();
  con.set_cursor(4, 1);
  con.write_text("\xBA");
  con.move_to_column(80);
  con.write_line("\xBA");

  con.set_cursor(2, 3);
  con.set_colours(palette[1], palette[4]);
  con.write_text(" Searching:  ");
  con.write_text(message_file);
  con.move_to_column(55);
  con.write_text("Messages searched:  ");
  con.set_colours(palette[3], palette[4]);
  con.write_line("0   ");

  con.set_colours(palette[1], palette[4]);
  con.set_cursor(3, 3);
  std::string line = " for ";
  line += settings.all_mode ? "ALL" : "FIRST";
  line += " Names, Sound ";
  line += settings.sound != 0 ? "ON" : "OFF";
  line += ", and";
  if (settings.upper_case_check == 0) line += " NO";
  line += " UPPER CASE Check";
  con.write_text(line);
  con.move_to_column(59);
  con.write_text("Names matched:  ");
  con.set_colours(palette[3], palette[4]);
  con.write_line("0   ");

  con.set_colours(palette[1], palette[4]);
  if (settings.make_subject_file != 0 || settings.make_leftover_file != 0) {
    con.set_cursor(4, 3);
    std::string creating = " Creating ";
    if (settings.make_subject_file != 0) creating += "SUBJECT File";
    if (settings.make_subject_file != 0 && settings.make_leftover_file != 0) creating += " and ";
    if (settings.make_leftover_file != 0) creating += "LEFTOVER File";
    con.write_text(creating);
    con.move_to_column(79);
  }

  con.set_colours(palette[5], palette[0]);
  con.set_cursor(5, 1);
  con.write_text("\xD3\xC2" + repeat_char(29, single_horizontal) + "\xB4 NAMES SEARCHED \xC3" +
                 repeat_char(29, single_horizontal) + "\xC2\xBD");
  for (int row = 6; row <= 24; ++row) {
    con.set_cursor(row, 2);
    con.write_text("\xB3");
    con.set_cursor(row, 79);
    con.write_text("\xB3");
  }
  con.set_cursor(25, 2);
  con.write_text("\xC0" + repeat_char(18, single_horizontal));
  con.set_colours(palette[3], palette[4]);
  con.write_text(version_banner);
  con.set_colours(palette[5], palette[0]);
  con.write_text(repeat_char(18, single_horizontal) + "\xD9");

  con.set_colours(palette[2], palette[0]);
  const int shown = static_cast<int>(std::min<std::size_t>(names.size(), grid_capacity));
  for (int k = 1; k <= shown; ++k) {
    const Place cell = marker_place(k);
    con.set_cursor(cell.row, cell.column);
    // The blank (the marker's place) and the name are two texts: a name too
    // long for the rest of the row moves whole to column 1 of the next one,
    // and the blank stays in its cell.
    con.write_text(" ");
    con.write_text(names[static_cast<std::size_t>(k - 1)]);
  }
  for (std::string& name : names) base::upper_case(name);
}

void count_message(ProgressView view, Counters& counters) {
  ++counters.messages_searched;
  write_counter(view.con, 2, counters.messages_searched);
}

void mark_hit(ProgressView view, Counters& counters, int k, bool sound) {
  ++counters.names_matched;
  write_counter(view.con, 3, counters.names_matched);
  const Place place = marker_place(k);
  view.con.set_colours(view.palette[6], view.palette[0]);
  view.con.set_cursor(place.row, place.column);
  view.con.write_text("*");
  view.con.set_colours(view.palette[3], view.palette[4]);
  if (sound) view.con.beep();
}

void show_over_long_flag(ProgressView view) {
  view.con.set_cursor(2, 75);
  view.con.set_colours(view.palette[8], view.palette[4]);
  view.con.write_line("!   ");
  view.con.set_colours(view.palette[3], view.palette[4]);
}

void show_completion(ProgressView view, bool completed, const CreatedFiles* files) {
  Console& con = view.con;
  const Palette& palette = view.palette;
  con.set_cursor(5, 10);
  con.set_colours(palette[5], palette[0]);
  con.write_text("\xB4 ");
  con.set_colours(palette[7], palette[0]);
  con.write_text(std::string("WORDSNIPPER SEARCH ") + (completed ? "COMPLET" : "ABANDON") +
                 "ED...Press Esc key to continue..");
  con.set_colours(palette[5], palette[0]);
  con.write_line(" \xC3");
  if (files == nullptr) return;
  con.set_colours(palette[1], palette[4]);
  con.set_cursor(2, 4);
  con.write_text(std::string(files->results) + " created");
  con.move_to_column(53);
  con.set_cursor(3, 4);
  if (!files->subject.empty()) con.write_text(std::string(files->subject) + " created");
  con.move_to_column(58);
  con.set_cursor(4, 4);
  if (!files->leftover.empty()) {
    con.write_text(std::string(files->leftover) + " created");
    con.move_to_column(53);
  } else if (!files->subject.empty()) {
    con.write_text(" ");
    con.move_to_column(53);
  }
}

}  // namespace console
