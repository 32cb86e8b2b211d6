// Counts heap allocations on the per-frame path of the shipped level, with a
// search game running, and of a walking search game through the real collision
// world and navmesh.

#include <gtest/gtest.h>

#include <iostream>

#include "support/allocation_counter.h"
#include "support/running_spine.h"
#include "support/walking_search.h"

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

TEST(FrameAllocations, WalkingSearchGameAllocatesNothingOnFramesThatLayNoTrail) {
  WalkingSearch search;
  ASSERT_NE(search.game, nullptr);
  ASSERT_TRUE(search.TrailLaid());
  ASSERT_TRUE(search.game->isVisionEnable);
  const Vector3 start = search.game->player->GetTransform().Position();
  // Warm-up: the ad service's first loads, the collision world's pools.
  for (int i = 0; i < 120; ++i) search.Walk();

  AllocationCounter::Start();
  for (int i = 0; i < 1000; ++i) search.Walk();
  const long allocations = AllocationCounter::Stop();
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(search.game->isStart);
  EXPECT_TRUE(search.path->isEndPath) << "no trail was laid in the counted frames";
  EXPECT_GT(Vector3::Distance(start, search.game->player->GetTransform().Position()), 0.5f) << "it walked";
}

TEST(FrameAllocations, TrailLayingFrameAllocatesItsFootstepsAndItsBot) {
  WalkingSearch search;
  ASSERT_TRUE(search.TrailLaid());
  search.path->Init();
  search.world.Frame(WalkingSearch::kStep);  // the path is planned between frames
  ASSERT_FALSE(search.path->isEndPath);
  AllocationCounter::Start();
  search.world.Frame(WalkingSearch::kStep);
  const long allocations = AllocationCounter::Stop();
  ASSERT_TRUE(search.path->isEndPath);
  const std::size_t steps = search.path->steps.size();
  std::cout << "a trail-laying frame of " << steps + 10 << " footsteps allocated " << allocations << " times\n";
  // Copies of the footstep and bot templates; bounded by a few dozen per footstep.
  EXPECT_GT(allocations, 0);
  EXPECT_LT(allocations, static_cast<long>(60 * (steps + 10) + 400));
}

}  // namespace
}  // namespace seeker::testing
