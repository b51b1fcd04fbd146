// The description of the Failure that `f` throws, or "" when none.
#pragma once

#include <string>

#include "base/failure.hpp"

namespace testing_support {

template <typename F>
std::string failure_of(F f) {
  try {
    f();
  } catch (const base::Failure& failure) {
    return failure.description();
  }
  return "";
}

}  // namespace testing_support
