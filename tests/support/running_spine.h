#pragma once
// The shipped level with a search game running and vision on (the arrow turns
// every frame): what the frame benchmark measures and the allocation test counts.

#include <filesystem>

#include "app/lib/registry.h"
#include "host/world.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker::testing {

struct RunningSpine {
  /// `secondsLeft` of countdown once the game runs.
  explicit RunningSpine(float secondsLeft) : world(GameRegistry(), Options()) {
    world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
    world.Frame(kStep);
    game = RoyalGame::Instance.Get();
    if (!game) return;
    game->GetType().FindField("timeInSeconds")->set(*game, Value(secondsLeft));
    RoyalSelect::Instance->Load3d();
    RoyalSelect::Instance->CloseHelp();
    game->BtnVision();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }

  static constexpr float kStep = 1.0f / 60;
  World world;
  RoyalGame* game = nullptr;

 private:
  static WorldOptions Options() {
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    return options;
  }
};

}  // namespace seeker::testing
