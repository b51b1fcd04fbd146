// The text line reader, byte by byte: every case is read at several block
// sizes, so that no rule depends on where a block happens to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../../fuzz/fuzz_checks.hpp"
#include "base/failure.hpp"
#include "datafile/line_reader.hpp"
#include "support/failure_of.hpp"
#include "support/run_binary.hpp"

namespace {

using datafile::LineReader;
using input::MemorySource;
using testing_support::failure_of;
using testing_support::Scratch;

const std::size_t block_sizes[] = {1, 2, 3, 512, LineReader::default_block};

struct Line {
  std::string text;
  bool at_end_after;  // what at_end says right after this line was read
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << '"';
  for (unsigned char c : line.text) {
    if (c < 32 || c >= 127) {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    } else {
      out << c;
    }
  }
  return out << '"' << (line.at_end_after ? " (end)" : "");
}

LineReader open_memory(const std::string& bytes, std::size_t block) {
  LineReader reader(block);
  reader.open_source(std::make_unique<MemorySource>(bytes), "TEST.TXT");
  return reader;
}

// Reads every line; then checks that one more read fails, leaves its target
// as it was and consumes nothing.
std::vector<Line> read_all(LineReader& reader) {
  std::vector<Line> lines;
  std::string line = "left over";
  while (reader.read_line(line)) {
    const bool end = reader.at_end();
    EXPECT_EQ(reader.at_end(), end) << "at_end consumed a byte";
    lines.push_back({line, end});
  }
  const std::string before = line;
  EXPECT_FALSE(reader.read_line(line));
  EXPECT_EQ(line, before) << "a read past the end changed its target";
  EXPECT_TRUE(reader.at_end());
  return lines;
}

struct ReaderCase {
  const char* what;
  std::string bytes;
  std::vector<Line> lines;
};

std::string bytes_of(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

const std::vector<ReaderCase>& reader_cases() {
  static const std::vector<ReaderCase> cases = {
      {"CR LF line ends", "abc\r\ndef\r\n", {{"abc", false}, {"def", true}}},
      {"last line without an end", "abc\r\ndef", {{"abc", false}, {"def", true}}},
      {"a lone CR ends a line", "abc\rdef\r", {{"abc", false}, {"def", true}}},
      {"CR CR LF gives an empty line", "abc\r\r\ndef\r\n", {{"abc", false}, {"", false}, {"def", true}}},
      {"LF alone is data", "abc\ndef\n", {{"abc\ndef\n", true}}},
      {"LF CR inside a line keeps both", "abc\n\rdef\r\n", {{"abc\n\rdef", true}}},
      {"a doubled LF leads the next line", "abc\r\n\ndef\r\n", {{"abc", false}, {"\ndef", true}}},
      {"an empty last line keeps at_end false", "abc\r\n\r\n", {{"abc", false}, {"", true}}},
      {"Ctrl-Z ends the file", "abc\r\n\x1a" "def\r\n", {{"abc", true}}},
      {"Ctrl-Z inside a line ends it", "ab\x1a" "cd\r\n", {{"ab", true}}},
      {"Ctrl-Z first: nothing to read", "\x1a" "abc\r\n", {}},
      {"Ctrl-Z right behind the ending CR", "abc\r\x1a\n", {{"abc", true}}},
      {"NUL bytes vanish", std::string("a\0b\r\n", 5), {{"ab", true}}},
      {"a NUL alone is an empty line", std::string("\0", 1), {{"", true}}},
      {"NUL after LF ends the After-LF state", std::string("a\n\0\rb\r", 6), {{"a\n", false}, {"b", true}}},
      {"a run of NULs vanishes", "a" + std::string(37, '\0') + "b\r" + std::string(9, '\0') + "\n\rc",
       {{"ab", false}, {"\n\rc", true}}},
      {"a run of NULs after LF ends the After-LF state", "x\n" + std::string(20, '\0') + "\ry\r",
       {{"x\n", false}, {"y", true}}},
      {"LF LF CR stays in the line", "x\n\n\ry\r", {{"x\n\n\ry", true}}},
      {"after LF CR a CR ends the line", "a\n\r\rb", {{"a\n\r", false}, {"b", true}}},
      {"a line of LF CR only", "\n\r", {{"\n\r", true}}},
      {"one CR is one empty line", "\r", {{"", true}}},
      {"CR LF is one empty line", "\r\n", {{"", true}}},
      {"CR CR is two empty lines", "\r\r", {{"", false}, {"", true}}},
      {"only one LF is swallowed", "abc\r\n\n", {{"abc", false}, {"\n", true}}},
      {"LF CR LF: the LF after the kept CR is data", "a\n\r\nb\r", {{"a\n\r\nb", true}}},
      {"an empty file", "", {}},
      {"bytes from 128 up are ordinary", bytes_of({0x82, 0xE1, 0xFF, 13, 10, 0x80}),
       {{bytes_of({0x82, 0xE1, 0xFF}), false}, {bytes_of({0x80}), true}}},
  };
  return cases;
}

TEST(LineReader, ByteLevelCasesAtEveryBlockSize) {
  for (const ReaderCase& c : reader_cases()) {
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
      LineReader reader = open_memory(c.bytes, block);
      EXPECT_EQ(reader.at_end(), c.lines.empty());
      EXPECT_EQ(read_all(reader), c.lines);
      // After the end has been met, rewind makes the first line readable
      // again, and a Ctrl-Z stops the reader at the same place.
      reader.rewind();
      EXPECT_EQ(read_all(reader), c.lines) << "after rewind";
    }
  }
}

// When LF ends lines too: CR, LF, CR LF and LF CR are each one line end.
TEST(LineReader, LfEndsLinesTooAtEveryBlockSize) {
  const std::vector<ReaderCase> cases = {
      {"LF line ends", "abc\ndef\n", {{"abc", false}, {"def", true}}},
      {"CR LF is one end", "abc\r\ndef\r\n", {{"abc", false}, {"def", true}}},
      {"LF CR is one end", "abc\n\rdef\n\r", {{"abc", false}, {"def", true}}},
      {"a lone CR still ends a line", "abc\rdef", {{"abc", false}, {"def", true}}},
      {"mixed ends", "a\nb\r\nc\rd\n\re\n", {{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", true}}},
      {"LF LF gives an empty line", "a\n\nb\n", {{"a", false}, {"", false}, {"b", true}}},
      {"CR LF CR: the second CR ends an empty line", "a\r\n\rb", {{"a", false}, {"", false}, {"b", true}}},
      {"LF CR LF: the second LF ends an empty line", "a\n\r\nb", {{"a", false}, {"", false}, {"b", true}}},
      {"CR LF LF CR is two ends", "a\r\n\n\rb", {{"a", false}, {"", false}, {"b", true}}},
      {"one LF is one empty line", "\n", {{"", true}}},
      {"NUL bytes still vanish", std::string("a\0b\nc", 5), {{"ab", false}, {"c", true}}},
      {"a NUL between LF and CR parts them", std::string("a\n\0\rb", 6), {{"a", false}, {"", false}, {"b", true}}},
      {"Ctrl-Z still ends the file", "abc\n\x1a" "def\n", {{"abc", true}}},
      {"Ctrl-Z right behind the ending LF", "abc\n\x1a\r", {{"abc", true}}},
  };
  for (const ReaderCase& c : cases) {
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
      LineReader reader = open_memory(c.bytes, block);
      reader.set_lf_ends_lines(true);
      EXPECT_EQ(read_all(reader), c.lines);
      reader.rewind();
      EXPECT_EQ(read_all(reader), c.lines) << "after rewind";
    }
  }
}

// The rule when LF ends lines too, byte by byte, as the reader's model.
std::vector<std::string> lf_model_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1a') break;
    open = true;
    if (c == '\0') continue;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (i + 1 < bytes.size() && bytes[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
      continue;
    }
    line += c;
  }
  if (open) lines.push_back(line);
  return lines;
}

TEST(LineReader, LfEndsLinesTooAsTheModelOnRandomBytes) {
  std::mt19937 random(21);
  const char pick[] = {'\r', '\n', '\0', 'a', 'b', '\x1a'};
  for (int round = 0; round < 400; ++round) {
    std::string bytes(random() % 400, 'x');
    for (char& c : bytes) c = pick[random() % (round % 3 == 0 ? 6 : 5)];
    const std::vector<std::string> want = lf_model_lines(bytes);
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64}, LineReader::default_block}) {
      LineReader reader = open_memory(bytes, block);
      reader.set_lf_ends_lines(true);
      std::vector<std::string> got;
      std::string line;
      while (reader.read_line(line)) {
        got.push_back(line);
        ASSERT_EQ(reader.lines_read(), got.size()) << "round " << round << ", block " << block;
      }
      ASSERT_EQ(got, want) << "round " << round << ", block " << block;
    }
  }
}

