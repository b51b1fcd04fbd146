#include "console/title_menu.hpp"

namespace console {
namespace {

constexpr unsigned char double_horizontal = 205;
constexpr unsigned char single_horizontal = 196;

// The texts of each pair have one width, so that a shorter value wipes out the longer one it
// replaces.
std::string_view yes_no(bool value) { return value ? "YES" : "NO "; }
std::string_view mode_text(bool all_mode) { return all_mode ? "ALL  " : "FIRST"; }
std::string_view on_off(bool value) { return value ? "ON " : "OFF"; }

struct MenuColours {
  Screen& screen;
  const Palette& palette;
  void normal() { screen.set_colours(palette.colours(Role::menu_text)); }
  void highlight() { screen.set_colours(palette.colours(Role::menu_key)); }
  // Ends one of rows 5..10: blanks to column 76, the frame line, line end.
  void close_row() {
    screen.move_to_column(76);
    screen.write_line("\xB3");
  }
  // Leaves the normal colours set, so text written after it needs no reset.
  void key_letter(std::string_view before, std::string_view key, std::string_view after) {
    screen.write_text(before);
    highlight();
    screen.write_text(key);
    normal();
    screen.write_text(after);
  }
};

void write_value(Screen& screen, int row, int column, std::string_view text, const Settings& settings) {
  screen.set_cursor(row, column);
  screen.write_line(text);
  screen.set_cursor(10, 67);
  screen.write_integer(speed_rating(settings));
}

void draw_menu(Screen& screen, const Palette& palette) {
  // With the band starting at row 4, no scroll can reach the title frame.
  screen.set_band(4, 25);
  MenuColours menu{screen, palette};
  menu.normal();
  screen.set_cursor(4, 5);
  // The corner in column 5 and 70 line characters put the right corner in column 76, the column
  // close_row uses.
  screen.write_line("\xDA" + repeat_char(70, single_horizontal) + "\xBF");

  // Row 0 keeps the row that the last line end moved to, so the menu rows must be drawn in order.
  screen.set_cursor(0, 5);
  screen.write_text("\xB3");
  screen.move_to_column(13);
  screen.write_text("SET-UP MENU (Press highlighted keys to change settings)");
  menu.close_row();

  screen.set_cursor(0, 5);
  screen.write_text("\xB3");
  screen.move_to_column(24);
  menu.key_letter("<", "Esc", "> to terminate Menu or Program!");
  menu.close_row();

  screen.set_cursor(0, 5);
  screen.write_text("\xB3");
  menu.close_row();

  screen.set_cursor(0, 5);
  // The value has to begin in column 31, where write_value overwrites it: the key stands in column
  // 23, the label runs to 28 and two blanks follow. The values on the right begin in column 68 in
  // the same way.
  menu.key_letter("\xB3   Make Subject (", "F", ")ile:  NO");
  screen.move_to_column(43);
  menu.key_letter("Find First/All (", "N", ")ames:  FIRST");
  menu.close_row();

  screen.set_cursor(0, 5);
  menu.key_letter("\xB3  Make (", "L", ")eftover File:  NO");
  screen.move_to_column(47);
  menu.key_letter("(", "U", ")pper Case Check:  YES");
  menu.close_row();

  screen.set_cursor(0, 5);
  screen.write_text("\xB3");
  screen.move_to_column(21);
  menu.key_letter("(", "S", ")ound:  OFF");
  screen.move_to_column(53);
  screen.write_text("Speed Rating:  7");
  menu.close_row();

  screen.set_cursor(0, 5);
  menu.key_letter("\xC0" + repeat_char(24, single_horizontal) + "\xB6 <", "Enter",
                  "> to START! \xC7" + repeat_char(25, single_horizontal) + "\xD9");
  screen.line_end();
}

void draw_notice_box(Screen& screen, const Palette& palette) {
  screen.set_colours(palette.colours(Role::notice));
  screen.set_cursor(13, 10);
  screen.write_line("\xC9" + repeat_char(59, double_horizontal) + "\xBB");
  const auto& lines = notice_text();
  for (int row = 14; row <= 23; ++row) {
    screen.set_cursor(0, 10);
    screen.write_text("\xBA");
    // Rows without a text, such as 14 and 17, get only the blanks between the two bars.
    for (const NoticeLine& line : lines) {
      if (line.row == row) {
        screen.move_to_column(line.column);
        screen.write_text(line.text);
      }
    }
    // A notice text may reach column 69 at most; a longer one would leave the cursor past 70 and
    // push the right bar to the next row.
    screen.move_to_column(70);
    screen.write_line("\xBA");
  }
  screen.set_cursor(0, 10);
  screen.write_line("\xC8" + repeat_char(59, double_horizontal) + "\xBC");
  screen.set_colours(palette.colours(Role::notice_shadow));
  // The shadow lies two columns to the right of the box and one row below it: row 25 from column
  // 12 to 72, then columns 71 and 72 of rows 14 to 24.
  screen.set_cursor(25, 12);
  screen.write_text(repeat_char(61, 219));
  for (int row = 14; row <= 24; ++row) {
    screen.set_cursor(row, 71);
    screen.write_text(repeat_char(2, 219));
  }
  // The values are rewritten in the menu's colours.
  screen.set_colours(palette.colours(Role::menu_text));
}

}  // namespace

int speed_rating(const Settings& settings) {
  int rating = 10;
  if (settings.make_leftover_file) rating -= 3;
  if (settings.upper_case_check) rating -= 1;
  if (!settings.all_mode) rating -= 2;
  if (settings.sound) rating -= 1;
  if (settings.make_subject_file) rating -= 2;
  return rating;
}

const std::vector<NoticeLine>& notice_text() {
  // Built at the first call and kept, so the returned reference stays valid.
  static const std::vector<NoticeLine> lines{
      {15, 12, "WORDSNIP cuts your message file into messages and looks"},
      {16, 12, "in every one for the names listed in WORDSNIP.DAT."},
      {18, 12, "Messages with a name go to the results file (..SRT..),"},
      {19, 12, "subject lines to the subject file (..SUB..) and the rest"},
      {20, 12, "to the leftover file (..LFT..), all beside the message"},
      {21, 12, "file. The message file itself is only read."},
  };
  return lines;
}

void draw_title_frame(Screen& screen, const Palette& palette) {
  screen.set_colours(start_colours);
  // Blanks take the colours current at the time, so the start colours are set before the clearing
  // and the frame's after it.
  screen.clear_band();
  screen.set_colours(palette.colours(Role::frame));
  screen.write_line("\xC9" + repeat_char(30, double_horizontal) + " BBS WORD SNIPPER " +
                    repeat_char(30, double_horizontal) + "\xBB");
  for (int row = 2; row <= 3; ++row) {
    screen.write_text("\xBA");
    screen.move_to_column(80);
    screen.write_line("\xBA");
  }
}

MenuResult run_setup_menu(Console& con, const Palette& palette, Settings& settings,
                          const Settings& preset) {
  Screen& screen = con.screen();
  draw_menu(screen, palette);
  settings = Settings{};
  draw_notice_box(screen, palette);
  // The preset, as the keys that toggle each value away from its default.
  const Settings defaults;
  std::string keys;
  if (preset.make_subject_file != defaults.make_subject_file) keys += 'F';
  if (preset.all_mode != defaults.all_mode) keys += 'N';
  if (preset.make_leftover_file != defaults.make_leftover_file) keys += 'L';
  if (preset.upper_case_check != defaults.upper_case_check) keys += 'U';
  if (preset.sound != defaults.sound) keys += 'S';
  std::size_t next_preset = 0;
  for (;;) {
    const std::string key = next_preset < keys.size() ? std::string(1, keys[next_preset++]) : con.wait_key();
    if (key.size() != 1) continue;  // special keys change nothing
    switch (key[0]) {
      case key_enter: return MenuResult::start;
      case key_esc: return MenuResult::quit;
      case 'F':
        settings.make_subject_file = !settings.make_subject_file;
        write_value(screen, 8, 31, yes_no(settings.make_subject_file), settings);
        break;
      case 'N':
        settings.all_mode = !settings.all_mode;
        write_value(screen, 8, 68, mode_text(settings.all_mode), settings);
        break;
      case 'L':
        settings.make_leftover_file = !settings.make_leftover_file;
        write_value(screen, 9, 31, yes_no(settings.make_leftover_file), settings);
        break;
      case 'U':
        settings.upper_case_check = !settings.upper_case_check;
        write_value(screen, 9, 68, yes_no(settings.upper_case_check), settings);
        break;
      case 'S':
        settings.sound = !settings.sound;
        write_value(screen, 10, 31, on_off(settings.sound), settings);
        break;
      default: break;
    }
  }
}

}  // namespace console
