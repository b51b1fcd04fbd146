// libFuzzer target: see check_input in input_checks.hpp for the input
// layout and the invariants.
#include <cstddef>
#include <cstdint>

#include "input_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzcheck::run_or_abort<fuzzcheck::check_input>(data, size);
}
