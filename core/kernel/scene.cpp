#include "core/kernel/scene.h"

#include <algorithm>

#include "core/kernel/log.h"

namespace seeker {

// ---------------------------------------------------------------- Transform

Transform* Transform::Parent() const {
  SceneObject* p = owner_.Parent();
  return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::LossyScale() const {
  Transform* p = Parent();
  return p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::Position() const {
  Transform* p = Parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  Transform* p = Parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Touch();
}

std::uint64_t Transform::Version() const {
  std::uint64_t v = version_;
  for (const SceneObject* o = owner_.Parent(); o; o = o->Parent()) v = std::max(v, o->GetTransform().version_);
  return v;
}

Quaternion Transform::Rotation() const {
  Transform* p = Parent();
  return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  Transform* p = Parent();
  localRotation_ = p ? (Quaternion::Inverse(p->Rotation()) * world).Normalized() : world;
  Touch();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 s = LossyScale();
  Vector3 v = Quaternion::Inverse(Rotation()) * (world - Position());
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::LookAt(const Transform& target, Vector3 worldUp) { LookAt(target.Position(), worldUp); }

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 dir = worldPoint - Position();
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 eulerDegrees) {
  localRotation_ = (localRotation_ * Quaternion::Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z)).Normalized();
  Touch();
}

// -------------------------------------------------------------- SceneObject

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  if (isTemplate_ || !activeSelf_) return false;
  return parent_ ? parent_->ActiveInHierarchy() : true;
}

namespace {
void CollectActiveSubtree(SceneObject& object, std::vector<Component*>& out) {
  for (const auto& c : object.Components()) out.push_back(c.get());
  for (auto* child : object.Children())
    if (child->ActiveSelf()) CollectActiveSubtree(*child, out);
}
}  // namespace

// Borrows one of the scene's reusable component lists for a scope.
class ScratchList {
 public:
  explicit ScratchList(Scene& scene) : scene_(scene) {
    std::size_t depth = scene_.scratchDepth_++;
    if (scene_.scratchLists_.size() <= depth) scene_.scratchLists_.resize(depth + 1);
    list_ = &scene_.scratchLists_[depth];
    list_->clear();
  }
  ~ScratchList() {
    list_->clear();
    --scene_.scratchDepth_;
  }
  std::vector<Component*>& List() { return *list_; }

 private:
  Scene& scene_;
  std::vector<Component*>* list_;
};

namespace {
void CopyComponents(const SceneObject& object, std::vector<Component*>& out) {
  for (const auto& c : object.Components()) out.push_back(c.get());
}
}  // namespace

void SceneObject::PropagateActive(bool wasActiveInHierarchy) {
  if (wasActiveInHierarchy == ActiveInHierarchy()) return;
  // Copy: enabled and disabled steps may add or remove components.
  ScratchList affected(*scene_);
  CollectActiveSubtree(*this, affected.List());
  for (Component* c : affected.List()) scene_->RefreshEnabled(*c);
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  PropagateActive(was);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("Cannot make \"" + Path() + "\" a child of its own descendant");
      return;
    }
  }
  Vector3 worldPos = transform_.Position();
  Quaternion worldRot = transform_.Rotation();
  bool was = ActiveInHierarchy();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_.Touch();
  if (worldPositionStays) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
  }
  PropagateActive(was);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->IsAlive() && c->name_ == name) return c;
  return nullptr;
}

