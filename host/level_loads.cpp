#include "host/level_loads.h"

#include <chrono>
#include <stdexcept>

#include "core/kernel/host.h"
#include "core/kernel/log.h"
#include "core/services/asset_store.h"
#include "host/level_names.h"

namespace seeker {

LevelLoads::LevelLoads(const ComponentRegistry& registry, LevelLoadSettings settings)
    : registry_(registry), settings_(std::move(settings)) {
  if (!settings_.assets) throw std::invalid_argument("level loads need the running level's asset store");
}

LevelLoads::~LevelLoads() {
  for (Pending& p : queue_)
    if (p.checked.valid()) p.checked.wait();
}

void LevelLoads::Abandon() {
  for (Pending& p : queue_) {
    if (p.checked.valid()) p.checked.wait();
    p.operation->Finish();
  }
  queue_.clear();
}

std::shared_ptr<const LoadOperation> LevelLoads::LoadLevelAsync(std::string_view name) {
  // A second tap on the same button while its load waits would load the level twice
  // over; a request after a load of another level is a load of its own.
  if (!queue_.empty() && queue_.back().name == name) return queue_.back().operation;
  Pending& p = queue_.emplace_back();
  p.name = std::string(name);
  p.operation = std::make_shared<LoadOperation>();
  p.hold = nextHold_;
  nextHold_ = 0;
  if (queue_.size() == 1) StartWorker(p);
  return p.operation;
}

void LevelLoads::StartWorker(Pending& pending) {
  pending.started = true;
  pending.checked = std::async(std::launch::async, &LevelLoads::Check, this, pending.name);
}

LevelLoads::Checked LevelLoads::Check(const std::string& name) {
  Checked c;
  try {
    c.file = ResolveLevelName(settings_.levelsDir, name);
    c.host = std::make_unique<Host>();
    c.host->Provide<IAssets>(settings_.assets);
    c.scene = std::make_unique<Scene>(*c.host);
    // The batch is never ended here: the components are made and their fields set
    // and checked, but none of them is created or run until the running scene
    // adopts them.
    c.scene->BeginBatch();
    c.info = LoadLevelFile(*c.scene, registry_, settings_.assets, c.file);
    if (settings_.navigation) {
      c.navigation = std::make_unique<BuiltNavigation>();
      c.navigation->mesh = std::make_unique<NavigationMesh>(*settings_.navigation);
      c.navigation->mesh->BuildForLevel(*c.scene, c.file, c.navigation->source);
      if (const std::string& why = c.navigation->mesh->Problem(); !why.empty())
        c.problems.push_back(LevelProblem{c.file.string(), "", "", "", why});
    }
  } catch (const LevelError& e) {
    c.problems = e.Problems();
  } catch (const std::exception& e) {
    c.problems.push_back(LevelProblem{c.file.string(), "", "", "", e.what()});
  }
  // A refused level is thrown away here, not on the main thread.
  if (!c.problems.empty()) c.scene.reset();
  return c;
}

std::optional<LevelInfo> LevelLoads::AtFrameBoundary(Scene& scene) {
  if (queue_.empty()) return std::nullopt;
  Pending& front = queue_.front();
  ++front.boundaries;
  const double now = scene.GetTime().realtime;
  if (front.boundaries == 1) front.since = now;
  // Real time is a sum of float frame steps: a hold of whole frames must not miss by a rounding.
  if (front.hold > 0 && now - front.since < front.hold - 1e-6) return std::nullopt;
  if (settings_.deterministic) {
    if (front.boundaries < 2) return std::nullopt;
    front.checked.wait();
  } else if (front.checked.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return std::nullopt;
  }
  Checked c = front.checked.get();
  built_.reset();
  std::optional<LevelInfo> started;
  if (c.problems.empty()) {
    scene.DestroyLevelObjects();
    if (settings_.beforeLevel) settings_.beforeLevel();
    try {
      scene.AdoptObjects(*c.scene);
      started = std::move(c.info);
      built_ = std::move(c.navigation);
    } catch (const std::exception& e) {
      // A creation step that throws: the load ends here (the old level is gone already).
      c.problems.push_back(LevelProblem{c.file.string(), "", "", "", e.what()});
    }
  }
  for (const LevelProblem& p : c.problems) Log::Error("Level \"" + front.name + "\" not loaded: " + p.ToString());
  lastProblems_ = std::move(c.problems);
  front.operation->Finish();
  queue_.pop_front();
  if (!queue_.empty()) StartWorker(queue_.front());
  return started;
}

}  // namespace seeker
