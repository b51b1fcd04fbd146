#include "console/title_menu.hpp"

namespace console {
namespace {

constexpr unsigned char double_horizontal = 205;
constexpr unsigned char single_horizontal = 196;

std::string_view yes_no(bool value) { return value ? "YES" : "NO "; }
std::string_view mode_text(bool all_mode) { return all_mode ? "ALL  " : "FIRST"; }
std::string_view on_off(bool value) { return value ? "ON " : "OFF"; }

struct MenuColours {
  Console& con;
  const Palette& palette;
  void normal() { con.set_colours(palette[0], palette[4]); }
  void highlight() { con.set_colours(palette[3], palette[4]); }
  // Ends one of rows 5..10: blanks to column 76, the frame line, line end.
  void close_row() {
    con.move_to_column(76);
    con.write_line("\xB3");
  }
  void key_letter(std::string_view before, std::string_view key, std::string_view after) {
    con.write_text(before);
    highlight();
    con.write_text(key);
    normal();
    con.write_text(after);
  }
};

void write_value(Console& con, int row, int column, std::string_view text, const base::Settings& settings) {
  con.set_cursor(row, column);
  con.write_line(text);
  con.set_cursor(10, 67);
  con.write_integer(speed_rating(settings));
}

void draw_menu(Console& con, Palette& palette, bool monochrome) {
  con.set_band(4, 25);
  if (monochrome) {
    palette[0] = 7;
    palette[4] = 0;
  }
  MenuColours menu{con, palette};
  menu.normal();
  con.set_cursor(4, 5);
  con.write_line("\xDA" + repeat_char(70, single_horizontal) + "\xBF");

  con.set_cursor(0, 5);
  con.write_text("\xB3");
  con.move_to_column(13);
  con.write_text("SET-UP MENU (Press highlighted keys to change settings)");
  menu.close_row();

  con.set_cursor(0, 5);
  con.write_text("\xB3");
  con.move_to_column(24);
  menu.key_letter("<", "Esc", "> to terminate Menu or Program!");
  menu.close_row();

  con.set_cursor(0, 5);
  con.write_text("\xB3");
  menu.close_row();

  con.set_cursor(0, 5);
  menu.key_letter("\xB3   Make Subject (", "F", ")ile:  NO");
  con.move_to_column(43);
  menu.key_letter("Find First/All (", "N", ")ames:  FIRST");
  menu.close_row();

  con.set_cursor(0, 5);
  menu.key_letter("\xB3  Make (", "L", ")eftover File:  NO");
  con.move_to_column(47);
  menu.key_letter("(", "U", ")pper Case Check:  YES");
  menu.close_row();

  con.set_cursor(0, 5);
  con.write_text("\xB3");
  con.move_to_column(21);
  menu.key_letter("(", "S", ")ound:  OFF");
  con.move_to_column(53);
  con.write_text("Speed Rating:  7");
  menu.close_row();

  con.set_cursor(0, 5);
  menu.key_letter("\xC0" + repeat_char(24, single_horizontal) + "\xB6 <", "Enter",
                  "> to START! \xC7" + repeat_char(25, single_horizontal) + "\xD9");
  con.line_end();
  if (monochrome) {
    palette[0] = 0;
    palette[4] = 7;
  }
}

void draw_notice_box(Console& con, const Palette& palette, bool monochrome) {
  con.set_colours(palette[4], palette[1]);
  con.set_cursor(13, 10);
  con.write_line("\xC9" + repeat_char(59, double_horizontal) + "\xBB");
  const auto& lines = notice_text();
  for (int row = 14; row <= 23; ++row) {
    con.set_cursor(0, 10);
    con.write_text("\xBA");
    for (const NoticeLine& line : lines) {
      if (line.row == row) {
        con.move_to_column(line.column);
        con.write_text(line.text);
      }
    }
    con.move_to_column(70);
    con.write_line("\xBA");
  }
  con.set_cursor(0, 10);
  con.write_line("\xC8" + repeat_char(59, double_horizontal) + "\xBC");
  if (monochrome) {
    con.set_colours(palette[4], palette[0]);
  } else {
    con.set_colours(shadow_colour, palette[1]);
  }
  con.set_cursor(25, 12);
  con.write_text(repeat_char(61, 219));
  for (int row = 14; row <= 24; ++row) {
    con.set_cursor(row, 71);
    con.write_text(repeat_char(2, 219));
  }
  if (monochrome) {
    con.set_colours(palette[4], palette[0]);
  } else {
    con.set_colours(palette[0], palette[4]);
  }
}

}  // namespace

int speed_rating(const base::Settings& settings) {
  int rating = 10;
  if (settings.make_leftover_file) rating -= 3;
  if (settings.upper_case_check) rating -= 1;
  if (!settings.all_mode) rating -= 2;
  if (settings.sound) rating -= 1;
  if (settings.make_subject_file) rating -= 2;
  return rating;
}

const std::vector<NoticeLine>& notice_text() {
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

void draw_title_frame(Console& con, const Palette& palette) {
  con.set_colours(7, 0);
  con.clear_band();
  con.set_colours(palette[5], palette[0]);
  con.write_line("\xC9" + repeat_char(30, double_horizontal) + " BBS WORD SNIPPER " +
                 repeat_char(30, double_horizontal) + "\xBB");
  for (int row = 2; row <= 3; ++row) {
    con.write_text("\xBA");
    con.move_to_column(80);
    con.write_line("\xBA");
  }
}

MenuResult run_setup_menu(Console& con, Palette& palette, bool monochrome, base::Settings& settings) {
  draw_menu(con, palette, monochrome);
  settings = base::Settings{};
  draw_notice_box(con, palette, monochrome);
  for (;;) {
    const std::string key = con.wait_key();
    if (key.size() != 1) continue;  // special keys change nothing
    switch (key[0]) {
      case key_enter: return MenuResult::start;
      case key_esc: return MenuResult::quit;
      case 'F':
        settings.make_subject_file = !settings.make_subject_file;
        write_value(con, 8, 31, yes_no(settings.make_subject_file), settings);
        break;
      case 'N':
        settings.all_mode = !settings.all_mode;
        write_value(con, 8, 68, mode_text(settings.all_mode), settings);
        break;
      case 'L':
        settings.make_leftover_file = !settings.make_leftover_file;
        write_value(con, 9, 31, yes_no(settings.make_leftover_file), settings);
        break;
      case 'U':
        settings.upper_case_check = !settings.upper_case_check;
        write_value(con, 9, 68, yes_no(settings.upper_case_check), settings);
        break;
      case 'S':
        settings.sound = !settings.sound;
        write_value(con, 10, 31, on_off(settings.sound), settings);
        break;
      default: break;
    }
  }
}

}  // namespace console
