#include "datafile/line_reader.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/failure.hpp"

namespace datafile {
namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr unsigned char nul = 0;
constexpr unsigned char eof_mark = 26;

struct SpecialTable {
  bool special[256]{};
  constexpr SpecialTable() {
    special[cr] = special[lf] = special[nul] = special[eof_mark] = true;
  }
};
constexpr SpecialTable specials{};

// The first CR, LF, NUL or Ctrl-Z in [p, end), or end: 32 bytes at a time
// with AVX2 where the processor has it, else 16 at a time with SSE2, then
// byte by byte for the rest. Each compare finds exactly the four bytes, so a
// tab or another control byte costs nothing.
#if defined(__SSE2__) && defined(__GNUC__)
__attribute__((target("avx2"))) const char* find_special_avx2(const char* p, const char* end) {
  const __m256i v_cr = _mm256_set1_epi8(static_cast<char>(cr));
  const __m256i v_lf = _mm256_set1_epi8(static_cast<char>(lf));
  const __m256i v_nul = _mm256_setzero_si256();
  const __m256i v_eof = _mm256_set1_epi8(static_cast<char>(eof_mark));
  while (end - p >= 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hit = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(block, v_cr), _mm256_cmpeq_epi8(block, v_lf)),
        _mm256_or_si256(_mm256_cmpeq_epi8(block, v_nul), _mm256_cmpeq_epi8(block, v_eof)));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
  while (p < end && !specials.special[static_cast<unsigned char>(*p)]) ++p;
  return p;
}
#endif

inline const char* find_special(const char* p, const char* end) {
#if defined(__SSE2__) && defined(__GNUC__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return find_special_avx2(p, end);
#endif
#if defined(__SSE2__)
  const __m128i v_cr = _mm_set1_epi8(static_cast<char>(cr));
  const __m128i v_lf = _mm_set1_epi8(static_cast<char>(lf));
  const __m128i v_nul = _mm_setzero_si128();
  const __m128i v_eof = _mm_set1_epi8(static_cast<char>(eof_mark));
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, v_cr), _mm_cmpeq_epi8(block, v_lf)),
                                     _mm_or_si128(_mm_cmpeq_epi8(block, v_nul), _mm_cmpeq_epi8(block, v_eof)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#else
  while (p + 4 <= end) {
    if (specials.special[static_cast<unsigned char>(p[0])]) return p;
    if (specials.special[static_cast<unsigned char>(p[1])]) return p + 1;
    if (specials.special[static_cast<unsigned char>(p[2])]) return p + 2;
    if (specials.special[static_cast<unsigned char>(p[3])]) return p + 3;
    p += 4;
  }
#endif
  while (p < end && !specials.special[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::string_view name) { file_.open(name); }
  std::size_t read(char* buffer, std::size_t size) override { return file_.read(buffer, size); }
  void seek_to_start() override { file_.seek_to_start(); }
  std::uint64_t size() const override { return file_.size(); }
  base::FileIdentity identity() const { return file_.identity(); }

 private:
  base::InputFile file_;
};

}  // namespace

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

LineReader::LineReader(std::size_t block_size) : block_size_(std::max<std::size_t>(block_size, 1)) {
  block_.resize(block_size_);
}

void LineReader::open_for_reading(std::string_view name) {
  auto source = std::make_unique<FileSource>(name);
  identity_ = source->identity();
  open_source(std::move(source), std::string(name));
}

void LineReader::open_source(std::unique_ptr<ByteSource> source, std::string name) {
  source_ = std::move(source);
  name_ = std::move(name);
  fill_ = pos_ = 0;
  block_offset_ = 0;
  end_state_ = false;
  lines_read_ = 0;
}

void LineReader::close() {
  source_.reset();
  fill_ = pos_ = 0;
  end_state_ = true;
}

void LineReader::rewind() {
  if (!source_) return;
  source_->seek_to_start();
  fill_ = pos_ = 0;
  block_offset_ = 0;
  end_state_ = false;
  lines_read_ = 0;
}

bool LineReader::refill() {
  if (end_state_ || !source_) return false;
  block_offset_ += fill_;
  pos_ = 0;
  fill_ = source_->read(block_.data(), block_size_);
  if (fill_ == 0) {
    end_state_ = true;
    return false;
  }
  return true;
}

bool LineReader::byte_ready() {
  if (end_state_) return false;
  if (pos_ == fill_ && !refill()) return false;
  if (static_cast<unsigned char>(block_[pos_]) == eof_mark) {
    end_state_ = true;
    return false;
  }
  return true;
}

bool LineReader::at_end() { return !byte_ready(); }

void LineReader::line_too_long() const {
  throw base::Failure("Illegal function call", "line " + std::to_string(lines_read_) + " of " + name_);
}

bool LineReader::read_line(std::string& target) {
  if (!byte_ready()) return false;
  target.clear();
  take_line(target);
  return true;
}

bool LineReader::append_line(std::string& target) {
  if (!byte_ready()) return false;
  take_line(target);
  return true;
}

void LineReader::take_line(std::string& target) {
  ++lines_read_;
  const std::size_t line_begin = target.size();
  {
    // Most lines stand whole in the block, ended by a CR with a byte behind
    // it: copied at once, with the LF after the CR swallowed.
    const char* start = block_.data() + pos_;
    const char* end = block_.data() + fill_;
    const char* stop = find_special(start, end);
    if (end - stop >= 2 && static_cast<unsigned char>(*stop) == cr &&
        static_cast<std::size_t>(stop - start) <= max_line_length) {
      target.append(start, static_cast<std::size_t>(stop - start));
      pos_ = static_cast<std::size_t>(stop - block_.data()) + 1;
      if (static_cast<unsigned char>(block_[pos_]) == lf) ++pos_;
      return;
    }
  }
  bool after_lf = false;
  for (;;) {
    if (pos_ == fill_ && !refill()) break;  // the last line has no CR
    const char* start = block_.data() + pos_;
    const char* end = block_.data() + fill_;
    const char* stop = find_special(start, end);
    if (stop != start) {
      if (target.size() - line_begin + static_cast<std::size_t>(stop - start) > max_line_length) line_too_long();
      target.append(start, static_cast<std::size_t>(stop - start));
      after_lf = false;
    }
    pos_ = static_cast<std::size_t>(stop - block_.data());
    if (stop == end) continue;
    const auto ch = static_cast<unsigned char>(*stop);
    if (ch == eof_mark) {
      end_state_ = true;  // the position stays on the mark
      break;
    }
    ++pos_;
    if (ch == nul) {
      after_lf = false;
      continue;
    }
    if (ch == lf || after_lf) {  // an LF, or a CR right behind an LF
      if (target.size() - line_begin >= max_line_length) line_too_long();
      target.push_back(static_cast<char>(ch));
      after_lf = ch == lf;
      continue;
    }
    // A CR that ends the line: one LF right behind it is swallowed.
    if (byte_ready() && static_cast<unsigned char>(block_[pos_]) == lf) ++pos_;
    break;
  }
}

int LineReader::percent_read() const {
  if (!source_) return -1;
  const std::uint64_t total = source_->size();
  if (total == 0) return -1;
  const std::uint64_t done = std::min<std::uint64_t>(block_offset_ + pos_, total);
  return static_cast<int>(done * 100 / total);
}

}  // namespace datafile
