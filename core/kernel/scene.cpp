#include "core/kernel/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/kernel/log.h"
#include "core/kernel/scratch_list.h"

namespace seeker {

namespace {
void CopyComponents(const SceneObject& object, std::vector<Component*>& out) {
  for (const auto& c : object.Components()) out.push_back(c.get());
}
}  // namespace

// -------------------------------------------------------------------- Scene

Scene::Scene(Host& host, std::uint64_t seed) : host_(host), random_(seed) {
  routines_.reserve(32);
  delayedCalls_.reserve(32);
  dueScratch_.reserve(32);
}

Scene::~Scene() {
  for (auto& e : routines_)
    if (e.coroutine) e.coroutine.destroy();
  routines_.clear();
  for (auto& o : objects_)
    if (o && !o->parent_) MarkDestroyed(*o);
  FlushDestroyed();
}

SceneObject& Scene::NewObject(std::string name, SceneObject* parent, bool isTemplate) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.objectIndex_ = static_cast<std::uint32_t>(objects_.size() - 1);
  o.isTemplate_ = isTemplate || (parent && parent->isTemplate_);
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  return o;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, false);
}

SceneObject& Scene::CreateTemplate(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, true);
}

void Scene::RegisterComponent(Component& c) {
  if (c.owner_->isTemplate_) return;
  ListComponent(c);
  if (batchDepth_ > 0) {
    batch_.push_back(&c);
    return;
  }
  RefreshEnabled(c);
}

void Scene::ListComponent(Component& c) {
  c.sceneIndex_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(&c);
  const ComponentType& type = c.GetType();
  bool frameStep = type.HasFrameStep(c);
  if (frameStep) {
    c.frameIndex_ = static_cast<std::uint32_t>(frameSteps_.size());
    frameSteps_.push_back({&c, type.FrameRunFor(c)});
  }
  // The per-frame step waits for the before-first-frame point too.
  if (frameStep || type.HasFirstFrameStep(c)) {
    c.startIndex_ = static_cast<std::uint32_t>(startQueue_.size());
    startQueue_.push_back(&c);
  }
  if (type.HasOverlayStep(c)) {
    c.overlayIndex_ = static_cast<std::uint32_t>(overlaySteps_.size());
    overlaySteps_.push_back(&c);
  }
}

void Scene::RefreshEnabled(Component& c) {
  if (!c.IsAlive() || c.destroyRequested_ || c.owner_->isTemplate_) return;
  bool active = c.owner_->ActiveInHierarchy();
  if (!active) {
    Disable(c);
    return;
  }
  if (!c.created_) {
    if (batchDepth_ > 0) return;  // EndBatch runs it with the rest of the batch
    c.created_ = true;
    c.OnCreate();
    if (!c.IsAlive()) return;
  }
  bool want = c.enabled_ && c.owner_->ActiveInHierarchy();
  if (want && !c.enabledState_) {
    c.enabledState_ = true;
    c.OnEnable();
  } else if (!want) {
    Disable(c);
  }
}

void Scene::Disable(Component& c) {
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  c.OnDisable();
}

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Walked from a copy in a borrowed list: a creation step may open and end a batch
  // of its own, and each list keeps its own room.
  ScratchList batch(*this);
  batch.List().assign(batch_.begin(), batch_.end());
  batch_.clear();
  for (Component* c : batch.List()) RefreshEnabled(*c);
}

