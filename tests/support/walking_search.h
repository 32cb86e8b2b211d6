#pragma once
// The shipped level with a search game that runs on: the trail laid, vision kept
// on, pickups and triggers live, and the player walking a small circle by the move
// and look input (it stays near its start, away from the bot). What the world
// benchmark measures and the frame allocation test counts.

#include <filesystem>

#include "app/lib/registry.h"
#include "host/world.h"
#include "search/path_creater.h"
#include "search/royal_game.h"
#include "search/royal_select.h"
#include "running_spine.h"

namespace seeker::testing {

struct WalkingSearch {
  WalkingSearch() : world(GameRegistry(), SourceTreeOptions()) {
    game = OpenSpineSearchGame(world, 1e9f, kStep);
    if (!game) return;
    // Vision that lasts the whole run.
    game->maxVisionTime = game->curVisionTime = 1e9f;
    // A second of real time, and the trail is laid.
    for (int i = 0; i < 90; ++i) world.Frame(kStep);
    path = PathCreater::Instance.Get();
    game->BtnVision();
  }
  /// One frame of walking the circle.
  void Walk() {
    world.Input().move = {0, 1};
    world.Input().look = {2, 0};
    world.Frame(kStep);
  }
  bool TrailLaid() const { return path && path->isEndPath && !path->steps.empty(); }

  static constexpr float kStep = 1.0f / 60;
  World world;
  RoyalGame* game = nullptr;
  PathCreater* path = nullptr;
};

}  // namespace seeker::testing
