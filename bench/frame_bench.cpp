// One frame of the shipped level with a search game running.

#include <benchmark/benchmark.h>

#include "core/kernel/log.h"
#include "tests/support/running_spine.h"

namespace seeker {
namespace {

void BM_SpineFrameWithGameRunning(benchmark::State& state) {
  Log::SetSink(nullptr);
  // A countdown as long as a game's, wound back before it runs out (between the timed frames).
  constexpr float kCountdown = 600;
  testing::RunningSpine spine(kCountdown);
  const FieldInfo* time = spine.game->GetType().FindField("timeInSeconds");
  for (auto _ : state) {
    spine.world.Frame(testing::RunningSpine::kStep);
    if (spine.game->TimeInSeconds() < 60) {
      state.PauseTiming();
      time->set(*spine.game, Value(kCountdown));
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpineFrameWithGameRunning);

}  // namespace
}  // namespace seeker