Component* SceneObject::GetComponent(const ComponentType& type) const {
  for (const auto& c : components_)
    if (c->IsAlive() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

Component& SceneObject::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.Create();
  if (!c) throw SceneError("Component type " + type.Name() + " is abstract");
  return AddComponent(std::move(c));
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  scene_->RegisterComponent(c);
  return c;
}

void SceneObject::SetKeepAcrossLevels(bool keep) {
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  root->keepAcrossLevels_ = keep;
}

std::string SceneObject::Path() const {
  std::string path = name_;
  const SceneObject* o = this;
  while (o->parent_) {
    o = o->parent_;
    path = o->name_ + "/" + path;
  }
  return o->isTemplate_ ? "$" + path : path;
}

// ---------------------------------------------------------------- Component

Host& Component::GetHost() const { return owner_->GetScene().GetHost(); }
const Time& Component::GetTime() const { return owner_->GetScene().GetTime(); }
Random& Component::GetRandom() const { return owner_->GetScene().GetRandom(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->scene_->RefreshEnabled(*this);
}

void Component::StartRoutine(Routine routine, Component* methodOwner) {
  GetScene().StartRoutineEntry(*this, {}, std::move(routine), methodOwner);
}

void Component::StartRoutine(std::string_view name, Routine routine, Component* methodOwner) {
  GetScene().StartRoutineEntry(*this, name, std::move(routine), methodOwner);
}

namespace {
// The last parameterless operation (or routine) of that name. Walks the table in
// place: a repeating delayed call or routine chain must not allocate.
const OperationInfo* FindParameterless(const ComponentType& type, std::string_view name, bool routine) {
  const OperationInfo* op = nullptr;
  for (const OperationInfo& candidate : type.Operations())
    if (candidate.name == name && candidate.IsRoutine() == routine && candidate.parameters.empty()) op = &candidate;
  return op;
}
}  // namespace

bool Component::StartRoutine(std::string_view operationName) {
  const OperationInfo* op = FindParameterless(GetType(), operationName, true);
  if (!op) {
    Log::Error("No routine named \"" + std::string(operationName) + "\" on " + GetType().Name());
    return false;
  }
  GetScene().StartRoutineEntry(*this, operationName, op->makeRoutine(*this, {}), nullptr);
  return true;
}

void Component::StopRoutine(std::string_view name) {
  for (auto& e : GetScene().routines_)
    if (!e.stopped && e.name == name && e.host.Get() == this) Scene::EndRoutine(e);
}

void Component::StopAllRoutines() {
  for (auto& e : GetScene().routines_)
    if (!e.stopped && e.host.Get() == this) Scene::EndRoutine(e);
}

void Component::Invoke(std::string_view operationName, float seconds) {
  const OperationInfo* op = FindParameterless(GetType(), operationName, false);
  if (!op) {
    Log::Error("No parameterless operation named \"" + std::string(operationName) + "\" on " + GetType().Name());
    return;
  }
  Scene& scene = GetScene();
  scene.delayedCalls_.push_back({Handle<Component>(this), op, scene.time_.time + seconds, scene.delayedOrder_++});
}

void Component::CancelInvoke(std::string_view operationName) {
  for (auto& call : GetScene().delayedCalls_)
    if (call.operation && call.operation->name == operationName && call.target.Get() == this) call.operation = nullptr;
}

bool Component::IsInvoking(std::string_view operationName) const {
  for (const auto& call : GetScene().delayedCalls_)
    if (call.operation && call.operation->name == operationName && call.target.Get() == this) return true;
  return false;
}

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
    frameSteps_.push_back(&c);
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

namespace {
Object* Lookup(const std::vector<std::pair<const Object*, Object*>>& map, const Object* from) {
  for (const auto& [a, b] : map)
    if (a == from) return b;
  return nullptr;
}

Value Remap(Value v, const std::vector<std::pair<const Object*, Object*>>& map) {
  if (auto* o = v.As<SceneObject*>()) {
    if (Object* m = Lookup(map, *o)) return Value(static_cast<SceneObject*>(m));
    return v;
  }
  if (auto* c = v.As<Component*>()) {
    if (Object* m = Lookup(map, *c)) return Value(static_cast<Component*>(m));
    return v;
  }
  if (auto* list = std::get_if<ValueList>(&v.data)) {
    for (auto& e : *list) e = Remap(std::move(e), map);
    return v;
  }
  if (auto* bindings = std::get_if<ClickBindings>(&v.data)) {
    for (auto& b : *bindings) {
      if (Object* m = Lookup(map, b.target.Get())) b.target = Handle<Component>(static_cast<Component*>(m));
      for (auto& a : b.arguments) a = Remap(std::move(a), map);
    }
    return v;
  }
  return v;
}
}  // namespace

SceneObject& Scene::CopyTree(const SceneObject& original, SceneObject* parent, CopyTables& tables) {
  // The tree is listed before anything is made: a copy made inside the original (its
  // parent is the original or lies in it) must not be copied in turn. Depth first,
  // children in order: the order in which the copies are made and created.
  auto& nodes = tables.nodes;  // each with the place of its parent's copy
  constexpr std::size_t kRoot = SIZE_MAX;
  nodes.clear();
  tables.copies.clear();
  std::vector<std::pair<const SceneObject*, std::size_t>>& pending = tables.pending;
  pending.clear();
  pending.emplace_back(&original, kRoot);
  while (!pending.empty()) {
    const auto [node, parentAt] = pending.back();
    pending.pop_back();
    const std::size_t at = nodes.size();
    nodes.emplace_back(node, parentAt);
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
      if ((*it)->IsAlive()) pending.emplace_back(*it, at);
  }
  for (const auto& [node, parentAt] : nodes) {
    const SceneObject& from = *node;
    SceneObject& copy = NewObject(from.name_, parentAt == kRoot ? parent : tables.copies[parentAt], false);
    tables.copies.push_back(&copy);
    copy.tag_ = from.tag_;
    copy.activeSelf_ = from.activeSelf_;
    copy.transform_.SetLocalPosition(from.transform_.LocalPosition());
    copy.transform_.SetLocalRotation(from.transform_.LocalRotation());
    copy.transform_.SetLocalScale(from.transform_.LocalScale());
    tables.map.emplace_back(&from, &copy);
    for (const auto& c : from.components_) {
      if (!c->IsAlive()) continue;
      std::unique_ptr<Component> fresh = c->GetType().Create();
      if (!fresh) continue;
      fresh->enabled_ = c->enabled_;
      Component& added = copy.AddComponent(std::move(fresh));
      tables.map.emplace_back(c.get(), &added);
      tables.components.emplace_back(c.get(), &added);
    }
  }
  return *tables.copies.front();
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  // The copy tables are the scene's, reused from copy to copy (a trail lays a hundred
  // at once); a copy made while one is being made, by a field's setter, has its own.
  CopyTables own;
  const bool nested = copying_;
  CopyTables& tables = nested ? own : copyTables_;
  struct Reset {
    Scene& scene;
    bool nested;
    ~Reset() {
      if (nested) return;
      scene.copyTables_.map.clear();
      scene.copyTables_.components.clear();
      scene.copying_ = false;
    }
  } reset{*this, nested};
  copying_ = true;
  BeginBatch();
  SceneObject& copy = CopyTree(original, parent, tables);
  for (const auto& [from, to] : tables.components) {
    for (const FieldInfo& f : from->GetType().Fields()) f.set(*to, Remap(f.get(*from), tables.map));
  }
  EndBatch();
  return copy;
}

void Scene::MarkDestroyed(SceneObject& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  object.MarkDead();
  for (auto& c : object.components_) {
    c->destroyRequested_ = true;
    c->MarkDead();
  }
  for (auto* child : object.children_) MarkDestroyed(*child);
  if (!object.parent_ || !object.parent_->destroyRequested_) {
    object.queued_ = true;
    destroyQueue_.push_back(&object);
  }
}

void Scene::Destroy(SceneObject& object, float delaySeconds) {
  if (object.destroyRequested_) return;
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({Handle<SceneObject>(&object), time_.time + delaySeconds});
    return;
  }
  MarkDestroyed(object);
}

void Scene::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  component.MarkDead();
  componentDestroyQueue_.push_back(&component);
}

