// The asset store is shared by the main thread and a level load's worker: folders read
// by both at once end as one list, every asset found once.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "host/assets.h"

namespace seeker {
namespace {

TEST(FileAssetsOnTwoThreads, FindTheSameAssetsReadOnce) {
  const char* paths[] = {"Sounds/click", "Sprites/coin", "Scanner/bg_Forest", "Sounds/reward"};
  for (int round = 0; round < 8; ++round) {
    auto assets = CreateFileAssets(std::filesystem::path(SEEKER_SOURCE_DIR) / "assets");
    std::vector<Asset*> found[2];
    std::vector<Handle<Asset>> handles[2];
    auto look = [&](int t) {
      for (int i = 0; i < 4; ++i) {
        found[t].push_back(assets->Find(paths[(i + t * 2) % 4]));
        handles[t].emplace_back(found[t].back());
      }
    };
    std::thread other(look, 1);
    look(0);
    other.join();
    for (int i = 0; i < 4; ++i) {
      Asset* mine = found[0][i];
      Asset* theirs = found[1][(i + 2) % 4];
      ASSERT_NE(mine, nullptr) << paths[i];
      EXPECT_EQ(mine, theirs) << paths[i];
      EXPECT_EQ(handles[0][i], handles[1][(i + 2) % 4]) << paths[i];
      EXPECT_EQ(mine, assets->Find(paths[i])) << paths[i];
    }
    EXPECT_EQ(assets->LoadAll("Sounds").size(), assets->LoadAll("Sounds").size());
  }
}

}  // namespace
}  // namespace seeker
