#include "terminal/curses_frontend.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/signals.hpp"
#include "base/cp437.hpp"
#include "console/progress.hpp"
#include "terminal/keymap.hpp"
#include "terminal/presentation.hpp"

namespace terminal {
namespace {

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 &&
                  COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "curses colours are in ANSI order");

using Clock = std::chrono::steady_clock;
using Cells = std::array<console::Cell, console::rows * console::columns>;

constexpr std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * console::columns + (column - 1));
}

// Lets through one call in `stride`, and of those only one per `interval`:
// the scan polls the keyboard after every line, and even reading the clock
// each time would show in its speed.
class Throttle {
 public:
  Throttle(int stride, Clock::duration interval) : stride_(stride), interval_(interval) {}
  bool due() {
    if (++calls_ < stride_) return false;
    calls_ = 0;
    const Clock::time_point now = Clock::now();
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }
  void mark() { last_ = Clock::now(); }

 private:
  int stride_;
  Clock::duration interval_;
  int calls_ = 0;
  Clock::time_point last_{};
};

// What the terminal can show (COLORS is known only after start_color).
int terminal_colours() {
  if (!has_colors()) return 0;
  const int colours = tigetnum("colors");
  return colours < 0 ? 0 : colours;
}

// Wide glyphs need a UTF-8 character type. An unset locale (plain C) is
// nearly always a shell nobody configured, not an ASCII terminal, so it is
// taken as C.UTF-8.
void choose_locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class CursesFrontend final : public console::Frontend {
 public:
  explicit CursesFrontend(SCREEN* screen)
      : curses_screen_(screen), utf8_terminal_(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    mode_ = colour_mode(terminal_colours(), console::no_color_requested());
    if (mode_ != ColourMode::monochrome && start_color() == OK) {
      mode_ = colour_mode(COLORS, false);
    } else {
      mode_ = ColourMode::monochrome;
    }
  }

  ~CursesFrontend() override {
    if (!isendwin()) endwin();
    delscreen(curses_screen_);
  }

  std::string poll_key() override {
    // Keys typed ahead are taken one per poll, as typed: after a key wait,
    // and after a poll that found a key, the next poll always looks. Only
    // a run of polls that found nothing is thinned out.
    if (!look_next_poll_ && !key_throttle_.due()) return {};
    nodelay(stdscr, TRUE);
    for (;;) {
      wint_t ch = 0;
      const int got = wget_wch(stdscr, &ch);
      if (got == ERR) {
        look_next_poll_ = false;
        return {};
      }
      if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
        draw();
        continue;
      }
      look_next_poll_ = true;
      if (alt_chord(got, ch)) return {};
      return key_text(static_cast<int>(ch), got == KEY_CODE_YES);
    }
  }

  std::string wait_for_key() override {
    if (progress_shown_ >= 0) {
      // Nothing is read while a key is awaited: the banner shows its text.
      show_progress(-1);
      draw();
    }
    // The wait wakes now and then to look for a signal: one that came just
    // before the read began would not interrupt it.
    wtimeout(stdscr, 100);
    for (;;) {
      base::check_signal();
      wint_t ch = 0;
      const int got = wget_wch(stdscr, &ch);
      if (got == ERR) {
        if (input_is_gone()) return std::string(1, '\x1b');
        continue;
      }
      if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
        draw();
        continue;
      }
      if (alt_chord(got, ch)) {
        wtimeout(stdscr, 100);
        continue;
      }
      std::string key = key_text(static_cast<int>(ch), got == KEY_CODE_YES);
      if (!key.empty()) {
        look_next_poll_ = true;
        return key;
      }
    }
  }

  void discard_keys() override { flushinp(); }

  void present(const console::Screen& screen, bool now) override {
    if (!now && !draw_throttle_.due()) return;
    draw_throttle_.mark();
    take_model(screen);
    draw();
  }

  // A scan with Sound on rings once per hit, thousands of times a second on
  // a large capture; the terminal gets one bell per tenth of a second at
  // most, which sounds the same.
  void beep() override {
    const Clock::time_point now = Clock::now();
    if (bell_rung_ && now - last_bell_ < std::chrono::milliseconds(100)) return;
    bell_rung_ = true;
    last_bell_ = now;
    ::beep();
  }
  bool is_monochrome() const override { return mode_ == ColourMode::monochrome; }
  bool is_interactive() const override { return true; }

  void show_progress(int percent) override {
    pending_progress_ = percent;
    if (percent < 0) progress_shown_ = -1;
  }

  void close(const console::Screen& screen) override {
    show_progress(-1);
    take_model(screen);
    draw();
    curs_set(1);
    endwin();
    print_final_screen();
  }

 private:
  // A terminal sends Alt+key as Esc and the key's bytes at once. Curses hands
  // the Esc over alone when what follows it within the Esc delay makes no key
  // it knows, and keeps what followed: an Esc with something right behind it
  // is such a chord, and the chord as a whole is no key. Takes the rest of it.
  bool alt_chord(int got, wint_t ch) {
    if (got != OK || ch != 27) return false;
    nodelay(stdscr, TRUE);
    for (;;) {
      wint_t next = 0;
      const int more = wget_wch(stdscr, &next);
      if (more == ERR) return false;
      if (more == KEY_CODE_YES && next == KEY_RESIZE) {
        draw();
        continue;
      }
      return true;
    }
  }

  void take_model(const console::Screen& screen) {
    for (int r = 1; r <= console::rows; ++r) {
      for (int c = 1; c <= console::columns; ++c) model_[cell_index(r, c)] = screen.cell(r, c);
    }
    if (pending_progress_ != progress_shown_) {
      // The share read changes a few times a second at most.
      const Clock::time_point now = Clock::now();
      if (progress_shown_ < 0 || now - progress_changed_ >= std::chrono::milliseconds(250)) {
        progress_shown_ = pending_progress_;
        progress_changed_ = now;
      }
    }
  }

  // The cell as the terminal shows it: the model, with the share read beside
  // the version banner while a scan runs, in the banner's colours.
  console::Cell shown_cell(int row, int column) const {
    console::Cell cell = model_[cell_index(row, column)];
    const int offset = column - progress_column;
    if (progress_shown_ >= 0 && row == console::banner_row && offset >= 0 && offset < progress_width) {
      const std::string text = progress_text(progress_shown_);
      if (static_cast<std::size_t>(offset) < text.size()) {
        const console::Cell& banner = model_[cell_index(console::banner_row, console::banner_column)];
        cell.ch = static_cast<unsigned char>(text[static_cast<std::size_t>(offset)]);
        cell.foreground = banner.foreground;
        cell.background = banner.background;
      }
    }
    return cell;
  }

  bool fits() const { return LINES >= console::rows && COLS >= console::columns; }

  void draw() {
    if (!fits()) {
      erase();
      const std::string notice = enlarge_notice(COLS, LINES);
      mvaddnstr(0, 0, notice.c_str(), COLS);
      refresh();
      drawn_valid_ = false;
      return;
    }
    if (!drawn_valid_) {
      erase();
      curs_set(0);
    }
    for (int r = 1; r <= console::rows; ++r) {
      for (int c = 1; c <= console::columns; ++c) {
        const console::Cell cell = shown_cell(r, c);
        console::Cell& drawn = drawn_[cell_index(r, c)];
        if (drawn_valid_ && drawn == cell) continue;
        put_cell(r, c, cell);
        drawn = cell;
      }
    }
    drawn_valid_ = true;
    refresh();
  }

  void put_cell(int row, int column, const console::Cell& cell) {
    const CellStyle style = cell_style(cell.foreground, cell.background, mode_);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const wchar_t text[2] = {static_cast<wchar_t>(shown_glyph(cell)), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attributes, pair_for(style), nullptr);
    mvadd_wch(row - 1, column - 1, &wide);
  }

  // What a cell shows: the character it stands for where the code page
  // lacks it (a name as typed), at a UTF-8 terminal that gives it one
  // column; else the code page's glyph.
  char32_t shown_glyph(const console::Cell& cell) const {
    if (cell.glyph != 0 && utf8_terminal_ && ::wcwidth(static_cast<wchar_t>(cell.glyph)) == 1) return cell.glyph;
    return base::cp437_glyph(cell.ch);
  }

  // Colour pairs are made as the screen first needs them.
  short pair_for(const CellStyle& style) {
    if (style.foreground < 0 || style.background < 0) return 0;
    const std::size_t key = static_cast<std::size_t>(style.foreground * 8 + style.background);
    if (key >= pairs_.size()) return 0;
    short& pair = pairs_[key];
    if (pair == 0 && next_pair_ < COLOR_PAIRS) {
      init_pair(static_cast<short>(next_pair_), static_cast<short>(style.foreground),
                static_cast<short>(style.background));
      pair = static_cast<short>(next_pair_++);
    }
    return pair;
  }

  // When the terminal has gone away nothing will ever come.
  static bool input_is_gone() {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  // After endwin the terminal shows what it showed before the program (the
  // program drew on the alternate screen), so the last screen is written out
  // again below it, colours and all, and the shell prompt follows it.
  void print_final_screen() const {
    const int width = COLS < console::columns ? COLS : console::columns;
    std::string out;
    for (int r = 1; r <= console::rows; ++r) {
      CellStyle current;
      bool styled = false;
      for (int c = 1; c <= width; ++c) {
        const console::Cell& cell = model_[cell_index(r, c)];
        const CellStyle style = cell_style(cell.foreground, cell.background, mode_);
        if (!styled || !(style == current)) {
          out += style_sequence(style);
          current = style;
          styled = true;
        }
        base::append_utf8(out, shown_glyph(cell));
      }
      out += capability("sgr0");
      out += "\r\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  static std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
  }

  static std::string colour_capability(const char* name, int colour) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || colour < 0) return {};
    const char* sequence = tiparm(value, colour);
    return sequence == nullptr ? std::string() : std::string(sequence);
  }

  static std::string style_sequence(const CellStyle& style) {
    std::string out = capability("sgr0");
    if (style.bold) out += capability("bold");
    if (style.blink) out += capability("blink");
    if (style.reverse) out += capability("rev");
    out += colour_capability("setaf", style.foreground);
    out += colour_capability("setab", style.background);
    return out;
  }

  SCREEN* curses_screen_;
  bool utf8_terminal_;
  ColourMode mode_ = ColourMode::monochrome;
  Cells model_{};
  Cells drawn_{};
  bool drawn_valid_ = false;
  std::array<short, 16 * 8> pairs_{};
  int next_pair_ = 1;
  int pending_progress_ = -1;
  int progress_shown_ = -1;
  Clock::time_point progress_changed_{};
  bool bell_rung_ = false;
  Clock::time_point last_bell_{};
  Throttle draw_throttle_{16, std::chrono::milliseconds(33)};
  Throttle key_throttle_{16, std::chrono::milliseconds(5)};
  bool look_next_poll_ = true;
};

// Said once, on standard error, when a terminal cannot show the screen: the
// user would otherwise see nothing and not know that keys need Enter.
void say_running_headless() {
  const char* term = std::getenv("TERM");
  std::string text = "wordsnip: ";
  if (term == nullptr || term[0] == '\0') {
    text += "TERM is not set";
  } else {
    text += "TERM=";
    text += term;
  }
  text +=
      ": this terminal cannot show the screen, so wordsnip runs headless (keys need Enter).\n"
      "Set TERM to the terminal's type to see the screen, for example TERM=xterm-256color.\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<console::Frontend> make_curses_frontend() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    // Curses would find no terminal description either (and keep what it
    // made for the attempt).
    say_running_headless();
    return nullptr;
  }
  choose_locale();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    say_running_headless();
    return nullptr;
  }
  set_term(screen);
  if (tigetstr("cup") == nullptr || tigetstr("cup") == reinterpret_cast<char*>(-1)) {
    // No cursor addressing: nothing full-screen can be shown.
    endwin();
    delscreen(screen);
    say_running_headless();
    return nullptr;
  }
  cbreak();  // not raw: Ctrl-C still interrupts
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  return std::make_unique<CursesFrontend>(screen);
}

}  // namespace terminal
