// The line rules against the three that apply them. Every kind of line end,
// under the CR rule and with LF ending lines too: the lines the rules give
// (as the table says), and that the line reader (at tiny block sizes too, with
// every way of listing a block), the byte census and the cut finder of
// segments agree with them. Then the same agreement for every short mix of
// CR, LF, NUL, Ctrl-Z and a letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datafile/byte_census.hpp"
#include "datafile/line_reader.hpp"
#include "datafile/line_rules.hpp"
#include "scan/segments.hpp"

namespace {

using datafile::ByteRole;
using datafile::LineReader;
using datafile::LineState;
using namespace std::string_literals;

// The file as the rules read it, a byte at a time.
struct RuleRead {
  std::vector<std::string> lines;
  std::vector<ByteRole> roles;        // of the bytes before the first Ctrl-Z
  std::vector<std::uint64_t> line_of;  // the line each of them stands in (a partner: the line it ends)
  bool stopped = false;               // at a Ctrl-Z
  bool open = false;                  // a line is under way at the end (or at the Ctrl-Z)
};

RuleRead rule_read(std::string_view bytes, bool lf_ends) {
  RuleRead read;
  LineState rules;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const ByteRole role = rules.take(b, lf_ends);
    if (role == ByteRole::ends_file) {
      read.stopped = true;
      break;
    }
    read.roles.push_back(role);
    if (role != ByteRole::joins_end && !read.open) {
      read.open = true;
      read.lines.emplace_back();
    }
    read.line_of.push_back(read.lines.size());
    if (role == ByteRole::data) read.lines.back() += c;
    if (role == ByteRole::ends_line) read.open = false;
  }
  return read;
}

std::string shown(std::string_view bytes) { return testing::PrintToString(std::string(bytes)); }

