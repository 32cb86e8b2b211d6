// Level load, teardown and the frame loop over generated levels of 10 to 10,000
// objects, each measured side by side with its hand-written baseline in the same
// benchmark (the counters named x_... are the ratios).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/log.h"
#include "core/kernel/scene.h"
#include "host/level_loader.h"
#include "host/physics_world.h"
#include "tests/support/generated_level.h"

namespace seeker {

// What a frame loop at the memory's speed does: components of one type side by side,
// each given the frame's time and making one virtual call. Outside the unnamed
// namespace and not inlined: a class the compiler could see every implementation of
// would have its calls turned into the body itself, and the loop would measure no
// call at all.
struct PlainStep {
  virtual ~PlainStep() = default;
  virtual void OnFrame(float deltaTime) = 0;
};
struct PlainSpinner final : PlainStep {
  [[gnu::noinline]] void OnFrame(float deltaTime) override;
  float speed = 90;
  float angle = 0;
};
void PlainSpinner::OnFrame(float deltaTime) { angle += speed * deltaTime; }

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 100, 1000, 10000}) b->Arg(n);
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// The thread's own CPU time: a busy machine preempting the benchmark does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Loading the level against parsing its JSON text alone with the JSON library (the
// loader's own reader also checks nesting, numbers and repeated keys). CPU time.
void BM_LevelLoad(benchmark::State& state) {
  Log::SetSink(nullptr);
  const int n = static_cast<int>(state.range(0));
  const std::string text = testing::GeneratedLevel(n);
  Host host;
  double load = 0, parse = 0;
  for (auto _ : state) {
    auto scene = std::make_unique<Scene>(host);
    const double t0 = ThreadSeconds();
    LoadLevelText(*scene, testing::GeneratedLevelRegistry(), nullptr, text, "generated.json");
    const double t1 = ThreadSeconds();
    {
      // Parsed and let go, as the loader does with the document it reads.
      nlohmann::ordered_json doc = nlohmann::ordered_json::parse(std::string_view(text));
      benchmark::DoNotOptimize(doc);
    }
    const double t2 = ThreadSeconds();
    state.SetIterationTime(t1 - t0);
    load += t1 - t0;
    parse += t2 - t1;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_object"] = load * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["x_parse"] = load / parse;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LevelLoad)->Apply(Sizes);

// Loading a level of ten times the objects, against loading one of N, in turns in the
// same run (x_tenfold: 10 would be linear); the JSON library's parse of the two beside it.
void BM_LevelLoadTenfold(benchmark::State& state) {
  Log::SetSink(nullptr);
  const int n = static_cast<int>(state.range(0));
  const std::string small = testing::GeneratedLevel(n), large = testing::GeneratedLevel(10 * n);
  Host host;
  double smallLoad = 0, largeLoad = 0, smallParse = 0, largeParse = 0;
  auto load = [&](const std::string& text) {
    auto scene = std::make_unique<Scene>(host);
    const double t0 = ThreadSeconds();
    LoadLevelText(*scene, testing::GeneratedLevelRegistry(), nullptr, text, "generated.json");
    const double t1 = ThreadSeconds();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
    return t1 - t0;
  };
  auto parse = [&](const std::string& text) {
    const double t0 = ThreadSeconds();
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(std::string_view(text));
    benchmark::DoNotOptimize(doc);
    return ThreadSeconds() - t0;
  };
  for (auto _ : state) {
    const double s = load(small), l = load(large);
    smallParse += parse(small);
    largeParse += parse(large);
    state.SetIterationTime(l);
    smallLoad += s;
    largeLoad += l;
  }
  state.counters["x_tenfold"] = largeLoad / smallLoad;
  state.counters["parse_x_tenfold"] = largeParse / smallParse;
}
BENCHMARK(BM_LevelLoadTenfold)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Destroying every level object (a level change), against freeing the same number
// of heap objects of the same size by hand.
void BM_SceneTeardown(benchmark::State& state) {
  Log::SetSink(nullptr);
  const int n = static_cast<int>(state.range(0));
  const std::string text = testing::GeneratedLevel(n);
  Host host;
  double teardown = 0, baseline = 0;
  for (auto _ : state) {
    Scene scene(host);
    LoadLevelText(scene, testing::GeneratedLevelRegistry(), nullptr, text, "generated.json");
    scene.Frame(1 / 60.0f);
    std::vector<std::unique_ptr<SceneObject>> plain;
    plain.reserve(static_cast<std::size_t>(n) * 5);
    for (int i = 0; i < n * 5; ++i) plain.push_back(std::make_unique<SceneObject>(scene, "x"));
    Clock::time_point t0 = Clock::now();
    scene.DestroyLevelObjects();
    Clock::time_point t1 = Clock::now();
    plain.clear();
    Clock::time_point t2 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    teardown += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
  }
  state.counters["us_per_object"] = teardown * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["x_free"] = teardown / baseline;
  state.SetItemsProcessed(state.iterations() * n);
}
// Each iteration loads a level untimed: a short timed total keeps the run short.
BENCHMARK(BM_SceneTeardown)->Apply(Sizes)->MinTime(0.05);


// One frame of a level whose objects each have one component with a per-frame
// step (and three without), against a hand-written loop that makes the same
// virtual call on the same components (x_baseline), and against one over as many
// components lying side by side in one array (x_contiguous).
void BM_FrameSteps(benchmark::State& state) {
  Log::SetSink(nullptr);
  const int n = static_cast<int>(state.range(0));
  Host host;
  Scene scene(host);
  LoadLevelText(scene, testing::GeneratedLevelRegistry(), nullptr, testing::GeneratedLevel(n, true),
                "generated.json");
  std::vector<Component*> steps;
  for (Component* c : scene.AllComponents())
    if (&c->GetType() == &testing::Spinner::StaticType()) steps.push_back(c);
  // How far apart the stepped components lie in memory (the median distance between
  // neighbours in the frame's order).
  std::vector<std::ptrdiff_t> apart;
  for (std::size_t i = 1; i < steps.size(); ++i)
    apart.push_back(std::abs(reinterpret_cast<const char*>(steps[i]) - reinterpret_cast<const char*>(steps[i - 1])));
  std::nth_element(apart.begin(), apart.begin() + static_cast<std::ptrdiff_t>(apart.size() / 2), apart.end());
  const double medianApart = apart.empty() ? 0 : static_cast<double>(apart[apart.size() / 2]);
  std::vector<PlainSpinner> side(steps.size());
  std::vector<PlainStep*> plain;
  for (PlainSpinner& p : side) plain.push_back(&p);
  benchmark::DoNotOptimize(plain.data());
  scene.Frame(1 / 60.0f);
  double frame = 0, baseline = 0, contiguous = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    scene.Frame(1 / 60.0f);
    Clock::time_point t1 = Clock::now();
    for (Component* c : steps) c->OnFrame();
    Clock::time_point t2 = Clock::now();
    for (PlainStep* p : plain) p->OnFrame(1 / 60.0f);
    benchmark::ClobberMemory();
    Clock::time_point t3 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    frame += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
    contiguous += Seconds(t3 - t2);
  }
  const double per = 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(steps.size());
  state.counters["ns_per_step"] = frame * per;
  state.counters["baseline_ns_per_step"] = baseline * per;
  state.counters["contiguous_ns_per_step"] = contiguous * per;
  state.counters["x_baseline"] = frame / baseline;
  state.counters["x_contiguous"] = frame / contiguous;
  state.counters["bytes_apart"] = medianApart;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(steps.size()));
}
BENCHMARK(BM_FrameSteps)->Apply(Sizes);