void Scene::DestroyLevelObjects() {
  for (auto& o : objects_)
    if (o && !o->parent_ && !o->keepAcrossLevels_) MarkDestroyed(*o);
  FlushDestroyed();
}

namespace {
void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (auto* child : object.Children()) CollectSubtree(*child, out);
}
}  // namespace

void Scene::Unlist(Component& c) {
  if (c.sceneIndex_ != Component::kNoSlot) {
    components_[c.sceneIndex_] = nullptr;
    ++componentHoles_;
  }
  if (c.frameIndex_ != Component::kNoSlot) {
    frameSteps_[c.frameIndex_] = nullptr;
    ++frameHoles_;
  }
  if (c.startIndex_ != Component::kNoSlot) {
    startQueue_[c.startIndex_] = nullptr;
    ++startHoles_;
  }
  if (c.overlayIndex_ != Component::kNoSlot) {
    overlaySteps_[c.overlayIndex_] = nullptr;
    ++overlayHoles_;
  }
  c.sceneIndex_ = c.frameIndex_ = c.startIndex_ = c.overlayIndex_ = Component::kNoSlot;
}

namespace {
// Drops the null entries of `list`, telling each kept entry its new slot.
template <class T, class Slot>
void Compact(std::vector<T>& list, std::size_t& holes, Slot slot) {
  if (holes == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    slot(*list[kept]) = static_cast<std::uint32_t>(kept);
    ++kept;
  }
  list.resize(kept);
  holes = 0;
}
}  // namespace

