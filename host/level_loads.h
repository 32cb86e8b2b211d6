#pragma once
// Asynchronous level loads by name. A worker thread reads the level file and
// builds and checks the level in a scratch scene of its own, where nothing runs,
// then builds its navmesh from that scene. At a frame boundary the main thread
// either replaces the current level with it, moving the worker's objects into the
// running scene (the objects kept across levels stay), or reports the loader's
// problems and leaves the current level running.
// Loads requested together run one after another; a request for a level whose
// load is still pending joins that load.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/audio_source.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/asset_store.h"
#include "core/services/level_loading.h"
#include "core/services/link_opener.h"
#include "host/level_loader.h"
#include "host/navigation.h"

namespace seeker {

struct LevelLoadSettings {
  /// The folder of the level files.
  std::filesystem::path levelsDir;
  /// Headless runs: a load ends exactly at the second frame boundary after its
  /// request, the main thread waiting for the worker if need be, so that runs
  /// repeat frame for frame. Otherwise a load ends at the first boundary after
  /// the worker is done.
  bool deterministic = true;
  /// Runs on the main thread once the old level is gone and before the new one is
  /// made (the host puts per-level state such as the fog back to its defaults).
  std::function<void()> beforeLevel;
  /// When set, the worker also builds the level's navmesh, with these settings.
  std::optional<NavMeshSettings> navigation;
  /// The running level's store, safe to use from the worker (required): the level's
  /// objects are built against it, so that they can run in the main scene.
  IAssets* assets = nullptr;
};

/// A navmesh the worker built (or read baked) from the level as its file makes it,
/// with the colliders it stands for (the running level may differ: kept objects, or
/// components that move colliders as they are created).
struct BuiltNavigation {
  NavMeshSource source;
  std::unique_ptr<NavigationMesh> mesh;
};

class LevelLoads : public ILevelLoading {
 public:
  LevelLoads(const ComponentRegistry& registry, LevelLoadSettings settings);
  ~LevelLoads() override;
  LevelLoads(const LevelLoads&) = delete;
  LevelLoads& operator=(const LevelLoads&) = delete;

  std::shared_ptr<const LoadOperation> LoadLevelAsync(std::string_view name) override;
  bool IsLoadingLevel() const override { return !queue_.empty(); }

  /// At a frame boundary: ends the front load if it is due and checked. Returns the
  /// level that replaced the current one, if one did.
  std::optional<LevelInfo> AtFrameBoundary(Scene& scene);
  /// Drops every load not yet ended (a restart, a level loaded at once); their operations end.
  /// A hold not yet used stays for the next load.
  void Abandon();
  /// The next load requested that is a load of its own (not one joining a pending load)
  /// stays in progress until `seconds` of real time, as the scene counts it, have passed
  /// since the frame it was asked for in (at the front of the queue), and ends at the first
  /// frame boundary after that; never sooner than it would end without the hold. Lets a
  /// headless run watch the loading screen through its cycle. 0 takes back a hold not yet used.
  void HoldNextLoad(double seconds) { nextHold_ = seconds; }
  /// The hold the next load will get (0: none).
  double NextHold() const { return nextHold_; }
  /// Problems of the last load that was refused (empty after one that started).
  const std::vector<LevelProblem>& LastProblems() const { return lastProblems_; }
  /// The navmesh the worker built for the level AtFrameBoundary just started (null if none).
  std::unique_ptr<BuiltNavigation> TakeBuiltNavigation() { return std::move(built_); }

 private:
  struct Checked {
    std::filesystem::path file;
    LevelInfo info;
    // The level as the worker built it; none of it has run. The scene refers to the host.
    std::unique_ptr<Host> host;
    std::unique_ptr<Scene> scene;
    std::vector<LevelProblem> problems;
    std::unique_ptr<BuiltNavigation> navigation;
  };
  struct Pending {
    std::string name;
    std::shared_ptr<LoadOperation> operation;
    std::future<Checked> checked;
    bool started = false;
    int boundaries = 0;
    // Seconds of real time the load stays in progress at least, and the scene's real time
    // at its first boundary at the front of the queue (the frame it was asked for in).
    double hold = 0;
    double since = 0;
  };
  void StartWorker(Pending& pending);
  Checked Check(const std::string& name);

  const ComponentRegistry& registry_;
  LevelLoadSettings settings_;
  std::deque<Pending> queue_;
  std::vector<LevelProblem> lastProblems_;
  std::unique_ptr<BuiltNavigation> built_;
  double nextHold_ = 0;
};

}  // namespace seeker
