// Counts heap allocations on the per-frame path of the shipped level: the
// scanner at rest and while pictures pop up, and a search game steered by the
// gyroscope with its debug overlay drawn every frame.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/lib/registry.h"
#include "controls/gyro_checker.h"
#include "controls/gyro_controller.h"
#include "economy/rewarded_video_controller.h"
#include "host/world.h"
#include "scanner/game2d.h"
#include "search/royal_game.h"
#include "search/royal_select.h"
#include "support/allocation_counter.h"

namespace seeker::testing {
namespace {

constexpr float kStep = 1.0f / 60;

class FrameAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    world = std::make_unique<World>(GameRegistry(), options);
    world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
    world->Frame(kStep);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kStep);
  }
  std::unique_ptr<World> world;
};

TEST_F(FrameAllocations, ScannerAtRestAndWhilePicturesPopUpAllocatesNothing) {
  RoyalSelect::Instance->Load2d();
  Game2d* scanner = Game2d::Instance.Get();
  ASSERT_NE(scanner, nullptr);
  ASSERT_TRUE(scanner->gameStarted);
  // Warm-up: every effect once, so that the sound voices and label buffers have grown.
  for (int round = 0; round < 2; ++round) {
    scanner->BtnEffect1();
    Frames(300);
    scanner->BtnEffect2();
    Frames(300);
    scanner->BtnEffect3();
    Frames(300);
    Frames(600);
  }

  AllocationCounter::Start();
  Frames(600);
  long atRest = AllocationCounter::Stop();
  EXPECT_EQ(atRest, 0);

  AllocationCounter::Start();
  for (int round = 0; round < 3; ++round) {
    scanner->BtnEffect1();
    Frames(300);
    scanner->BtnEffect2();
    Frames(300);
    scanner->BtnEffect3();
    Frames(760);
  }
  long poppingUp = AllocationCounter::Stop();
  EXPECT_EQ(poppingUp, 0);
  EXPECT_GE(RewardedVideoController::Instance->currency, 1500);
}

TEST_F(FrameAllocations, SearchGameSteeredByTheGyroscopeAllocatesNothing) {
  RoyalGame* game = RoyalGame::Instance.Get();
  ASSERT_NE(game, nullptr);
  game->GetType().FindField("timeInSeconds")->set(*game, Value(10000.0f));
  GyroChecker::Instance->SelectGyro();
  RoyalSelect::Instance->Load3d();
  RoyalSelect::Instance->CloseHelp();
  GyroController* gyro = GyroController::Instance.Get();
  ASSERT_NE(gyro, nullptr);
  ASSERT_TRUE(gyro->IsActiveAndEnabled());
  world->Gyroscope().SetTurn(Vector3{0.3f, 0, 1}, 40);
  Frames(600);
  ASSERT_GT(world->OverlayRecord().Elements().size(), 10u) << "the debug overlay is drawn";

  AllocationCounter::Start();
  Frames(1000);
  long allocations = AllocationCounter::Stop();
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker::testing