TEST(LineReader, RewindInTheMiddleStartsAgain) {
  for (std::size_t block : block_sizes) {
    SCOPED_TRACE(block);
    LineReader reader = open_memory("one\r\ntwo\r\nthree\r\n", block);
    std::string line;
    ASSERT_TRUE(reader.read_line(line));
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, "two");
    reader.rewind();
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, "one");
  }
}

TEST(LineReader, LongestLineIsReadAndOneMoreByteFails) {
  struct LengthCase {
    const char* what;
    std::string line;
    std::string ending;
    bool fits;
  };
  const std::string nuls(100, '\0');
  const std::string nul_cr("\0\r", 2);  // after an LF, a NUL lets the CR end the line
  const std::vector<LengthCase> cases = {
      {"32,766 bytes", std::string(32766, 'x'), "\r\n", true},
      {"32,767 bytes", std::string(32767, 'x'), "\r\n", false},
      {"32,767 bytes at the end of the file", std::string(32767, 'x'), "", false},
      {"32,766 bytes and NULs", std::string(16383, 'x') + nuls + std::string(16383, 'y'), "\r", true},
      {"32,766 line feeds", std::string(32766, '\n'), nul_cr, true},
      {"32,767 line feeds", std::string(32767, '\n'), nul_cr, false},
      {"32,766 bytes, then an LF", std::string(32766, 'x') + "\n", "\r", false},
  };
  // The limit holds for the line itself, also when it is read onto the end
  // of a text that already holds more than a line's worth.
  const std::string earlier(40000, 'e');
  for (const LengthCase& c : cases) {
    for (std::size_t block : block_sizes) {
      for (const bool appending : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block) + (appending ? ", appended" : ""));
        LineReader reader = open_memory("first\r\n" + c.line + c.ending + "next\r\n", block);
        std::string line;
        ASSERT_TRUE(reader.read_line(line));
        auto read = [&] {
          if (!appending) return reader.read_line(line);
          line = earlier;
          const bool got = reader.append_line(line);
          EXPECT_EQ(line.compare(0, earlier.size(), earlier), 0) << "the text before the line changed";
          line.erase(0, earlier.size());
          return got;
        };
        if (c.fits) {
          ASSERT_TRUE(read());
          EXPECT_EQ(line.size(), 32766u);
          ASSERT_TRUE(read());
          EXPECT_EQ(line, "next");
          if (appending) {
            line = "kept";
            EXPECT_FALSE(reader.append_line(line));
            EXPECT_EQ(line, "kept") << "a read past the end changed its target";
          }
        } else {
          try {
            (void)read();
            ADD_FAILURE() << "no failure";
          } catch (const base::Failure& failure) {
            EXPECT_EQ(failure.description(), "Illegal function call");
            EXPECT_NE(failure.where().find("line 2"), std::string::npos) << failure.where();
            EXPECT_NE(failure.where().find("TEST.TXT"), std::string::npos) << failure.where();
          }
        }
      }
    }
  }
}

