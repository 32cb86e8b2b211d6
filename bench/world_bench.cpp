// The search world: level loads with their navmesh, path plans, the whole trail
// of a long path, and a frame of a walking search game.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "app/lib/trail_walker.h"
#include "core/kernel/log.h"
#include "host/world.h"
#include "search/bot.h"
#include "search/path_creater.h"
#include "tests/support/walking_search.h"
// The bench executable's allocation functions count (this is its one file that includes it).
#include "tests/support/allocation_counter.h"

namespace seeker {
namespace {

constexpr const char* kPlaces[] = {"Forest", "Harbour", "Castle"};

WorldOptions Options() {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  return options;
}

std::filesystem::path Spine() { return std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json"; }

// The shipped level: its objects, components and the navmesh of its three places, read
// baked; beside it the same level copied where it has no baked file, its navmesh built.
// Wall time: pinned to one core, the build's worker threads share that core.
void BM_LoadShippedLevel(benchmark::State& state) {
  Log::SetSink(nullptr);
  World world(GameRegistry(), Options());
  const std::filesystem::path unbaked = std::filesystem::temp_directory_path() /
                                        ("seeker_unbaked_" + std::to_string(::getpid()) + ".json");
  std::filesystem::copy_file(Spine(), unbaked, std::filesystem::copy_options::overwrite_existing);
  using Clock = std::chrono::steady_clock;
  double baked = 0, built = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    world.LoadLevel(Spine());
    const Clock::time_point t1 = Clock::now();
    world.LoadLevel(unbaked);
    const Clock::time_point t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    baked += std::chrono::duration<double>(t1 - t0).count();
    built += std::chrono::duration<double>(t2 - t1).count();
  }
  std::filesystem::remove(unbaked);
  state.counters["built_ms"] = built * 1e3 / static_cast<double>(state.iterations());
  state.counters["x_built"] = baked / built;
}
BENCHMARK(BM_LoadShippedLevel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The navmesh of one place alone.
void BM_NavMeshOfPlace(benchmark::State& state) {
  Log::SetSink(nullptr);
  World world(GameRegistry(), Options());
  world.LoadLevel(Spine());
  const SceneObject* place =
      world.GetScene().FindPath(std::string("Scene3D/Levels/") + kPlaces[state.range(0)]);
  NavigationMesh mesh;
  for (auto _ : state) mesh.BuildFromScene(world.GetScene(), place);
  state.SetLabel(kPlaces[state.range(0)]);
}
BENCHMARK(BM_NavMeshOfPlace)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The two candidate points of a place that lie farthest apart within the trail's window.
std::pair<Vector3, Vector3> LongPair(World& world, const char* place, float maxLength) {
  const SceneObject* points = world.GetScene().FindPath(std::string("Scene3D/Levels/") + place + "/Points");
  std::pair<Vector3, Vector3> best;
  float bestLength = 0;
  NavPath path;
  for (const SceneObject* a : points->Children())
    for (const SceneObject* b : points->Children()) {
      world.Navigation().Plan(a->GetTransform().Position(), b->GetTransform().Position(), path);
      if (path.status != NavMeshPathStatus::PathComplete) continue;
      float length = 0;
      for (std::size_t i = 1; i < path.corners.size(); ++i) length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
      if (length > bestLength && length <= maxLength) {
        bestLength = length;
        best = {a->GetTransform().Position(), b->GetTransform().Position()};
      }
    }
  return best;
}

// One plan with its corners, between the farthest candidates of a place (paths up to 300 units).
void BM_PathPlan(benchmark::State& state) {
  Log::SetSink(nullptr);
  World world(GameRegistry(), Options());
  world.LoadLevel(Spine());
  const auto [from, to] = LongPair(world, kPlaces[state.range(0)], 300);
  NavPath path;
  for (auto _ : state) {
    world.Navigation().Plan(from, to, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.SetLabel(std::string(kPlaces[state.range(0)]) + ", " + std::to_string(path.corners.size()) + " corners");
}
BENCHMARK(BM_PathPlan)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The frame that lays the whole trail of a ~300-unit path: footsteps, trims, the ground
// ray casts, the bot (and the rest of that frame of a running game). The last trail's
// footsteps and bot are laid again (the bot put away as a found one is once out of
// view); beside it (x_copied_anew) the same trail with every footstep and the bot
// destroyed first, so that all are copied anew, as every trail was before.
void BM_WholeTrail(benchmark::State& state) {
  Log::SetSink(nullptr);
  testing::WalkingSearch search;
  PathCreater* path = search.path;
  Scene& scene = search.world.GetScene();
  const auto [from, to] = LongPair(search.world, "Forest", 300);
  std::size_t steps = 0;
  long allocations = 0, allocationsCopiedAnew = 0;
  using Clock = std::chrono::steady_clock;
  double reused = 0, copiedAnew = 0;
  // Lays the trail; returns its frame's seconds and adds its allocations to `count`.
  auto lay = [&](bool anew, long& count) {
    if (anew) {
      for (const Handle<SceneObject>& step : path->steps) scene.Destroy(*step);
      while (Bot* bot = HiddenBot(scene)) scene.Destroy(bot->Owner());
    } else {
      while (Bot* bot = HiddenBot(scene)) path->PutAwayBot(bot->Owner());
    }
    path->Init();
    path->GetTransform().SetPosition(from);
    path->NMA->SetDestination(to);
    search.world.Frame(testing::WalkingSearch::kStep);  // planned between frames
    testing::AllocationCounter::Start();
    const Clock::time_point t0 = Clock::now();
    search.world.Frame(testing::WalkingSearch::kStep);  // laid
    const Clock::time_point t1 = Clock::now();
    count += testing::AllocationCounter::Stop();
    return std::chrono::duration<double>(t1 - t0).count();
  };
  long warm = 0;
  lay(false, warm);  // the level has run one trail of this length
  for (auto _ : state) {
    const double seconds = lay(false, allocations);
    steps = path->steps.size();
    state.SetIterationTime(seconds);
    reused += seconds;
    copiedAnew += lay(true, allocationsCopiedAnew);
  }
  const double n = static_cast<double>(state.iterations());
  const double footsteps = static_cast<double>(std::max<std::size_t>(1, steps + 2 * PathCreater::kTrim));
  state.SetLabel(std::to_string(steps + 2 * PathCreater::kTrim) + " footsteps");
  state.counters["x_copied_anew"] = reused / copiedAnew;
  state.counters["us_copied_anew"] = copiedAnew * 1e6 / n;
  state.counters["allocations_per_trail"] = static_cast<double>(allocations) / n;
  state.counters["allocations_per_footstep"] = static_cast<double>(allocations) / n / footsteps;
  state.counters["allocations_per_trail_copied_anew"] = static_cast<double>(allocationsCopiedAnew) / n;
}
BENCHMARK(BM_WholeTrail)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A copy made as Instantiate made it before fields were copied typed: the same tree,
// components and batch, and each field that holds a reference read into a Value,
// remapped and set back, through the table's std::function pair. The baseline of
// the footstep copy below.
void CopyThroughValues(Scene& scene, const SceneObject& from, SceneObject* parent,
                       std::vector<std::pair<const Object*, Object*>>& map,
                       std::vector<std::pair<const Component*, Component*>>& components) {
  SceneObject& copy = scene.CreateObject(from.Name(), parent);
  copy.SetTag(from.Tag());
  copy.SetActive(from.ActiveSelf());
  copy.GetTransform().SetLocalPosition(from.GetTransform().LocalPosition());
  copy.GetTransform().SetLocalRotation(from.GetTransform().LocalRotation());
  copy.GetTransform().SetLocalScale(from.GetTransform().LocalScale());
  map.emplace_back(&from, &copy);
  for (const auto& c : from.Components()) {
    std::unique_ptr<Component> fresh = c->GetType().Create();
    fresh->SetEnabled(c->Enabled());
    Component& added = copy.AddComponent(std::move(fresh));
    map.emplace_back(c.get(), &added);
    components.emplace_back(c.get(), &added);
  }
  for (const SceneObject* child : from.Children()) CopyThroughValues(scene, *child, &copy, map, components);
}

SceneObject& InstantiateThroughValues(Scene& scene, const SceneObject& original, SceneObject* parent) {
  static std::vector<std::pair<const Object*, Object*>> map;
  static std::vector<std::pair<const Component*, Component*>> components;
  map.clear();
  components.clear();
  scene.BeginBatch();
  CopyThroughValues(scene, original, parent, map, components);
  const CopyMap copies(map);
  for (const auto& [from, to] : components) {
    for (const FieldInfo& f : from->GetType().Fields()) {
      // Numbers, text and vectors held as members were copied directly; here properties
      // of those kinds are too (they were not), so the baseline is if anything faster.
      const bool plain = f.type->kind != ValueKind::Object && f.type->kind != ValueKind::Component &&
                         f.type->kind != ValueKind::Asset && f.type->kind != ValueKind::List &&
                         f.type->kind != ValueKind::Bindings && f.type->typeName != "Color";
      if (plain && f.copy)
        f.copy(f, *from, *to, copies);
      else
        f.set(*to, RemapForCopy(f.get(*from), copies));
    }
  }
  scene.EndBatch();
  return static_cast<SceneObject&>(*map.front().second);
}

// Copies of the shipped footstep template, a hundred at a time (as a trail lays them),
// under the trail's parent, by Instantiate; beside them (x_through_values) as many made
// through Values, the way before. The copies go between rounds, untimed.
void BM_FootstepCopy(benchmark::State& state) {
  Log::SetSink(nullptr);
  testing::WalkingSearch search;
  Scene& scene = search.world.GetScene();
  const SceneObject& footstep = *search.path->stepPrefab.Get();
  SceneObject* parent = search.path->stepsParent.Get();
  constexpr int kCopies = 100;
  std::vector<SceneObject*> copies;
  copies.reserve(kCopies);
  using Clock = std::chrono::steady_clock;
  double typed = 0, throughValues = 0;
  auto clear = [&] {
    for (SceneObject* copy : copies) scene.Destroy(*copy);
    copies.clear();
    search.world.Frame(testing::WalkingSearch::kStep);
  };
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kCopies; ++i) copies.push_back(scene.Instantiate(footstep, parent));
    const Clock::time_point t1 = Clock::now();
    clear();
    const Clock::time_point t2 = Clock::now();
    for (int i = 0; i < kCopies; ++i) copies.push_back(&InstantiateThroughValues(scene, footstep, parent));
    const Clock::time_point t3 = Clock::now();
    clear();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    typed += std::chrono::duration<double>(t1 - t0).count();
    throughValues += std::chrono::duration<double>(t3 - t2).count();
  }
  // Allocations in one more round of each, untimed: counting costs an atomic step each.
  testing::AllocationCounter::Start();
  for (int i = 0; i < kCopies; ++i) copies.push_back(scene.Instantiate(footstep, parent));
  const long allocations = testing::AllocationCounter::Stop();
  clear();
  testing::AllocationCounter::Start();
  for (int i = 0; i < kCopies; ++i) copies.push_back(&InstantiateThroughValues(scene, footstep, parent));
  const long allocationsThroughValues = testing::AllocationCounter::Stop();
  clear();
  const double n = static_cast<double>(state.iterations() * kCopies);
  state.SetItemsProcessed(state.iterations() * kCopies);
  state.counters["us_per_copy"] = typed * 1e6 / n;
  state.counters["us_per_copy_through_values"] = throughValues * 1e6 / n;
  state.counters["x_through_values"] = typed / throughValues;
  state.counters["allocations_per_copy"] = static_cast<double>(allocations) / kCopies;
  state.counters["allocations_per_copy_through_values"] = static_cast<double>(allocationsThroughValues) / kCopies;
}
BENCHMARK(BM_FootstepCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the shipped level with a game running, vision on, the trail laid,
// pickups and triggers live and the player walking.
void BM_WalkingSearchFrame(benchmark::State& state) {
  Log::SetSink(nullptr);
  testing::WalkingSearch search;
  for (auto _ : state) search.Walk();
}
BENCHMARK(BM_WalkingSearchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace seeker
