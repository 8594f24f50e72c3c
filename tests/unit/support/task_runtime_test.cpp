// The task runtime survives a task that throws: the failure is reported on standard error and the
// tasks after it still run.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "support/task_runtime.hpp"

namespace orvik {
namespace {

TEST(TaskRuntime, ATaskThatThrowsIsReportedAndThePoolGoesOn) {
  TaskRuntime tasks(1);
  std::atomic<int> ran{0};
  testing::internal::CaptureStderr();
  tasks.spawn([] { throw std::runtime_error("boom"); });
  tasks.spawn([] { throw 7; });
  for (int i = 0; i < 3; ++i) tasks.spawn([&ran] { ++ran; });
  tasks.wait_idle();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_NE(errors.find("a task failed: boom"), std::string::npos) << errors;
  EXPECT_NE(errors.find("unknown exception"), std::string::npos) << errors;
}

}  // namespace
}  // namespace orvik