void Scene::AdoptObjects(Scene& from) {
  if (&from == this) throw SceneError("A scene cannot adopt its own objects");
  // Whatever had run in `from` would have run against the wrong host and clock. So
  // every component of `from` must wait in its batch, in creation order: none made
  // before the batch opened, none destroyed since.
  bool untouched = from.batchDepth_ > 0 && from.routines_.empty() && from.delayedCalls_.empty() &&
                   from.delayedDestroys_.empty() && from.destroyQueue_.empty() &&
                   from.componentDestroyQueue_.empty() && from.objectHoles_ == 0 && from.componentHoles_ == 0 &&
                   from.batch_.size() == from.components_.size();
  for (std::size_t i = 0; untouched && i < from.batch_.size(); ++i)
    untouched = from.batch_[i] == from.components_[i] && !from.batch_[i]->created_;
  if (!untouched) throw SceneError("A scene can adopt objects only from a scene that has run nothing");
  BeginBatch();
  objects_.reserve(objects_.size() + from.objects_.size());
  for (std::unique_ptr<SceneObject>& o : from.objects_) {
    o->scene_ = this;
    // Templates' components too: they are in no batch, and copies are made from them.
    for (const std::unique_ptr<Component>& c : o->components_) c->time_ = &time_;
    o->objectIndex_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(o));
  }
  components_.reserve(components_.size() + from.components_.size());
  batch_.reserve(batch_.size() + from.batch_.size());
  for (Component* c : from.batch_) {
    c->sceneIndex_ = c->frameIndex_ = c->startIndex_ = c->overlayIndex_ = Component::kNoSlot;
    ListComponent(*c);
    batch_.push_back(c);
  }
  from.objects_.clear();
  from.components_.clear();
  from.frameSteps_.clear();
  from.startQueue_.clear();
  from.overlaySteps_.clear();
  from.batch_.clear();
  from.batchDepth_ = 0;
  EndBatch();
}

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && o->IsAlive() && !o->isTemplate_ && o->name_ == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

SceneObject* Scene::FindPath(std::string_view path) const {
  bool wantTemplate = !path.empty() && path.front() == '$';
  if (wantTemplate) path.remove_prefix(1);
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  SceneObject* current = nullptr;
  for (const auto& o : objects_) {
    if (o && o->IsAlive() && !o->parent_ && o->isTemplate_ == wantTemplate && o->name_ == head) {
      current = o.get();
      break;
    }
  }
  while (current && slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    current = current->FindChild(path.substr(0, slash));
  }
  return current;
}

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o && o->IsAlive() && !o->parent_ && !o->isTemplate_) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::TemplateRoots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o && o->IsAlive() && !o->parent_ && o->isTemplate_) out.push_back(o.get());
  return out;
}

namespace {
bool FiniteNotNegative(float f) { return f >= 0 && std::isfinite(f); }
std::string FormatFloat(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
  return text;
}
}  // namespace

bool Scene::SetTimeScale(float scale) {
  if (!FiniteNotNegative(scale)) {
    Log::Warning("Scene: the time scale " + FormatFloat(scale) +
                 " is refused (a time scale is a finite number, 0 or more); it stays " + FormatFloat(time_.timeScale));
    return false;
  }
  time_.timeScale = scale;
  return true;
}

