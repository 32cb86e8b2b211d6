// The longest frame of main-thread work while the shipped search level loads
// asynchronously from the main menu: the file is read and checked by a worker,
// and the level replaces the menu at a frame boundary. Work is the main thread's
// own CPU time, so that a busy machine preempting it does not count.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include "core/log.h"
#include "tests/support/running_menu.h"

namespace seeker {
namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_LongestFrameDuringAsyncLoadOfSpine(benchmark::State& state) {
  Log::SetSink(nullptr);
  testing::RunningMenu menu(/*headless=*/false);
  double longest = 0, swap = 0, frames = 0, loads = 0;
  for (auto _ : state) {
    menu.world.Loads().LoadLevelAsync("spine");
    double worst = 0;
    while (menu.world.Loads().IsLoadingLevel()) {
      const double start = ThreadMs();
      menu.world.Frame(testing::RunningMenu::kStep);
      const double ms = ThreadMs() - start;
      worst = std::max(worst, ms);
      if (!menu.world.Loads().IsLoadingLevel()) swap = std::max(swap, ms);
      ++frames;
    }
    longest = std::max(longest, worst);
    state.SetIterationTime(worst / 1000.0);
    ++loads;
    // Back to the menu, outside the measurement.
    state.PauseTiming();
    menu.world.Loads().LoadLevelAsync("menu");
    while (menu.world.Loads().IsLoadingLevel()) menu.world.Frame(testing::RunningMenu::kStep);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["swap_frame_ms"] = swap;
  state.counters["frames_per_load"] = frames / std::max(1.0, loads);
}
BENCHMARK(BM_LongestFrameDuringAsyncLoadOfSpine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace seeker