void Scene::CompactLists() {
  if (walkingLists_ > 0) return;
  Compact(objects_, objectHoles_, [](SceneObject& o) -> std::uint32_t& { return o.objectIndex_; });
  Compact(components_, componentHoles_, [](Component& c) -> std::uint32_t& { return c.sceneIndex_; });
  Compact(frameSteps_, frameHoles_, [](Component& c) -> std::uint32_t& { return c.frameIndex_; });
  Compact(startQueue_, startHoles_, [](Component& c) -> std::uint32_t& { return c.startIndex_; });
  Compact(overlaySteps_, overlayHoles_, [](Component& c) -> std::uint32_t& { return c.overlayIndex_; });
}

void Scene::DestroyNow(SceneObject& object) {
  // Reuses the scene's buffer; a destruction nested in a destroy step gets its own.
  std::vector<SceneObject*> subtree;
  subtree.swap(subtreeScratch_);
  subtree.clear();
  CollectSubtree(object, subtree);
  // A destroy step may add a component or a child to what is being destroyed: those
  // go too, after their own destroy steps (which run at most once each), until a pass
  // finds nothing new.
  for (int pass = 0; pass < 16; ++pass) {
    const std::size_t objects = subtree.size();
    std::size_t components = 0;
    for (std::size_t i = 0; i < subtree.size(); ++i) {
      SceneObject* o = subtree[i];
      if (!o->destroyRequested_) {
        o->destroyRequested_ = true;
        o->MarkDead();
      }
      for (std::size_t k = 0; k < o->components_.size(); ++k) {
        Component& c = *o->components_[k];
        if (!c.destroyRequested_) {
          c.destroyRequested_ = true;
          c.MarkDead();
        }
        RunDestroySteps(c);
      }
      components += o->components_.size();
    }
    subtree.clear();
    CollectSubtree(object, subtree);
    std::size_t now = 0;
    for (SceneObject* o : subtree) now += o->components_.size();
    if (subtree.size() == objects && now == components) break;
  }
  // Nothing may call into the destroyed components again.
  for (SceneObject* o : subtree) {
    if (o->queued_) {
      // Destroyed on its own earlier, and now with an ancestor.
      std::replace(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(destroyHead_), destroyQueue_.end(), o,
                   static_cast<SceneObject*>(nullptr));
      o->queued_ = false;
    }
    if (!componentDestroyQueue_.empty()) {
      for (auto& c : o->components_)
        componentDestroyQueue_.erase(
            std::remove(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), c.get()),
            componentDestroyQueue_.end());
    }
  }
  EndOrphanedRoutines();
  if (object.parent_) {
    auto& siblings = object.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    object.parent_ = nullptr;
  }
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) Unlist(*c);
  }
  for (SceneObject* o : subtree) {
    std::uint32_t slot = o->objectIndex_;
    objects_[slot].reset();
    ++objectHoles_;
  }
  subtree.clear();
  if (subtreeScratch_.capacity() < subtree.capacity()) subtreeScratch_.swap(subtree);
}

void Scene::RunDestroySteps(Component& c) {
  Disable(c);
  if (c.created_) {
    c.created_ = false;
    c.OnDestroy();
  }
}

void Scene::EndRoutine(RoutineEntry& e) {
  e.stopped = true;
  // A running routine is ended by Resume once its step returns.
  if (!e.running && e.coroutine) {
    e.coroutine.destroy();
    e.coroutine = {};
  }
}

void Scene::EndOrphanedRoutines() {
  for (auto& e : routines_)
    if (!e.stopped && e.Orphaned()) EndRoutine(e);
}

