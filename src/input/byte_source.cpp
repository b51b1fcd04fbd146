#include "input/byte_source.hpp"

#include <cstring>

namespace input {

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

std::size_t MemorySource::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
  if (offset >= bytes_.size()) return 0;
  const auto from = static_cast<std::size_t>(offset);
  const std::size_t n = std::min(size, bytes_.size() - from);
  std::memcpy(buffer, bytes_.data() + from, n);
  return n;
}

std::size_t PieceSource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, piece_.text.size() - at_);
  if (n == 0 && size > 0 && piece_.failure) std::rethrow_exception(piece_.failure);
  std::memcpy(buffer, piece_.text.data() + at_, n);
  at_ += n;
  return n;
}

std::size_t RangeSource::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  const std::uint64_t block = at_ - at_ % size;
  if (at_ >= end_) {
    // At the end, where a reader of the whole begins a block it reads it.
    if (at_ == block && at_ == end_) (void)whole_.read_at(block, buffer, size);
    return 0;
  }
  const std::size_t got = whole_.read_at(block, buffer, size);
  const auto skip = static_cast<std::size_t>(at_ - block);
  if (got <= skip) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(got - skip, end_ - at_));
  if (skip > 0) std::memmove(buffer, buffer + skip, n);
  at_ += n;
  return n;
}

}  // namespace input
