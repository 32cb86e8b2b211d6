// The longest frame of the menu while the player buys, with the store free and with
// the store held by another program (as BEGIN EXCLUSIVE in the sqlite3 shell holds it):
// a purchase that cannot be stored fails within a few milliseconds instead of holding
// the frame. Both in the same benchmark.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "economy/shop_controller.h"
#include "economy/shop_item.h"
#include "host/world.h"

namespace seeker {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds of the longest of `frames` frames, each with a purchase of a potion.
double LongestPurchaseFrame(World& world, int frames) {
  auto* potion = world.GetScene().FindPath("Shop/Potion")->GetComponent<ShopItem>();
  ShopController* shop = ShopController::Instance.Get();
  double longest = 0;
  for (int i = 0; i < frames; ++i) {
    // Room for another potion and coins for it, every time.
    potion->currentQuantity = 0;
    potion->available = true;
    shop->currency = 1'000'000;
    const Clock::time_point t0 = Clock::now();
    potion->ShowDialog();
    shop->DialogYes();
    world.Frame(1 / 60.0f);
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return longest;
}

void BM_LongestPurchaseFrameWithTheStoreHeld(benchmark::State& state) {
  Log::SetSink(nullptr);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("seeker_store_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  options.prefsPath = (dir / "preferences.sqlite3").string();
  double free = 0, held = 0;
  {
    World world(GameRegistry(), options);
    world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "menu.json");
    world.Frame(1 / 60.0f);
    sqlite3* other = nullptr;
    sqlite3_open(options.prefsPath.c_str(), &other);
    for (auto _ : state) {
      free = std::max(free, LongestPurchaseFrame(world, 20));
      sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
      const double longest = LongestPurchaseFrame(world, 20);
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      held = std::max(held, longest);
      state.SetIterationTime(longest);
    }
    sqlite3_close(other);
  }
  std::filesystem::remove_all(dir);
  state.counters["longest_ms_free"] = free * 1e3;
  state.counters["longest_ms_held"] = held * 1e3;
}
BENCHMARK(BM_LongestPurchaseFrameWithTheStoreHeld)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace seeker