void Scene::Frame(float unscaledDeltaTime) {
  if (!FiniteNotNegative(unscaledDeltaTime)) {
    if (!badStepTold_)
      Log::Warning("Scene: a frame step of " + FormatFloat(unscaledDeltaTime) +
                   " seconds is refused (a step is a finite number, 0 or more); the frame runs with 0");
    badStepTold_ = true;
    unscaledDeltaTime = 0;
  }
  if (!FiniteNotNegative(time_.timeScale)) {
    if (!badScaleTold_)
      Log::Warning("Scene: the time scale " + FormatFloat(time_.timeScale) +
                   " is refused (a time scale is a finite number, 0 or more); it is " + FormatFloat(goodTimeScale_) +
                   " again");
    badScaleTold_ = true;
    time_.timeScale = goodTimeScale_;
  }
  goodTimeScale_ = time_.timeScale;
  time_.unscaledDeltaTime = unscaledDeltaTime;
  // Finite both, their product may still not be (3e38 seconds at a scale of 2).
  time_.deltaTime = unscaledDeltaTime * time_.timeScale;
  if (!std::isfinite(time_.deltaTime)) {
    if (!badStepTold_)
      Log::Warning("Scene: a frame step of " + FormatFloat(unscaledDeltaTime) + " seconds at a time scale of " +
                   FormatFloat(time_.timeScale) + " is too large; the frame's scaled step is 0");
    badStepTold_ = true;
    time_.deltaTime = 0;
  }
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDeltaTime;
  time_.realtime += unscaledDeltaTime;
  ++time_.frameCount;
  // The cap on copies counts from here; its warning is given again only after a frame
  // that stayed under it.
  if (!copyCapHit_) copyCapTold_ = false;
  copyCapHit_ = false;
  copiedThisFrame_ = 0;

  // Only the components that exist now take part in steps 1 and 2: the lists are
  // walked by index up to these counts, and entries are only appended meanwhile.
  const std::size_t frameCount = frameSteps_.size();
  ++walkingLists_;
  StartPendingComponents(startQueue_.size());
  // In runs of components of one class, each run stepped by its type's own loop.
  for (std::size_t i = 0; i < frameCount;) {
    const ComponentType::FrameRun run = frameSteps_[i].run;
    std::size_t end = i + 1;
    if (run) {
      while (end < frameCount && frameSteps_[end].run == run) ++end;
      run(*this, i, end);
    } else if (Component* c = frameSteps_[i].component; c && c->RunsFrameStep()) {
      c->OnFrame();
    }
    i = end;
  }
  --walkingLists_;

  RunRoutines();
  RunDelayedCalls();

  for (auto& d : delayedDestroys_) {
    SceneObject* o = d.object.Get();
    if (o && d.due <= time_.time) {
      MarkDestroyed(*o);
      d.object.Reset();
    } else if (!o) {
      d.object.Reset();
    }
  }
  delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                        [](const DelayedDestroy& d) { return !d.object.WasSet(); }),
                         delayedDestroys_.end());
  FlushDestroyed();
}

std::size_t Scene::RunBeforeFirstFrameSteps() {
  ++walkingLists_;
  const std::size_t ran = StartPendingComponents(startQueue_.size());
  --walkingLists_;
  // Gaps left by what the steps destroyed at once close now: no frame is walking the lists.
  CompactLists();
  return ran;
}

std::size_t Scene::StartPendingComponents(std::size_t count) {
  std::size_t ran = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = startQueue_[i];
    if (c && c->IsAlive() && c->enabledState_ && !c->started_) {
      c->started_ = true;
      c->OnBeforeFirstFrame();
      ++ran;
    }
  }
  // Keeps those still waiting (disabled ones, and any added by the steps above), in order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    if (c->started_ || c->destroyRequested_) {
      c->startIndex_ = Component::kNoSlot;
      continue;
    }
    c->startIndex_ = static_cast<std::uint32_t>(kept);
    startQueue_[kept++] = c;
  }
  startQueue_.resize(kept);
  startHoles_ = 0;
  return ran;
}

void Scene::NotifyTriggerEnter(SceneObject& volume, Collider& other) {
  ScratchList targets(*this);
  CopyComponents(volume, targets.List());
  // Whatever their enabled flags: a switched-off component still hears its volume.
  if (!volume.ActiveInHierarchy()) return;
  for (Component* c : targets.List())
    if (c->IsAlive() && c->created_) c->OnTriggerEnter(other);
}

void Scene::NotifyTapRelease(SceneObject& object) {
  ScratchList targets(*this);
  CopyComponents(object, targets.List());
  for (Component* c : targets.List())
    if (c->IsAlive() && c->enabledState_) c->OnTapRelease();
}

void Scene::NotifyBecameInvisible(SceneObject& object) {
  ScratchList targets(*this);
  CopyComponents(object, targets.List());
  for (Component* c : targets.List())
    if (c->IsAlive() && c->created_) c->OnBecameInvisible();
}

void Scene::DrawOverlay(Overlay& overlay) {
  // Only the components that draw on it; those added meanwhile are appended past `count`.
  const std::size_t count = overlaySteps_.size();
  ++walkingLists_;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = overlaySteps_[i];
    if (c && c->IsAlive() && c->enabledState_) c->OnOverlay(overlay);
  }
  --walkingLists_;
}

void Scene::NotifyApplicationQuit() {
  const std::size_t count = components_.size();
  ++walkingLists_;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->IsAlive() && c->created_) c->OnApplicationQuit();
  }
  --walkingLists_;
}

}  // namespace seeker
