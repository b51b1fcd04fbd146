// Work run while the signals are watched gives back what it returns, a value
// that can only be moved too, and what it throws.
#include "base/threads.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(RunWatchingSignals, GivesBackTheWorksValueOrFailure) {
  EXPECT_EQ(base::run_watching_signals([] { return std::string("prepared"); }), "prepared");
  const std::unique_ptr<int> made = base::run_watching_signals([] { return std::make_unique<int>(7); });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made, 7);
  auto runs = std::make_shared<int>(0);
  base::run_watching_signals([runs] { ++*runs; });
  EXPECT_EQ(*runs, 1);
  EXPECT_THROW(base::run_watching_signals([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
}

}  // namespace