// The first way in which the reader, the census, the listing of a block and
// the cut finder part from the rules on `bytes`, or "" when they all agree.
std::string disagreement(const std::string& bytes, bool lf_ends, const std::vector<std::size_t>& blocks) {
  const RuleRead want = rule_read(bytes, lf_ends);
  const std::string where = shown(bytes) + (lf_ends ? " with --lf" : "") + ": ";

  // What the rules say of a byte and the two before it holds where it is
  // asked.
  for (std::size_t i = 0; i < want.roles.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const auto before = i > 0 ? static_cast<unsigned char>(bytes[i - 1]) : datafile::plain_byte;
    if (datafile::always_ends_line(b, before, lf_ends) && want.roles[i] != ByteRole::ends_line) {
      return where + "byte " + std::to_string(i) + " is said always to end a line and does not";
    }
    if (b == datafile::lf && before == datafile::cr &&
        datafile::lf_goes_with_cr(i > 1 ? static_cast<unsigned char>(bytes[i - 2]) : datafile::plain_byte, lf_ends)) {
      const bool with_cr = want.roles[i] == ByteRole::joins_end ||
                           (want.roles[i] == ByteRole::data && want.roles[i - 1] == ByteRole::data);
      if (!with_cr) return where + "the LF at " + std::to_string(i) + " is said to go with the CR and does not";
    }
  }

  // The reader, block by block; and the same with the lines it calls plain
  // taken where they stand, as framing takes them, and the rest read by the
  // rules.
  for (const bool in_place : {false, true}) {
    for (const std::size_t block : blocks) {
      const std::string how = "block " + std::to_string(block) + (in_place ? ", in place" : "") + ": ";
      LineReader reader(block);
      reader.set_lf_ends_lines(lf_ends);
      reader.open_source(std::make_unique<input::MemorySource>(bytes), "TEST.TXT");
      std::vector<std::string> got;
      std::string line;
      for (;;) {
        const LineReader::Block in = reader.block();
        const std::size_t end = in_place ? reader.plain_line_end(in, in.pos, in.next) : LineReader::no_plain_end;
        if (end != LineReader::no_plain_end) {
          got.emplace_back(in.bytes + in.pos, end - in.pos);
          reader.pass_plain_lines(end + 2, in.next + 1);
        } else if (reader.read_line(line)) {
          got.push_back(line);
        } else {
          break;
        }
        if (reader.lines_read() != got.size()) {
          return where + how + "lines_read " + std::to_string(reader.lines_read()) + " after line " +
                 std::to_string(got.size());
        }
      }
      if (got != want.lines) {
        return where + how + "the reader reads " + testing::PrintToString(got) + ", the rules " +
               testing::PrintToString(want.lines);
      }
      if (reader.stopped_at_mark() != want.stopped) return where + how + "Ctrl-Z";
    }
  }

  // Every way of listing a block lists what the rules make the reader look
  // at, with a byte of no rule before the block as the reader keeps it.
  {
    std::vector<char> store(64 + (bytes.size() + 63) / 64 * 64, static_cast<char>(datafile::cr));
    store[62] = store[63] = static_cast<char>(datafile::plain_byte);
    std::copy(bytes.begin(), bytes.end(), store.begin() + 64);
    const char* block = store.data() + 64;
    std::vector<std::uint32_t> places;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(block[i]);
      const auto before = static_cast<unsigned char>(block[i - 1]);
      const bool lf_with_cr = b == datafile::lf && before == datafile::cr &&
                              datafile::lf_goes_with_cr(static_cast<unsigned char>(block[i - 2]), lf_ends);
      const bool later_nul = b == datafile::nul && before == datafile::nul;
      if (datafile::is_rule_byte(b) && !lf_with_cr && !later_nul) places.push_back(static_cast<std::uint32_t>(i));
    }
    using datafile::detail::Lister;
    for (const Lister lister : {Lister::bytewise, Lister::sse2, Lister::avx2}) {
      if (!datafile::detail::has_lister(lister)) continue;
      std::vector<std::uint32_t> got(bytes.size() + 2);
      got.resize(datafile::detail::list_specials(lister, block, bytes.size(), got.data(), lf_ends));
      if (got != places) return where + "way of listing " + std::to_string(static_cast<int>(lister));
    }
  }

  // The census, block by block: the lines, where the NULs stand, the Ctrl-Z.
  std::vector<std::uint64_t> nul_lines;
  std::uint64_t nuls = 0;
  std::uint64_t crs = 0;
  std::uint64_t lfs = 0;
  for (std::size_t i = 0; i < want.roles.size(); ++i) {
    crs += bytes[i] == '\r';
    lfs += bytes[i] == '\n';
    if (want.roles[i] != ByteRole::vanishes) continue;
    ++nuls;
    if ((nul_lines.empty() || nul_lines.back() != want.line_of[i]) && nul_lines.size() < 5) {
      nul_lines.push_back(want.line_of[i]);
    }
  }
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
    datafile::ByteCensus census;
    census.lf_ends = lf_ends;
    for (std::size_t at = 0; at < bytes.size(); at += block) census.take(std::string_view(bytes).substr(at, block));
    const std::string in = where + "census in blocks of " + std::to_string(block) + ": ";
    if (census.lines != want.lines.size()) return in + "lines " + std::to_string(census.lines);
    if (census.nul_bytes != nuls || census.nul_lines != nul_lines) return in + "NUL lines";
    if (census.cr_bytes != crs || census.lf_bytes != lfs || census.bytes != want.roles.size()) return in + "bytes";
    if (census.ctrl_z != want.stopped) return in + "Ctrl-Z";
    if (want.stopped && (census.ctrl_z_in_line != want.open ||
                         census.ctrl_z_line != want.lines.size() + (want.open ? 0 : 1))) {
      return in + "the Ctrl-Z's line";
    }
  }

  // Every cut the finder gives, looking from any byte, parts the file where
  // a reader that begins there reads the rest of the lines as the whole
  // pass, and not right before a Ctrl-Z (a cut behind one is never read:
  // the pass ends at the Ctrl-Z). Every line begins with the empty Last
  // Line entry; none holds the First Line entry.
  for (std::size_t from = 0; from <= bytes.size(); ++from) {
    for (const bool ends_file : {true, false}) {
      const std::optional<std::size_t> cut =
          scan::find_cut(bytes, from, bytes.size(), ends_file, "\x01", "", lf_ends);
      if (!cut || (want.stopped && *cut > want.roles.size())) continue;
      const std::string at = where + "cut at " + std::to_string(*cut) + " looking from " + std::to_string(from);
      if (*cut <= from || *cut > bytes.size() || (!ends_file && *cut == bytes.size())) return at + ": out of place";
      std::vector<std::string> parted = rule_read(std::string_view(bytes).substr(0, *cut), lf_ends).lines;
      const RuleRead rest = rule_read(std::string_view(bytes).substr(*cut), lf_ends);
      parted.insert(parted.end(), rest.lines.begin(), rest.lines.end());
      if (parted != want.lines) return at + ": the lines change";
      if (*cut < bytes.size() && bytes[*cut] == '\x1a') return at + ": right before a Ctrl-Z";
    }
  }
  return "";
}

// The places where the cut finder cuts, looking from any byte of the bytes
// that end the file.
std::set<std::size_t> cuts_of(const std::string& bytes, bool lf_ends) {
  std::set<std::size_t> cuts;
  for (std::size_t from = 0; from <= bytes.size(); ++from) {
    if (auto cut = scan::find_cut(bytes, from, bytes.size(), true, "\x01", "", lf_ends)) cuts.insert(*cut);
  }
  return cuts;
}

struct Rule {
  std::vector<std::string> lines;
  std::set<std::size_t> cuts;  // where the cut finder cuts
};

struct Case {
  const char* what;
  std::string bytes;
  Rule cr_rule;  // only CR ends lines
  Rule lf_rule;  // LF ends lines too
};

