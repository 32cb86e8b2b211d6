// The window's frame at 720 x 1280 under the GL driver at hand (Mesa's llvmpipe here):
// the CPU split into game logic, draw submission and the driver; and the whole process
// from start to its first drawn frame.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/lib/scenario_replay.h"
#include "core/components/render.h"
#include "core/kernel/log.h"
#include "host/desktop/front_end.h"
#include "host/replay.h"
#include "search/royal_select.h"
#include "tests/support/running_spine.h"

extern char** environ;

namespace seeker {
namespace {

std::unique_ptr<desktop::DesktopFrontEnd> OpenWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  desktop::DesktopOptions options;
  options.width = 720;
  options.height = 1280;
  options.hidden = true;
  options.vsync = false;
  options.waitForDriver = true;
  std::string error;
  auto window = desktop::DesktopFrontEnd::Open(options, error);
  if (!window) state.SkipWithError(("no GL context: " + error).c_str());
  return window;
}

void RunFrames(benchmark::State& state, desktop::DesktopFrontEnd& window, World& world) {
  for (int i = 0; i < 60; ++i) window.Step(world, testing::RunningSpine::kStep);
  double logic = 0, submit = 0, batch = 0, driver = 0;
  for (auto _ : state) {
    window.Step(world, testing::RunningSpine::kStep);
    logic += window.Timings().logicMs;
    submit += window.Timings().submitMs;
    batch += window.Timings().batchMs;
    driver += window.Timings().driverMs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["logic_ms"] = logic / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["driver_ms"] = driver / n;
  state.counters["batch_ms"] = batch / n;
  state.counters["draw_calls"] = window.Timings().drawCalls;
  window.ForgetWorld();
}

void BM_WindowFrameSpine720x1280(benchmark::State& state) {
  Log::SetSink(nullptr);
  auto window = OpenWindow(state);
  if (!window) return;
  testing::RunningSpine spine(1e9f);
  // As a player sees the search: the selection screen gone, the game's own widgets on top.
  RoyalSelect::Instance->CloseSelect();
  RunFrames(state, *window, spine.world);
}
BENCHMARK(BM_WindowFrameSpine720x1280)->Unit(benchmark::kMillisecond);

// The same frame recorded for a replay, as every window session is (the baseline is the one above).
void BM_WindowFrameSpine720x1280Recorded(benchmark::State& state) {
  Log::SetSink(nullptr);
  auto window = OpenWindow(state);
  if (!window) return;
  testing::RunningSpine spine(1e9f);
  RoyalSelect::Instance->CloseSelect();
  ReplayRecorder recorder;
  recorder.Begin(spine.world, ReplayStartOf(spine.world, "\"levels/spine.json\""));
  spine.world.SetRecorder(&recorder);
  RunFrames(state, *window, spine.world);
  spine.world.SetRecorder(nullptr);
}
BENCHMARK(BM_WindowFrameSpine720x1280Recorded)->Unit(benchmark::kMillisecond);

// A search level's scale of 3D content: 600 shapes over 12 materials, 60 sprites, fog.
void BM_WindowFrameBusyScene720x1280(benchmark::State& state) {
  Log::SetSink(nullptr);
  auto window = OpenWindow(state);
  if (!window) return;
  testing::RunningSpine spine(1e9f);
  Scene& scene = spine.world.GetScene();
  SceneObject& eye = scene.CreateObject("BenchCamera");
  eye.GetTransform().SetPosition({0, 8, -20});
  eye.GetTransform().LookAt(Vector3{0, 0, 10});
  eye.AddComponent<Camera>();
  static Sprite dot("BenchDot", 1, 1, {255, 255, 255, 255});
  for (int i = 0; i < 600; ++i) {
    SceneObject& o = scene.CreateObject("Shape");
    o.GetTransform().SetPosition({static_cast<float>(i % 30) * 2 - 30, 0, static_cast<float>(i / 30) * 2});
    auto& r = o.AddComponent<MeshRenderer>();
    r.shape = static_cast<ShapeKind>(i % 4);
    r.material.color = Color{0.2f + 0.05f * static_cast<float>(i % 12), 0.5f, 0.4f, 1};
  }
  for (int i = 0; i < 60; ++i) {
    SceneObject& o = scene.CreateObject("Step");
    o.GetTransform().SetPosition({static_cast<float>(i % 10) - 5, 0.1f, static_cast<float>(i / 10) * 3});
    o.AddComponent<SpriteRenderer>().sprite = &dot;
  }
  spine.world.Render() = RenderSettings{true, Color{0.6f, 0.6f, 0.7f, 1}, 0.03f};
  RunFrames(state, *window, spine.world);
}
BENCHMARK(BM_WindowFrameBusyScene720x1280)->Unit(benchmark::kMillisecond);

// The whole process: `seeker play --frames 1` from its start to its exit after the first frame.
void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string program = SEEKER_PROGRAM;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("play"), const_cast<char*>("--frames"),
                  const_cast<char*>("1"), const_cast<char*>("--mute"), const_cast<char*>("--prefs"),
                  const_cast<char*>(":memory:"), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start seeker");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("seeker play did not draw its first frame");
      return;
    }
  }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
}  // namespace seeker
namespace seeker {
namespace {
// The game logic alone of the same world, frames run back to back after the window has
// drawn it: set against logic_ms above, what the driver's drawing between two frames
// costs the game's next frame in caches.
void BM_WindowWorldLogicAlone(benchmark::State& state) {
  Log::SetSink(nullptr);
  auto window = OpenWindow(state);
  if (!window) return;
  testing::RunningSpine spine(1e9f);
  RoyalSelect::Instance->CloseSelect();
  for (int i = 0; i < 60; ++i) window->Step(spine.world, testing::RunningSpine::kStep);
  for (auto _ : state) spine.world.Frame(testing::RunningSpine::kStep);
  window->ForgetWorld();
}
BENCHMARK(BM_WindowWorldLogicAlone);
}  // namespace
}  // namespace seeker
