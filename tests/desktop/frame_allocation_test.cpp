// A window frame of the shipped level, with a search game running: no heap
// allocation in the front-end or the game once the level runs.

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/window_fixture.h"
#include "search/royal_game.h"
#include "search/royal_select.h"
#include "support/allocation_counter.h"

namespace seeker::testing {
namespace {

TEST_F(WindowTest, AWindowFrameOfTheRunningSpineLevelAllocatesNothing) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  Steps(1);
  RoyalGame* game = RoyalGame::Instance.Get();
  ASSERT_NE(game, nullptr);
  game->GetType().FindField("timeInSeconds")->set(*game, Value(10000.0f));
  RoyalSelect::Instance->Load3d();
  RoyalSelect::Instance->CloseHelp();
  game->BtnVision();
  // Warm-up: the ad service starts, its first loads complete, buffers reach their size.
  Steps(120);
  // Input during the counted frames too: the joystick held and dragged, a key held.
  Window().PushMouseButton(true, {135, 735});
  Window().PushKey("W", true);
  Steps(2);

  AllocationCounter::Start();
  for (int i = 0; i < 300; ++i) {
    Window().PushMouseMotion({135.0f + static_cast<float>(i % 50), 735}, {1, 0}, true);
    Steps(1);
  }
  const long allocations = AllocationCounter::Stop();
  Window().PushMouseButton(false, {135, 735});
  Window().PushKey("W", false);
  Steps(1);
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker::testing