const std::string a62(62, 'a');

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"CR", "a\rb\rc", {{"a", "b", "c"}, {4}}, {{"a", "b", "c"}, {4}}},
      {"CR LF", "a\r\nb\r\nc", {{"a", "b", "c"}, {6}}, {{"a", "b", "c"}, {6}}},
      {"LF CR", "a\n\rb\n\rc", {{"a\n\rb\n\rc"}, {}}, {{"a", "b", "c"}, {6}}},
      {"LF CR LF", "a\n\r\nb", {{"a\n\r\nb"}, {}}, {{"a", "", "b"}, {4}}},
      {"a lone LF", "a\nb\nc", {{"a\nb\nc"}, {}}, {{"a", "b", "c"}, {4}}},
      {"CR CR", "a\r\rb", {{"a", "", "b"}, {3}}, {{"a", "", "b"}, {3}}},
      {"LF LF", "a\n\nb", {{"a\n\nb"}, {}}, {{"a", "", "b"}, {3}}},
      {"CR LF CR", "a\r\n\rb", {{"a", "", "b"}, {4}}, {{"a", "", "b"}, {4}}},
      {"CR LF LF", "a\r\n\nb", {{"a", "\nb"}, {}}, {{"a", "", "b"}, {4}}},
      {"LF CR CR", "a\n\r\rb", {{"a\n\r", "b"}, {}}, {{"a", "", "b"}, {4}}},
      {"LF CR LF CR", "a\n\r\n\rb", {{"a\n\r\n\rb"}, {}}, {{"a", "", "b"}, {5}}},
      {"CR at the end", "a\r", {{"a"}, {}}, {{"a"}, {}}},
      {"LF at the end", "a\n", {{"a\n"}, {}}, {{"a"}, {}}},
      {"CR LF alone", "\r\n", {{""}, {}}, {{""}, {}}},
      {"LF CR alone", "\n\r", {{"\n\r"}, {}}, {{""}, {}}},
      {"CR at a block's end, LF behind", std::string(63, 'a') + "\r\nb\r", {{std::string(63, 'a'), "b"}, {67}},
       {{std::string(63, 'a'), "b"}, {67}}},
      {"LF CR LF over a block's edge", a62 + "\n\r\nb", {{a62 + "\n\r\nb"}, {}}, {{a62, "", "b"}, {65}}},
      {"LF LF CR over a block's edge", a62 + "\n\n\rb", {{a62 + "\n\n\rb"}, {}}, {{a62, "", "b"}, {65}}},
      {"NUL inside a line", "a\0b\rc\r"s, {{"ab", "c"}, {6}}, {{"ab", "c"}, {6}}},
      {"NUL at the start and at the end", "\0a\r\0"s, {{"a", ""}, {}}, {{"a", ""}, {}}},
      {"a NUL alone", "\0"s, {{""}, {}}, {{""}, {}}},
      {"NUL between LF and CR", "a\n\0\rb\r"s, {{"a\n", "b"}, {6}}, {{"a", "", "b"}, {6}}},
      {"NUL between CR and LF", "a\r\0\nb"s, {{"a", "\nb"}, {}}, {{"a", "", "b"}, {}}},
      {"a run of NULs", "a" + std::string(40, '\0') + "\r" + std::string(3, '\0') + "\nb",
       {{"a", "\nb"}, {}}, {{"a", "", "b"}, {}}},
      {"Ctrl-Z behind the ending CR", "a\r\x1a\nb", {{"a"}, {}}, {{"a"}, {}}},
      {"Ctrl-Z inside a line", "a\x1a\rb", {{"a"}, {}}, {{"a"}, {}}},
      {"Ctrl-Z first", "\x1a\rb", {{}, {}}, {{}, {}}},
      {"Ctrl-Z behind an LF", "a\n\x1a\r", {{"a\n"}, {}}, {{"a"}, {}}},
      {"Ctrl-Z behind a line after a certain end", "a\rb\r\x1a", {{"a", "b"}, {}}, {{"a", "b"}, {}}},
      {"an empty file", "", {{}, {}}, {{}, {}}},
  };
  return table;
}

TEST(LineRules, EveryKindOfLineEndUnderBothRules) {
  const std::vector<std::size_t> blocks = {1, 2, 3, 5, 63, 64, 65, LineReader::default_block};
  for (const Case& c : cases()) {
    for (const bool lf_ends : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (lf_ends ? ", LF ends lines too" : ", CR rule"));
      const Rule& rule = lf_ends ? c.lf_rule : c.cr_rule;
      EXPECT_EQ(rule_read(c.bytes, lf_ends).lines, rule.lines);
      EXPECT_EQ(disagreement(c.bytes, lf_ends, blocks), "");
      EXPECT_EQ(cuts_of(c.bytes, lf_ends), rule.cuts);
    }
  }
}

TEST(LineRules, EveryShortMixAgreesUnderBothRules) {
  const char alphabet[] = {'\r', '\n', '\0', '\x1a', 'a'};
  const std::vector<std::size_t> blocks = {1, 2, 3, 64};
  std::vector<int> digits;
  for (std::size_t length = 0; length <= 7; ++length) {
    digits.assign(length, 0);
    for (;;) {
      std::string bytes;
      for (const int d : digits) bytes += alphabet[d];
      for (const bool lf_ends : {false, true}) ASSERT_EQ(disagreement(bytes, lf_ends, blocks), "");
      std::size_t i = 0;
      while (i < length && ++digits[i] == 5) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

}  // namespace
