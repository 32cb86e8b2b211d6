// One frame of the shipped level with a search game running.

#include <benchmark/benchmark.h>

#include "app/lib/registry.h"
#include "core/log.h"
#include "host/world.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {
namespace {

void BM_SpineFrameWithGameRunning(benchmark::State& state) {
  Log::SetSink(nullptr);
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  world.Frame(1.0f / 60);
  RoyalGame* game = RoyalGame::Instance.Get();
  // A countdown that outlasts any run of the benchmark.
  game->GetType().FindField("timeInSeconds")->set(*game, Value(1e9f));
  RoyalSelect::Instance->Load3d();
  RoyalSelect::Instance->CloseHelp();
  game->BtnVision();
  for (auto _ : state) world.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpineFrameWithGameRunning);

}  // namespace
}  // namespace seeker
