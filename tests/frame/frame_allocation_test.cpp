// Counts heap allocations on the per-frame path of the shipped level, with a
// search game running. This executable replaces the global allocation functions.

#include <gtest/gtest.h>

#include "app/lib/registry.h"
#include "core/log.h"
#include "host/world.h"
#include "search/royal_game.h"
#include "search/royal_select.h"
#include "support/allocation_counter.h"

namespace seeker {
namespace {

TEST(FrameAllocations, SpineLevelWithAGameRunningAllocatesNothing) {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  world.Frame(1.0f / 60);
  RoyalGame* game = RoyalGame::Instance.Get();
  ASSERT_NE(game, nullptr);
  game->timeToGameOver = 10000;
  RoyalSelect::Instance->Load3d();
  RoyalSelect::Instance->CloseHelp();
  game->BtnVision();  // vision on: the arrow turns every frame
  ASSERT_TRUE(game->isVisionEnable);
  // Warm-up: the ad service starts and its first loads complete.
  for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60);

  testing::AllocationCounter::Start();
  for (int i = 0; i < 1000; ++i) world.Frame(1.0f / 60);
  long allocations = testing::AllocationCounter::Stop();
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker
