// Room for a large table that is read at random places (a name set's hash
// tables): from 4 MB on it is taken in whole 2 MB pages where the system
// lends them, so that a probe seldom misses the address cache and the
// table is made in a few hundred page faults instead of thousands. Smaller
// tables, and systems that lend no such pages, take ordinary room.
#pragma once

#include <cstddef>
#include <new>

namespace base {

// Bytes, aligned to a 2 MB page from `large_table_from` on; freed with
// free_table_room(p, bytes).
void* table_room(std::size_t bytes);
void free_table_room(void* p, std::size_t bytes) noexcept;

inline constexpr std::size_t large_table_from = std::size_t{4} << 20;

// An allocator for std::vector that takes its room from table_room.
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(table_room(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_table_room(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TableAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

}  // namespace base
