// Numbers on their way to the toolkit's integer geometry calls: only those the toolkit can hold
// get through, and nothing is cast that has no integer value.

#include <gtest/gtest.h>

#include <limits>

#include "platform/rules/toolkit_number.hpp"

namespace orvik::platform {
namespace {

TEST(ToolkitNumber, OnlyNumbersInTheToolkitsRangeGetThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(checked_toolkit_int(1280.0), 1280);
  EXPECT_EQ(checked_toolkit_int(-20.4), -20);
  EXPECT_EQ(checked_toolkit_int(99.5), 100);
  EXPECT_EQ(checked_toolkit_int(-32768.0), -32768);
  EXPECT_EQ(checked_toolkit_int(32767.0), 32767);
  for (const double refused : {32768.0, -32769.0, 1e300, -1e300, inf, -inf, nan}) {
    EXPECT_FALSE(checked_toolkit_int(refused)) << refused;
  }
  EXPECT_EQ(checked_toolkit_size(0.0), 0);
  EXPECT_FALSE(checked_toolkit_size(-1.0));
  EXPECT_FALSE(checked_toolkit_size(4e9));
}

}  // namespace
}  // namespace orvik::platform
