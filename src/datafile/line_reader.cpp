#include "datafile/line_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/failure.hpp"

namespace datafile {
namespace {

// Adds the places base + i of the set bits i of `bits` to `out`, rising, and
// returns the new end. It writes two places whatever the number, so that
// the usual 64 bytes of text with one or two line ends take no branch; `out`
// has room for two more.
inline std::uint32_t* add_places(std::uint64_t bits, std::uint32_t base, std::uint32_t* out) {
  const int count = std::popcount(bits);
  out[0] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
  bits &= bits - 1;
  out[1] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
  if (count <= 2) return out + count;
  bits &= bits - 1;
  out += 2;
  while (bits != 0) {
    *out++ = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  return out;
}

// Keeps the bits of `bits` that stand for bytes before `fill`, the 64 bytes
// starting at `base`.
inline std::uint64_t within(std::uint64_t bits, std::size_t base, std::size_t fill) {
  return fill - base >= 64 ? bits : bits & ((std::uint64_t{1} << (fill - base)) - 1);
}

// The places the reader must look at: every byte of the rules but an LF that
// goes with the CR right before it and a NUL right behind a NUL (a run of
// them vanishes as one). The listers below find the same with SIMD.
std::size_t list_specials_bytewise(const char* block, std::size_t fill, std::uint32_t* out, bool lf_ends) {
  std::uint32_t* at = out;
  for (std::size_t i = 0; i < fill; ++i) {
    const auto b = static_cast<unsigned char>(block[i]);
    const auto before = static_cast<unsigned char>(block[i - 1]);
    const auto second_before = static_cast<unsigned char>(block[i - 2]);
    const bool lf_with_cr = b == lf && before == cr && lf_goes_with_cr(second_before, lf_ends);
    const bool later_nul = b == nul && before == nul;
    if (is_rule_byte(b) && !lf_with_cr && !later_nul) *at++ = static_cast<std::uint32_t>(i);
  }
  return static_cast<std::size_t>(at - out);
}

#if defined(__SSE2__) && defined(__GNUC__)
#define WORDSNIP_LISTERS_X86 1
template <bool lf_ends>
inline std::uint64_t special_bits_sse2(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
  const __m128i v_cr = _mm_set1_epi8(static_cast<char>(cr));
  const __m128i v_lf = _mm_set1_epi8(static_cast<char>(lf));
  const __m128i after_cr = _mm_cmpeq_epi8(before, v_cr);
  // When LF ends lines too, an LF behind a CR behind an LF is listed.
  const __m128i swallowed =
      lf_ends ? _mm_andnot_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2)), v_lf), after_cr)
              : after_cr;
  const __m128i lone_lf = _mm_andnot_si128(swallowed, _mm_cmpeq_epi8(x, v_lf));
  const __m128i zero = _mm_setzero_si128();
  const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, v_cr), lone_lf),
                                   _mm_or_si128(_mm_cmpeq_epi8(x, zero),
                                                _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(eof_mark)))));
  // A NUL right behind a NUL is not listed.
  const __m128i later_nul = _mm_cmpeq_epi8(_mm_or_si128(x, before), zero);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(later_nul, hit)));
}

template <bool lf_ends>
std::size_t list_specials_sse2(const char* block, std::size_t fill, std::uint32_t* out) {
  std::uint32_t* at = out;
  for (std::size_t base = 0; base < fill; base += 64) {
    const std::uint64_t bits = special_bits_sse2<lf_ends>(block + base) |
                               special_bits_sse2<lf_ends>(block + base + 16) << 16 |
                               special_bits_sse2<lf_ends>(block + base + 32) << 32 |
                               special_bits_sse2<lf_ends>(block + base + 48) << 48;
    at = add_places(within(bits, base, fill), static_cast<std::uint32_t>(base), at);
  }
  return static_cast<std::size_t>(at - out);
}

// With AVX2, one table look-up by the low four bits finds CR, NUL and
// Ctrl-Z (their low four bits differ): the table gives back the byte itself
// for those three and a byte of other low bits, or of the high bit, for
// the rest; bytes from 128 up look up 0.
template <bool lf_ends>
__attribute__((target("avx2,bmi,popcnt"))) inline std::uint64_t special_bits_avx2(const char* p) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const auto no = static_cast<char>(0x80);
  const __m256i table = _mm256_setr_epi8(0, no, no, no, no, no, no, no, no, no, eof_mark, no, no, cr, no, no,  //
                                         0, no, no, no, no, no, no, no, no, no, eof_mark, no, no, cr, no, no);
  const __m256i v_cr = _mm256_set1_epi8(static_cast<char>(cr));
  const __m256i cr_nul_eof = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, x), x);
  const __m256i v_lf = _mm256_set1_epi8(static_cast<char>(lf));
  const __m256i after_cr = _mm256_cmpeq_epi8(before, v_cr);
  const __m256i swallowed =
      lf_ends ? _mm256_andnot_si256(
                    _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2)), v_lf), after_cr)
              : after_cr;
  const __m256i lone_lf = _mm256_andnot_si256(swallowed, _mm256_cmpeq_epi8(x, v_lf));
  const __m256i later_nul = _mm256_cmpeq_epi8(_mm256_or_si256(x, before), _mm256_setzero_si256());
  const __m256i hit = _mm256_andnot_si256(later_nul, _mm256_or_si256(cr_nul_eof, lone_lf));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