TEST(LineReader, BlockBoundaries) {
  // The CR at the last byte of a block, its LF at the first of the next.
  {
    LineReader reader = open_memory(std::string(511, 'a') + "\r\n" + "def\r\n", 512);
    std::string line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, std::string(511, 'a'));
    EXPECT_FALSE(reader.at_end());
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, "def");
    EXPECT_TRUE(reader.at_end());
  }
  // The CR ends a block and the file goes on with an ordinary byte.
  {
    LineReader reader = open_memory(std::string(511, 'a') + "\rdef", 512);
    std::string line;
    ASSERT_TRUE(reader.read_line(line));
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, "def");
  }
  // An LF at the end of a block and the CR after it at the start of the next.
  {
    LineReader reader = open_memory(std::string(511, 'a') + "\n\rb\r", 512);
    std::string line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, std::string(511, 'a') + "\n\rb");
  }
  // Lines longer than a block, with a Ctrl-Z in a later block.
  {
    const std::string a(1500, 'a');
    const std::string b(700, 'b');
    LineReader reader = open_memory(a + "\r\n" + b + "\r\n" + "\x1a" + std::string(2000, 'c'), 512);
    std::string line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, a);
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, b);
    EXPECT_TRUE(reader.at_end());
    EXPECT_FALSE(reader.read_line(line));
    EXPECT_EQ(line, b);
  }
}