void Scene::FlushDestroyed() {
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    if (!componentDestroyQueue_.empty()) {
      std::vector<Component*> queue;
      queue.swap(componentDestroyQueue_);
      for (Component* c : queue) {
        RunDestroySteps(*c);
        // A routine frame may still point at the component: end it before the component goes.
        EndOrphanedRoutines();
        Unlist(*c);
        auto& owned = c->owner_->components_;
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                                   [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                    owned.end());
      }
      continue;
    }
    if (destroyHead_ == destroyQueue_.size()) {
      destroyQueue_.clear();
      destroyHead_ = 0;
      continue;
    }
    SceneObject* o = destroyQueue_[destroyHead_++];
    if (!o) continue;
    o->queued_ = false;
    DestroyNow(*o);
  }
  destroyQueue_.clear();
  destroyHead_ = 0;
  CompactLists();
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

void Scene::StartRoutineEntry(Component& host, std::string_view name, Routine routine, Component* methodOwner) {
  if (!routine.Valid() || !host.IsAlive()) return;
  RoutineEntry e;
  e.host = Handle<Component>(&host);
  if (methodOwner) e.methodOwner = Handle<Component>(methodOwner);
  e.name = std::string(name);
  e.coroutine = routine.Release();
  routines_.push_back(std::move(e));
  Resume(routines_.size() - 1);
}

void Scene::Resume(std::size_t index) {
  {
    RoutineEntry& e = routines_[index];
    e.running = true;
    Routine::HandleType h = e.coroutine;
    h.resume();
  }
  // The vector may have grown while the step ran.
  RoutineEntry& e = routines_[index];
  e.running = false;
  if (e.coroutine.done() || e.stopped) {
    EndRoutine(e);
    return;
  }
  auto& p = e.coroutine.promise();
  if (p.wait == RoutineWait::Seconds) e.due = time_.realtime + p.seconds;
  if (p.wait == RoutineWait::EndOfFrame) e.readyFrame = inRoutinePhase_ ? time_.frameCount + 1 : time_.frameCount;
}

void Scene::RunRoutines() {
  inRoutinePhase_ = true;
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.coroutine) continue;
    if (e.stopped || e.Orphaned()) {
      EndRoutine(e);
      continue;
    }
    auto& p = e.coroutine.promise();
    bool due = false;
    switch (p.wait) {
      case RoutineWait::Seconds: due = time_.realtime >= e.due; break;
      case RoutineWait::EndOfFrame: due = time_.frameCount >= e.readyFrame; break;
      case RoutineWait::LevelLoad: due = !p.load || p.load->IsDone(); break;
      case RoutineWait::None: due = true; break;
    }
    if (due) Resume(i);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.coroutine; }),
                  routines_.end());
  inRoutinePhase_ = false;
}

void Scene::RunDelayedCalls() {
  dueScratch_.clear();
  for (auto& call : delayedCalls_) {
    if (!call.operation) continue;
    if (!call.target) {
      call.operation = nullptr;
      continue;
    }
    if (call.due <= time_.time) dueScratch_.emplace_back(call.due, call.order);
  }
  std::sort(dueScratch_.begin(), dueScratch_.end());
  for (const auto& [due, order] : dueScratch_) {
    for (auto& call : delayedCalls_) {
      if (call.order != order || !call.operation) continue;
      const OperationInfo* op = call.operation;
      Component* target = call.target.Get();
      call.operation = nullptr;
      if (target) op->invoke(*target, {});
      break;
    }
  }
  delayedCalls_.erase(std::remove_if(delayedCalls_.begin(), delayedCalls_.end(),
                                     [](const DelayedCall& c) { return !c.operation; }),
                      delayedCalls_.end());
}

void Scene::Frame(float unscaledDeltaTime) {
  time_.unscaledDeltaTime = unscaledDeltaTime;
  time_.deltaTime = unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDeltaTime;
  time_.realtime += unscaledDeltaTime;
  ++time_.frameCount;

  // Only the components that exist now take part in steps 2 and 3: the lists are
  // walked by index up to these counts, and entries are only appended meanwhile.
  const std::size_t frameCount = frameSteps_.size();
  ++walkingLists_;
  StartPendingComponents(startQueue_.size());
  for (std::size_t i = 0; i < frameCount; ++i) {
    Component* c = frameSteps_[i];
    if (c && c->IsAlive() && c->enabledState_ && c->started_) c->OnFrame();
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

void Scene::StartPendingComponents(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = startQueue_[i];
    if (c && c->IsAlive() && c->enabledState_ && !c->started_) {
      c->started_ = true;
      c->OnBeforeFirstFrame();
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