// A frame of a level whose components have no per-frame step: the same at every size.
void BM_FrameWithoutSteps(benchmark::State& state) {
  Log::SetSink(nullptr);
  const int n = static_cast<int>(state.range(0));
  Host host;
  Scene scene(host);
  LoadLevelText(scene, testing::GeneratedLevelRegistry(), nullptr, testing::GeneratedLevel(n), "generated.json");
  scene.Frame(1 / 60.0f);
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    scene.Frame(1 / 60.0f);
    state.SetIterationTime(Seconds(Clock::now() - t0));
  }
  state.SetLabel(std::to_string(scene.AllComponents().size()) + " components");
}
BENCHMARK(BM_FrameWithoutSteps)->Apply(Sizes);

// Loading a level of 100,000 objects into a scene with a collision world, stepping the
// world once and tearing it all down, against a tenth of the level in the same run
// (x_tenfold: ten times the objects should cost about ten times as much; a search or an
// erase per object made it a hundred). Arg 0: plain objects, arg 1: every one a collider.
void BM_ManyObjectLevel(benchmark::State& state) {
  Log::SetSink(nullptr);
  const std::string box = R"({"type": "BoxCollider"})";
  const bool colliders = state.range(0) != 0;
  const std::string small = colliders ? testing::GroupedLevel(10'000, box, box) : testing::GroupedLevel(10'000);
  const std::string large = colliders ? testing::GroupedLevel(100'000, box, box) : testing::GroupedLevel(100'000);
  auto loadStepAndTearDown = [](const std::string& text) {
    Host host;
    PhysicsWorld physics;
    host.Provide<IPhysics>(&physics);
    Clock::time_point t0 = Clock::now();
    {
      Scene scene(host);
      LoadLevelText(scene, testing::GeneratedLevelRegistry(), nullptr, text, "large.json");
      physics.Step(scene);
    }
    return Seconds(Clock::now() - t0);
  };
  double smallSeconds = 0, largeSeconds = 0;
  for (auto _ : state) {
    smallSeconds += loadStepAndTearDown(small);
    const double seconds = loadStepAndTearDown(large);
    largeSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["ms_10k"] = smallSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["x_tenfold"] = largeSeconds / smallSeconds;
  state.SetLabel(colliders ? "colliders" : "objects");
}
BENCHMARK(BM_ManyObjectLevel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace seeker