template <bool lf_ends>
__attribute__((target("avx2,bmi,popcnt"))) std::size_t list_specials_avx2(const char* block, std::size_t fill,
                                                                          std::uint32_t* out) {
  std::uint32_t* at = out;
  for (std::size_t base = 0; base < fill; base += 64) {
    const std::uint64_t bits =
        special_bits_avx2<lf_ends>(block + base) | special_bits_avx2<lf_ends>(block + base + 32) << 32;
    at = add_places(within(bits, base, fill), static_cast<std::uint32_t>(base), at);
  }
  return static_cast<std::size_t>(at - out);
}

#endif

class FileSource : public input::ByteSource {
 public:
  FileSource(std::string_view name, std::string_view path) { file_.open(name, path); }
  std::size_t read(char* buffer, std::size_t size) override { return file_.read(buffer, size); }
  void seek_to_start() override { file_.seek_to_start(); }
  std::uint64_t size() const override { return file_.size(); }
  bool reads_at() const override { return true; }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    return file_.read_at(offset, buffer, size);
  }
  base::FileIdentity identity() const override { return file_.identity(); }

 private:
  base::InputFile file_;
};

}  // namespace

namespace detail {

bool has_lister(Lister lister) {
  switch (lister) {
    case Lister::bytewise:
      return true;
#if defined(WORDSNIP_LISTERS_X86)
    case Lister::sse2:
      return true;
    case Lister::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#endif
    default:
      return false;
  }
}

Lister best_lister() {
  for (Lister lister : {Lister::avx2, Lister::sse2}) {
    if (has_lister(lister)) return lister;
  }
  return Lister::bytewise;
}

std::size_t list_specials(Lister lister, const char* block, std::size_t fill, std::uint32_t* out, bool lf_ends) {
  switch (lister) {
#if defined(WORDSNIP_LISTERS_X86)
    case Lister::avx2:
      return lf_ends ? list_specials_avx2<true>(block, fill, out) : list_specials_avx2<false>(block, fill, out);
    case Lister::sse2:
      return lf_ends ? list_specials_sse2<true>(block, fill, out) : list_specials_sse2<false>(block, fill, out);
#endif
    default:
      return list_specials_bytewise(block, fill, out, lf_ends);
  }
}

}  // namespace detail


LineTooLong::LineTooLong(std::uint64_t line_number, std::string file_name)
    : base::Failure("Illegal function call", "line " + std::to_string(line_number) + " of " + file_name),
      line_number_(line_number),
      file_name_(std::move(file_name)) {}

LineReader::LineReader(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)), lister_(detail::best_lister()) {
  // Bytes are looked at in groups of 64, and the list may hold two places
  // more than it has, then the stop.
  const std::size_t groups = (block_size_ + 63) / 64;
  block_.resize(block_front + groups * 64 + short_line);
  block_[block_front - 1] = static_cast<char>(plain_byte);  // the byte before the block: no CR, no NUL
  block_[block_front - 2] = static_cast<char>(plain_byte);  // and the one before it: no LF
  listed_.resize(groups * 64 + 3);
}

void LineReader::open_for_reading(std::string_view name, std::string_view path) {
  auto source = std::make_unique<FileSource>(name, path);
  identity_ = source->identity();
  open_source(std::move(source), std::string(name));
}

void LineReader::open_source(std::unique_ptr<input::ByteSource> source, std::string name) {
  source_ = std::move(source);
  name_ = std::move(name);
  identity_ = source_->identity();
  total_ = source_->size();
  first_offset_ = source_->first_offset();
  sampled_ = 0;
  sample_cr_ = sample_lf_ = sample_ended_ = false;
  start_over();
}

void LineReader::start_over() {
  fill_ = pos_ = next_ = 0;
  block_offset_ = 0;
  end_state_ = false;
  stopped_at_mark_ = false;
  line_base_ = 0;
}

void LineReader::close() {
  source_.reset();
  fill_ = pos_ = next_ = 0;
  end_state_ = true;
}

void LineReader::rewind() {
  if (!source_) return;
  source_->seek_to_start();
  start_over();
}

