// Every option of the parser, in its long and its short form, stands in
// --help, in the manual page and in both shell completions, so that none of
// them falls behind when an option is added.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/options.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::run_wordsnip;
using testing_support::RunResult;
using testing_support::Scratch;

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(WORDSNIP_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manual page's text with its escaped hyphens ("\-") as plain ones.
std::string manual_text() {
  std::string page = read_source_file("doc/wordsnip.1");
  std::string plain;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    plain += page[i];
  }
  return plain;
}

// `option` in `text` with no letter, digit or hyphen just before it, and one
// of `after` (or the end of the text) just after it.
bool has_word(const std::string& text, const std::string& option, const std::string& after) {
  const auto part_of_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; };
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    if (at > 0 && part_of_word(text[at - 1])) continue;
    if (end == text.size() || after.find(text[end]) != std::string::npos) return true;
  }
  return false;
}

TEST(OptionDocs, EveryOptionInHelpManualPageAndCompletions) {
  const Scratch scratch;
  const RunResult help = run_wordsnip(scratch, {"--help"}, "");
  ASSERT_EQ(help.exit_status, 0);
  const std::string manual = manual_text();
  const std::string bash = read_source_file("completions/wordsnip.bash");
  const std::string zsh = read_source_file("completions/_wordsnip");
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(bash.empty());
  ASSERT_FALSE(zsh.empty());
  ASSERT_GE(cli::option_names().size(), 20u);
  for (const cli::OptionName& o : cli::option_names()) {
    const std::string long_form = "--" + o.long_name;
    EXPECT_TRUE(has_word(help.screen, long_form, " =,\n")) << long_form << " is not in --help";
    EXPECT_TRUE(has_word(manual, long_form, " \",)\n")) << long_form << " is not in the manual page";
    EXPECT_TRUE(has_word(bash, long_form + (o.takes_value ? "=" : ""), " '\n")) << long_form << " is not in wordsnip.bash";
    EXPECT_TRUE(has_word(zsh, long_form + (o.takes_value ? "=" : ""), "[}")) << long_form << " is not in _wordsnip";
    if (o.short_name == '\0') continue;
    const std::string short_form = std::string("-") + o.short_name;
    EXPECT_TRUE(has_word(help.screen, short_form + ", " + long_form, " =")) << short_form << " is not in --help";
    EXPECT_TRUE(has_word(manual, short_form + " \", \" " + long_form, " \n")) << short_form << " is not in the manual page";
    EXPECT_TRUE(has_word(bash, short_form, " '")) << short_form << " is not in wordsnip.bash";
    EXPECT_TRUE(has_word(zsh, "{" + short_form + (o.takes_value ? "+" : "") + "," + long_form, "=}"))
        << short_form << " is not in _wordsnip";
  }
}

}  // namespace