// Random files, read at every block size, give the same lines as reading them
// in one block.
TEST(LineReader, BlockSizeNeverChangesTheLines) {
  std::mt19937 random(1234);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', ' '};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) bytes.push_back(alphabet[random() % sizeof alphabet]);
    if (random() % 8 == 0) bytes.insert(random() % (bytes.size() + 1), 1, '\x1a');
    LineReader whole = open_memory(bytes, 1 << 16);
    const std::vector<Line> expected = read_all(whole);
    for (std::size_t block : {1, 2, 3, 5, 7}) {
      LineReader reader = open_memory(bytes, block);
      EXPECT_EQ(read_all(reader), expected) << "round " << round << ", block " << block;
    }
  }
}

// Random files dense in CR, LF, NUL and Ctrl-Z bytes, with runs of text
// around the lengths where the reader changes how it copies a line and
// where a block ends, and runs of NULs, read at many block sizes by read_line, append_line and
// at_end in a random mix, give the lines of the plain byte-by-byte model of
// the rules. Some end in a line over the limit, which must fail with its
// line number.
std::string random_capture(std::mt19937& random) {
  static constexpr std::string_view pieces[] = {"\r\n",   "\r\n",   "\r\n", "\r",     "\n",    "\n\r",
                                                "\r\r\n", "\n\n",   "\n\r\n", "\r\n\n", {"\0", 1}};
  auto add_run = [&](std::string& bytes) {
    const auto roll = random() % 100;
    std::size_t run = random() % 90;
    if (roll < 15) run = 124 + random() % 8;  // around the copy of a fixed length
    if (roll < 3) run = 200 + random() % 900;
    if (roll >= 94) {  // a run of NULs, which the reader passes over whole
      bytes.append(2 + random() % 300, '\0');
      return;
    }
    for (std::size_t j = 0; j < run; ++j) {
      const auto b = random() % 256;
      bytes.push_back(b == 0 ? '\0' : b < 4 ? '\xE1' : static_cast<char>('a' + b % 26));
    }
  };
  std::string bytes;
  const int chunks = static_cast<int>(random() % 80);
  for (int i = 0; i < chunks; ++i) {
    add_run(bytes);
    if (random() % 60 == 0) bytes.push_back('\x1a');
    bytes += pieces[random() % std::size(pieces)];
  }
  if (random() % 3 == 0) add_run(bytes);  // a last line without an end
  return bytes;
}

TEST(LineReader, RandomFilesReadAsTheByteRulesSay) {
  std::mt19937 random(20240613);
  const std::size_t blocks[] = {1, 2, 3, 7, 63, 64, 65, 127, 128, 129, 200, 512, 4096, LineReader::default_block};
  for (int round = 0; round < 300; ++round) {
    std::string bytes = random_capture(random);
    if (round % 10 == 9) bytes += std::string(32767, 'x') + "\r\n" + "after\r\n";
    // The model's lines up to one over the limit (unless a Ctrl-Z came
    // first), whose read must fail.
    std::vector<std::string> want = fuzzcheck::model_lines(bytes);
    const auto refused = std::find_if(want.begin(), want.end(), fuzzcheck::too_long);
    const bool over_limit = refused != want.end();
    want.erase(refused, want.end());
    for (std::size_t block : blocks) {
      SCOPED_TRACE("round " + std::to_string(round) + ", block " + std::to_string(block));
      LineReader reader = open_memory(bytes, block);
      const int mode = static_cast<int>(random() % 3);  // read_line, append_line, or both by turns
      std::string line = "before";
      std::string text = "earlier text ";
      std::size_t got = 0;
      bool failed = false;
      try {
        for (;; ++got) {
          if (random() % 4 == 0) {
            ASSERT_EQ(reader.at_end(), got == want.size() && !over_limit) << "at_end before line " << got + 1;
          }
          const bool append = mode == 1 || (mode == 2 && random() % 2 == 0);
          if (append) {
            const std::string kept = text;
            if (!reader.append_line(text)) {
              EXPECT_EQ(text, kept) << "a read past the end changed its target";
              break;
            }
            ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "append_line changed the text before the line";
            line = text.substr(kept.size());
            text += ' ';
            if (random() % 8 == 0) text.clear();
          } else {
            const std::string kept = line;
            if (!reader.read_line(line)) {
              EXPECT_EQ(line, kept) << "a read past the end changed its target";
              break;
            }
          }
          ASSERT_LT(got, want.size()) << "a line past the model's last";
          ASSERT_EQ(line, want[got]) << "line " << got + 1 << (append ? ", appended" : "");
        }
      } catch (const base::Failure& failure) {
        failed = true;
        EXPECT_EQ(failure.description(), "Illegal function call");
        EXPECT_NE(failure.where().find("line " + std::to_string(want.size() + 1) + " of"), std::string::npos)
            << failure.where();
      }
      EXPECT_EQ(failed, over_limit);
      EXPECT_EQ(got, want.size());
      if (!failed) {
        EXPECT_TRUE(reader.at_end());
      }
    }
  }
}

