// A sound player's creation with the shipped sounds, against a component whose
// creation does nothing; reading the shipped sounds, against reading their files'
// bytes by hand. Each pair in the same benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/lib/registry.h"
#include "audio/audio_players.h"
#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "host/assets.h"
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
  // Both totals are in seconds over all iterations and only their ratio is reported, so the
  // iteration count cancels out.
  double player = 0, plain = 0;
  for (auto _ : state) {
    // Both objects exist before the first clock reading, so the two spans cover adding a component
    // and not creating its object.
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
    // Clean-up comes after the last clock reading, so neither the destruction nor this frame
    // counts in either total.
    scene.Destroy(a);
    scene.Destroy(b);
    world.Frame(1 / 60.0f);
  }
  state.counters["x_plain"] = player / plain;
}
BENCHMARK(BM_SoundPlayerCreation)->UseManualTime();

void BM_LoadSounds(benchmark::State& state) {
  Log::SetSink(nullptr);
  const std::filesystem::path root = std::filesystem::path(SEEKER_SOURCE_DIR) / "assets";
  std::vector<std::filesystem::path> files;
  // Listed once before the loop, so the hand-written baseline pays for opening and reading the
  // files but not for walking the folder.
  for (const auto& entry : std::filesystem::directory_iterator(root / "Sounds")) files.push_back(entry.path());
  double load = 0, read = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    {
      // The inner block ends before the next clock reading, so destroying the assets object counts
      // as part of the load.
      std::unique_ptr<IAssets> assets = CreateFileAssets(root);
      benchmark::DoNotOptimize(assets->LoadAll("Sounds"));
    }
    Clock::time_point t1 = Clock::now();
    for (const auto& f : files) {
      // Opening at the end makes tellg return the file's size, so the buffer gets its full length
      // at once; seekg then rewinds before the read.
      std::ifstream in(f, std::ios::binary | std::ios::ate);
      std::vector<char> data(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      in.read(data.data(), static_cast<std::streamsize>(data.size()));
      bytes += data.size();
      benchmark::DoNotOptimize(data.data());
    }
    Clock::time_point t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    load += std::chrono::duration<double>(t1 - t0).count();
    read += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["x_read"] = load / read;
  // The bytes are counted in the hand-written loop, but the rate divides them by the manual time,
  // which is the load's: 4 MB over 2 s of loading shows as 2 MB/s.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LoadSounds)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace seeker
