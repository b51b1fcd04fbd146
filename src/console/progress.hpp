// The search progress screen: the header with the file name and settings
// (rows 2..4), the two counters, the names frame and the names grid of 19
// rows by 5 cells (name k at row 5 + ceil(k/5), column 4 + 15 * ((k-1) mod 5)),
// the version banner in the bottom border, and at the end the completion
// banner and the created-file lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/settings.hpp"
#include "console/console.hpp"
#include "console/palette.hpp"

namespace console {

// Exactly 40 characters: the bottom border closes at column 79.
inline constexpr std::string_view version_banner = " WORDSNIP 1.0 - BBS capture name search ";
static_assert(version_banner.size() == 40);
inline constexpr int banner_row = 25;
inline constexpr int banner_column = 21;

inline constexpr int grid_capacity = 95;

struct Counters {
  long long messages_searched = 0;
  long long names_matched = 0;
};

// What the scan's screen steps need: the screen (through the console, whose
// bell a hit may ring) and the palette.
struct ProgressView {
  Console& con;
  const Palette& palette;
};

// Draws the screen with the names as read, as code page 437 cells; with
// `glyphs`, name k's cells stand for the characters of glyphs[k - 1] (see
// Cell::glyph).
void draw_progress_screen(Screen& screen, const Palette& palette, std::string_view message_file,
                          const Settings& settings, const std::vector<std::string>& names,
                          const std::vector<std::u32string>* glyphs = nullptr);
// The cell of name k (from 1), or the marker place of names beyond the grid.
struct Place {
  int row;
  int column;
};
Place marker_place(int k);

void count_message(ProgressView view, Counters& counters);
void mark_hit(ProgressView view, Counters& counters, int k, bool sound);
void show_over_long_flag(ProgressView view);

struct CreatedFiles {
  std::string_view results;
  std::string_view subject;   // empty when not made
  std::string_view leftover;  // empty when not made
  std::string_view html{};    // --html's first page; empty when not made
};
// `files` is null when the report files were never created.
void show_completion(ProgressView view, bool completed, const CreatedFiles* files);

// Writes a counter whose text begins at column 74 of `row`; one of six or
// more digits is moved left so that it still ends at column 80.
void write_counter(Screen& screen, int row, long long value);

}  // namespace console
