// Counts heap allocations on the per-frame path of the shipped level, with a
// search game running. This executable replaces the global allocation functions.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/lib/registry.h"
#include "core/log.h"
#include "host/world.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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

  allocations = 0;
  counting = true;
  for (int i = 0; i < 1000; ++i) world.Frame(1.0f / 60);
  counting = false;
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace seeker