bool LineReader::refill() {
  if (end_state_ || !source_) return false;
  // A read that fails leaves the reader as it was: asked again, it reads
  // the same block again. When LF ends lines too, an LF that ended the last
  // block stands before the new one for the listing (an LF CR LF across
  // the blocks' edge); else the byte before is one of no rule.
  const bool lf_before = lf_ends_ && fill_ > 0 && static_cast<unsigned char>(block_data()[fill_ - 1]) == lf;
  const std::size_t got = source_->read(block_data(), block_size_);
  block_[block_front - 1] = static_cast<char>(lf_before ? lf : plain_byte);
  block_offset_ += fill_;
  line_base_ += next_;
  pos_ = next_ = 0;
  fill_ = got;
  if (sampled_ < line_end_sample && !sample_ended_ && block_offset_ == sampled_) sample_line_ends();
  if (block_read_) block_read_();
  if (fill_ == 0) {
    end_state_ = true;
    return false;
  }
  listed_[detail::list_specials(lister_, block_data(), fill_, listed_.data(), lf_ends_)] =
      static_cast<std::uint32_t>(fill_);
  return true;
}

void LineReader::sample_line_ends() {
  const std::size_t n = std::min<std::size_t>(fill_, line_end_sample - sampled_);
  const char* bytes = block_data();
  const char* end = std::find(bytes, bytes + n, static_cast<char>(eof_mark));
  sample_ended_ = end != bytes + n;
  sample_cr_ = sample_cr_ || std::find(bytes, end, '\r') != end;
  sample_lf_ = sample_lf_ || std::find(bytes, end, '\n') != end;
  sampled_ += n;
}

bool LineReader::byte_ready() {
  if (end_state_) return false;
  if (pos_ == fill_ && !refill()) return false;
  if (static_cast<unsigned char>(block_data()[pos_]) == eof_mark) {
    end_state_ = stopped_at_mark_ = true;
    return false;
  }
  return true;
}

bool LineReader::at_end() { return !byte_ready(); }

void LineReader::line_too_long(std::uint64_t line_number) {
  line_base_ = line_number - next_;
  throw LineTooLong(line_number, name_);
}

bool LineReader::read_by_rules(std::string& target, bool replace) {
  if (!byte_ready()) return false;
  if (replace) target.clear();
  take_line(target);
  return true;
}

void LineReader::take_line(std::string& target) {
  const std::uint64_t line_number = line_base_ + next_ + 1;
  const std::size_t line_begin = target.size();
  auto add_byte = [&](unsigned char ch) {
    if (target.size() - line_begin >= max_line_length) line_too_long(line_number);
    target.push_back(static_cast<char>(ch));
  };
  // The line begins here: the end before it and that end's partner are
  // taken.
  LineState rules;
  for (;;) {
    if (pos_ == fill_ && !refill()) break;  // the last line has no end
    const std::size_t stop = listed_[next_];
    if (stop != pos_) {
      if (target.size() - line_begin + (stop - pos_) > max_line_length) line_too_long(line_number);
      target.append(block_data() + pos_, stop - pos_);
      rules.take_plain();
      pos_ = stop;
      if (stop == fill_) continue;
    }
    const auto ch = static_cast<unsigned char>(block_data()[stop]);
    const ByteRole role = rules.take(ch, lf_ends_);
    if (role == ByteRole::ends_file) {
      end_state_ = stopped_at_mark_ = true;  // the position stays on the mark
      break;
    }
    ++pos_;
    ++next_;
    if (role == ByteRole::vanishes) {
      pos_ = end_of_nul_run(pos_);  // the NULs behind it change nothing more
    } else if (role == ByteRole::data) {
      add_byte(ch);
      // An LF right behind a CR in the block is not listed: the CR's. Behind
      // a CR that stays in the line it is data of the line too.
      if (ch == cr && pos_ < fill_ && static_cast<unsigned char>(block_data()[pos_]) == lf) {
        add_byte(lf);
        rules.take(lf, lf_ends_);
        ++pos_;
      }
    } else {
      // The line end: its partner right behind it belongs to it, listed or
      // not (one that begins a block, or an LF behind LF CR, is listed).
      if (byte_ready() && end_tail(ch, static_cast<unsigned char>(block_data()[pos_])) != 0) {
        if (listed_[next_] == pos_) ++next_;
        ++pos_;
      }
      break;
    }
  }
  line_base_ = line_number - next_;
}

std::size_t LineReader::end_of_nul_run(std::size_t at) const {
  // 32 bytes at a time while they are all NUL, then byte by byte.
  const char* block = block_data();
  while (fill_ - at >= 32) {
    std::uint64_t words[4];
    std::memcpy(words, block + at, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
    at += 32;
  }
  while (at < fill_ && block[at] == '\0') ++at;
  return at;
}

int LineReader::percent_read() const {
  if (source_ && total_ == 0) return source_->percent_taken();
  if (!source_ || total_ == 0) return -1;
  const std::uint64_t done = std::min<std::uint64_t>(first_offset_ + block_offset_ + pos_, total_);
  return static_cast<int>(done * 100 / total_);
}

}  // namespace datafile