// The reader lists a block's special bytes with the fastest way the
// processor has; every way lists the same places as the plain loop, also
// when the bytes behind the block's end are special ones.
TEST(LineReader, EveryWayOfListingFindsTheSamePlaces) {
  using datafile::detail::Lister;
  std::mt19937 random(77);
  const char specials[] = {'\r', '\n', '\0', '\x1a'};
  for (int round = 0; round < 2000; ++round) {
    const std::size_t fill = random() % 300;
    // 64 bytes before the block, the block up to a multiple of 64, behind it
    // bytes that must not be listed.
    std::vector<char> store(64 + (fill + 63) / 64 * 64, '\r');
    store[63] = random() % 2 == 0 ? '\n' : 'x';
    store[62] = random() % 2 == 0 ? '\r' : 'x';
    for (std::size_t i = 0; i < fill; ++i) {
      const auto roll = random() % 512;
      store[64 + i] = static_cast<char>(roll < 256 ? roll : specials[roll % 4]);
    }
    const char* block = store.data() + 64;
    for (const bool lf_ends : {false, true}) {
      std::vector<std::uint32_t> want(fill + 2);
      want.resize(datafile::detail::list_specials(Lister::bytewise, block, fill, want.data(), lf_ends));
      for (Lister lister : {Lister::sse2, Lister::avx2}) {
        if (!datafile::detail::has_lister(lister)) continue;
        std::vector<std::uint32_t> got(fill + 2);
        got.resize(datafile::detail::list_specials(lister, block, fill, got.data(), lf_ends));
        ASSERT_EQ(got, want) << "round " << round << ", way " << static_cast<int>(lister) << ", LF ends "
                             << lf_ends;
      }
    }
  }
}

TEST(LineReader, ReadsARealFileWhateverTheCaseOfItsName) {
  Scratch dir;
  dir.write("news.msg", std::string("Msg 1\r\n\0body\r\nend\x1a" "after\r\n", 25));
  // The name comes in capitals, as from the command line.
  LineReader reader(512);
  reader.open_for_reading((dir.dir / "NEWS.MSG").string());
  EXPECT_TRUE(reader.identity().known);
  std::string line;
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "Msg 1");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "body");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "end");
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.read_line(line));
  reader.rewind();
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "Msg 1");
  reader.close();
}

TEST(LineReader, ReadsALargeRealFileInBlocks) {
  Scratch dir;
  std::string bytes;
  const int count = 30000;
  for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  dir.write("big.txt", bytes);
  for (std::size_t block : {std::size_t{512}, LineReader::default_block}) {
    SCOPED_TRACE(block);
    LineReader reader(block);
    reader.open_for_reading((dir.dir / "BIG.TXT").string());
    for (int pass = 0; pass < 2; ++pass) {
      std::string line;
      int lines = 0;
      while (reader.read_line(line)) {
        ++lines;
        if (line != "line " + std::to_string(lines)) {
          ADD_FAILURE() << "line " << lines << " reads \"" << line << "\"";
          break;
        }
      }
      EXPECT_EQ(lines, count);
      EXPECT_EQ(reader.percent_read(), 100);
      reader.rewind();
    }
    reader.close();
  }
}

TEST(LineReader, MissingFileIsFileNotFound) {
  Scratch dir;
  LineReader reader;
  EXPECT_EQ(failure_of([&] { reader.open_for_reading((dir.dir / "NOSUCH.MSG").string()); }), "File not found");
  EXPECT_EQ(failure_of([&] { reader.open_for_reading((dir.dir / "NODIR" / "NOSUCH.MSG").string()); }),
            "Path not found");
}

}  // namespace
