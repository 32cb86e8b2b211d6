// The longest frame of main-thread work while a shipped level loads asynchronously:
// a worker reads the file and builds and checks the level in a scene of its own,
// and the running scene takes its objects over at a frame boundary. Work is the
// main thread's own CPU time, so that a busy machine preempting it does not count.
// Both ways between the main menu and the search level are measured.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>

#include "core/kernel/log.h"
#include "tests/support/running_menu.h"

namespace seeker {
namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void LoadAndWait(World& world, const std::string& level) {
  world.Loads().LoadLevelAsync(level);
  while (world.Loads().IsLoadingLevel()) world.Frame(testing::RunningMenu::kStep);
}

// Measures the loads of `to`, each started from `from`.
void LongestFrameDuringAsyncLoad(benchmark::State& state, const std::string& from, const std::string& to) {
  Log::SetSink(nullptr);
  testing::RunningMenu menu(/*headless=*/false);
  if (from != "menu") LoadAndWait(menu.world, from);
  double longest = 0, swap = 0, frames = 0, loads = 0;
  for (auto _ : state) {
    menu.world.Loads().LoadLevelAsync(to);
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
    // Back, outside the measurement.
    state.PauseTiming();
    LoadAndWait(menu.world, from);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["swap_frame_ms"] = swap;
  state.counters["frames_per_load"] = frames / std::max(1.0, loads);
}

void BM_LongestFrameDuringAsyncLoadOfSpine(benchmark::State& state) {
  LongestFrameDuringAsyncLoad(state, "menu", "spine");
}
void BM_LongestFrameDuringAsyncLoadOfMenu(benchmark::State& state) {
  LongestFrameDuringAsyncLoad(state, "spine", "menu");
}
BENCHMARK(BM_LongestFrameDuringAsyncLoadOfSpine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LongestFrameDuringAsyncLoadOfMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace seeker
