// One frame of the shipped level with a search game running.

#include <benchmark/benchmark.h>

#include "core/log.h"
#include "tests/support/running_spine.h"

namespace seeker {
namespace {

void BM_SpineFrameWithGameRunning(benchmark::State& state) {
  Log::SetSink(nullptr);
  // A countdown that outlasts any run of the benchmark.
  testing::RunningSpine spine(1e9f);
  for (auto _ : state) spine.world.Frame(testing::RunningSpine::kStep);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpineFrameWithGameRunning);

}  // namespace
}  // namespace seeker
