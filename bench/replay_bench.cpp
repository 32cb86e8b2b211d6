// Recording a replay: the walking search frame with the recorder on (BM_WalkingSearchFrame
// in world_bench.cpp is the same frame without it), and the digest alone.

#include <benchmark/benchmark.h>

#include "app/lib/scenario_replay.h"
#include "host/replay.h"
#include "tests/support/walking_search.h"

namespace seeker {
namespace {

// A digest every 60 frames and the move input written when it changes: the frame's share.
void BM_WalkingSearchFrameRecorded(benchmark::State& state) {
  testing::WalkingSearch search;
  ReplayRecorder recorder;
  recorder.Begin(search.world, ReplayStartOf(search.world, "\"levels/spine.json\""));
  search.world.SetRecorder(&recorder);
  for (auto _ : state) search.Walk();
  search.world.SetRecorder(nullptr);
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(recorder.Text().size()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WalkingSearchFrameRecorded)->Unit(benchmark::kMicrosecond);

// One digest of the running search level (every member of every component).
void BM_StateDigest(benchmark::State& state) {
  testing::WalkingSearch search;
  StateDigest digest;
  for (auto _ : state) {
    digest.Compute(search.world);
    benchmark::DoNotOptimize(digest.Total());
  }
  state.counters["members"] = static_cast<double>(digest.Entries().size());
}
BENCHMARK(BM_StateDigest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace seeker
