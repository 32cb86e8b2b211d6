// A sound player's creation with the shipped sounds, against a component whose
// creation does nothing, in the same benchmark.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/lib/registry.h"
#include "audio/audio_players.h"
#include "core/log.h"
#include "core/ui.h"
#include "host/world.h"

namespace seeker {
namespace {

using Clock = std::chrono::steady_clock;

void BM_SoundPlayerCreation(benchmark::State& state) {
  Log::SetSink(nullptr);
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  Scene& scene = world.GetScene();
  // The first player reads the folder from disk; the benchmark measures the next ones.
  scene.CreateObject("First").AddComponent<AudioPlayer1>();
  double player = 0, plain = 0;
  for (auto _ : state) {
    SceneObject& a = scene.CreateObject("Player");
    SceneObject& b = scene.CreateObject("Label");
    Clock::time_point t0 = Clock::now();
    a.AddComponent<AudioPlayer1>();
    Clock::time_point t1 = Clock::now();
    b.AddComponent<TextLabel>();
    Clock::time_point t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    player += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    scene.Destroy(a);
    scene.Destroy(b);
    world.Frame(1 / 60.0f);
  }
  state.counters["x_plain"] = player / plain;
}
BENCHMARK(BM_SoundPlayerCreation)->UseManualTime();

}  // namespace
}  // namespace seeker
