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

#include "flow/loading_screen.h"
#include "support/running_menu.h"

namespace seeker::testing {
namespace {

TEST(FrameAllocations, MenuLevelAtRestAndWhileTheLoadingLabelAnimatesAllocatesNothing) {
  RunningMenu menu;
  // Warm-up: the ad service starts, the lava grows to its full size, the timers count.
  menu.Frames(300);

  AllocationCounter::Start();
  menu.Frames(600);
  long atRest = AllocationCounter::Stop();
  EXPECT_EQ(atRest, 0);

  // The dot animation, paused game and all; one cycle warms the label's buffer.
  menu.world.GetScene().GetTime().timeScale = 0;
  LoadingScreen* screen = LoadingScreen::Instance.Get();
  ASSERT_NE(screen, nullptr);
  screen->StartRoutine("LabelUpdate");
  menu.Frames(300);
  AllocationCounter::Start();
  menu.Frames(600);
  long animating = AllocationCounter::Stop();
  EXPECT_EQ(animating, 0);
  EXPECT_NE(screen->loadingLabel->Text(), "");
}

}  // namespace
}  // namespace seeker::testing
