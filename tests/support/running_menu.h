#pragma once
// The shipped main menu, run headless: what the menu allocation test counts and
// the level-load benchmark measures.

#include <filesystem>

#include "app/lib/registry.h"
#include "host/world.h"

namespace seeker::testing {

struct RunningMenu {
  explicit RunningMenu(bool headless = true) : world(GameRegistry(), Options(headless)) {
    world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "menu.json");
    world.Frame(kStep);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }

  static constexpr float kStep = 1.0f / 60;
  World world;

 private:
  static WorldOptions Options(bool headless) {
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    options.headless = headless;
    return options;
  }
};

}  // namespace seeker::testing
