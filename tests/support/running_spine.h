#pragma once
// The shipped level with a search game running and vision on (the arrow turns
// every frame): what the frame benchmark measures and the allocation test counts.

#include <filesystem>

#include "app/lib/registry.h"
#include "host/world.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker::testing {

/// The shipped world, for fixtures: a silent world over the source tree.
inline WorldOptions SourceTreeOptions() {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  return options;
}

/// Loads the shipped level into `world` and opens a search game of `secondsLeft` seconds
/// as the selection and help screens' buttons do; its controller, or null.
inline RoyalGame* OpenSpineSearchGame(World& world, float secondsLeft, float frameStep) {
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  world.Frame(frameStep);
  RoyalGame* game = RoyalGame::Instance.Get();
  if (!game) return nullptr;
  game->GetType().FindField("timeInSeconds")->set(*game, Value(secondsLeft));
  RoyalSelect::Instance->Load3d();
  RoyalSelect::Instance->CloseHelp();
  return game;
}

struct RunningSpine {
  /// `secondsLeft` of countdown once the game runs.
  explicit RunningSpine(float secondsLeft) : world(GameRegistry(), SourceTreeOptions()) {
    game = OpenSpineSearchGame(world, secondsLeft, kStep);
    if (game) game->BtnVision();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }

  static constexpr float kStep = 1.0f / 60;
  World world;
  RoyalGame* game = nullptr;
};

}  // namespace seeker::testing
