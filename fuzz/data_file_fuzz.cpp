// libFuzzer target: see check_data_file in fuzz_checks.hpp for the input layout
// and the invariants.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzcheck::run_or_abort<fuzzcheck::check_data_file>(data, size);
}
