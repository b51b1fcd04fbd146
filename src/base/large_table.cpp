#include "base/large_table.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace base {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t rounded(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

}  // namespace

void* table_room(std::size_t bytes) {
  if (bytes < large_table_from) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* p = std::aligned_alloc(huge_page, rounded(bytes));
  if (p == nullptr) throw std::bad_alloc();
  // Only advice: without it the table works the same, in small pages.
  (void)::madvise(p, rounded(bytes), MADV_HUGEPAGE);
  return p;
}

void free_table_room(void* p, std::size_t /*bytes*/) noexcept { std::free(p); }

}  // namespace base
