// Counts heap allocations on the per-frame path of the shipped level, with a
// search game running.

#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/running_spine.h"

namespace seeker::testing {
namespace {

TEST(FrameAllocations, SpineLevelWithAGameRunningAllocatesNothing) {
  RunningSpine spine(10000);
  ASSERT_NE(spine.game, nullptr);
  ASSERT_TRUE(spine.game->isVisionEnable);
  // Warm-up: the ad service starts and its first loads complete.
  spine.Frames(120);

  AllocationCounter::Start();
  spine.Frames(1000);
  long allocations = AllocationCounter::Stop();
  EXPECT_TRUE(spine.game->isStart);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker::testing
