#pragma once
// Scene objects, their transforms and components, and the scene that drives
// their lifecycle frame by frame.
//
// A component's creation and enabled steps run when it is added (or, in a level
// load's batch, when the batch ends), never inside a frame. One frame (Scene::Frame):
//   1. before-first-frame steps of components that are enabled and have not had one
//   2. the per-frame step of every enabled component on an active object
//   3. resumable routines and delayed calls that are due
//   4. destructions requested during the frame
// Steps 1 and 2 run over the components that existed when the frame began, so
// adding or removing components mid-frame never breaks the loop. Components whose
// type has no before-first-frame or per-frame step are not visited at all.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/component_pool.h"
#include "core/kernel/host.h"
#include "core/kernel/math.h"
#include "core/kernel/object.h"
#include "core/kernel/random.h"
#include "core/kernel/reflect.h"
#include "core/kernel/routine.h"
#include "core/kernel/slot.h"

namespace seeker {

class Component;
class Scene;
class SceneObject;
class Collider;
class Overlay;

struct Time {
  float deltaTime = 0;          ///< seconds of this frame, scaled by timeScale
  float unscaledDeltaTime = 0;  ///< seconds of this frame, unscaled
  float timeScale = 1;          ///< the global time scale; 0 stops every scaled timer
  double time = 0;              ///< scaled seconds since the scene started
  double unscaledTime = 0;      ///< unscaled seconds since the scene started
  double realtime = 0;          ///< seconds of real time since the scene started
  std::int64_t frameCount = 0;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; Touch(); }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q; Touch(); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; Touch(); }
  /// All three local parts at once, one change (a copy takes its original's).
  void SetLocal(Vector3 position, Quaternion rotation, Vector3 scale) {
    localPosition_ = position;
    localRotation_ = rotation;
    localScale_ = scale;
    Touch();
  }
  /// Grows whenever this transform or one above it changes (or is re-parented):
  /// what the world was synchronised to can be compared with it cheaply.
  std::uint64_t Version() const;
  /// The product of the local scales up the parent chain.
  Vector3 LossyScale() const;
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }

  /// Turns so that the forward (+z) axis points at `target`'s position.
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up());
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  SceneObject& Owner() const { return owner_; }
  Transform* Parent() const;

 private:
  friend class SceneObject;
  void Touch() { version_ = changeCounter_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Shared by every scene: a level load's worker builds objects in a scene of its own
  // while the main thread moves the running level's.
  static inline std::atomic<std::uint64_t> changeCounter_{0};

  SceneObject& owner_;
  std::uint64_t version_ = 0;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
};

class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and every parent active: only then do its components run.
  bool ActiveInHierarchy() const;
  /// Runs the enabled or disabled steps of the components whose state changes.
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  SceneObject* Parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world position and rotation are kept.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  std::span<SceneObject* const> Children() const { return children_; }
  /// The child with this name, or null.
  SceneObject* FindChild(std::string_view name) const;

  std::span<const std::unique_ptr<Component>> Components() const { return components_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;
  Component* GetComponent(const ComponentType& type) const;
  /// Adds a component; outside a level load its creation (and enabled) step runs at once.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(T::StaticType()));
  }
  Component& AddComponent(const ComponentType& type);
  Component& AddComponent(std::unique_ptr<Component> component);

  Scene& GetScene() const { return *scene_; }
  /// Template objects are never run; copies are made from them.
  bool IsTemplate() const { return isTemplate_; }
  /// Survives level loads (the keep-across-levels option).
  bool KeepAcrossLevels() const { return keepAcrossLevels_; }
  void SetKeepAcrossLevels(bool keep);
  /// "Root/Child/Grandchild", or "$Template/Child" inside a template.
  std::string Path() const;

 private:
  friend class Scene;
  friend class Component;
  void PropagateActive(bool wasActiveInHierarchy);

  Scene* scene_;  // changes only when a scene adopts the object (AdoptObjects)
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  bool keepAcrossLevels_ = false;
  bool destroyRequested_ = false;
  bool queued_ = false;  // waits in the scene's destroy queue
  std::uint32_t objectIndex_ = 0;  // in the scene's object list
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Components live in the pools of their types (see component_pool.h): a type's
  // factory makes them with `new (pool) T()`, and any other `new` of a component
  // takes a slot of the pool of its size. Deleting one gives its slot back.
  static void* operator new(std::size_t size) { return ComponentPool::OfSize(size).Allocate(); }
  static void* operator new(std::size_t, ComponentPool& pool) { return pool.Allocate(); }
  static void operator delete(void* slot, std::size_t size) noexcept { ComponentPool::ReleaseAny(slot, size); }
  // Only when a constructor throws inside `new (pool) T()`.
  static void operator delete(void* slot, ComponentPool& pool) noexcept { pool.Release(slot); }
  // Slots are aligned as the heap's are: an over-aligned component type does not compile.
  static void* operator new(std::size_t, std::align_val_t) = delete;

  virtual const ComponentType& GetType() const = 0;

  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const { return owner_->GetTransform(); }
  Scene& GetScene() const { return owner_->GetScene(); }
  Host& GetHost() const;
  /// The frame's time, read straight from the component (its scene's, kept when the
  /// component is added and when another scene adopts its object).
  const Time& GetTime() const { return *time_; }
  Random& GetRandom() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and on an active object: the per-frame step runs.
  bool IsActiveAndEnabled() const { return enabledState_; }

  /// Starts a routine hosted by this component; its first step runs now. When the
  /// routine is a method of another component, pass it too: the routine then also
  /// ends when that one is destroyed.
  void StartRoutine(Routine routine, Component* methodOwner = nullptr);
  /// Starts the routine operation of this name (of this component), stoppable by that name.
  bool StartRoutine(std::string_view operationName);
  /// Starts `routine` hosted by this component under a name, stoppable by that name.
  void StartRoutine(std::string_view name, Routine routine, Component* methodOwner = nullptr);
  /// Stops every routine started on this component under that name.
  void StopRoutine(std::string_view name);
  void StopAllRoutines();

  /// Runs the parameterless operation of this name after `seconds` of scaled game time.
  void Invoke(std::string_view operationName, float seconds);
  /// Cancels every pending delayed call of that name on this component.
  void CancelInvoke(std::string_view operationName);
  bool IsInvoking(std::string_view operationName) const;

  // Lifecycle steps, run by the scene.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnBeforeFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTapRelease() {}
  virtual void OnBecameInvisible() {}
  virtual void OnOverlay(Overlay& overlay) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

 private:
  friend class Scene;
  friend class SceneObject;
  template <class T>
  friend void detail::StepFrameRun(Scene& scene, std::size_t begin, std::size_t end);
  /// Takes its per-frame step this frame (the frame loop's test).
  bool RunsFrameStep() const { return IsAlive() && enabledState_ && started_; }
  SceneObject* owner_ = nullptr;
  const Time* time_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool enabledState_ = false;
  bool started_ = false;
  bool destroyRequested_ = false;
  // Slots in the scene's lists (kNoSlot: not in that list), so that a component
  // leaves them in constant time.
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;
  std::uint32_t sceneIndex_ = kNoSlot;
  std::uint32_t frameIndex_ = kNoSlot;
  std::uint32_t startIndex_ = kNoSlot;
  std::uint32_t overlayIndex_ = kNoSlot;
};

/// Thrown by the scene only for programming faults (never by game operations).
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The most objects that copies may make in one frame (between the starts of two
/// frames), across the scene. A real level copies a few hundred at most (a trail of
/// footsteps); a copy that copies itself would grow without bound.
inline constexpr std::size_t kMaxCopiedObjectsPerFrame = 5000;
/// The most copies nested inside one another (a copy's creation step copying again).
inline constexpr int kMaxCopyNesting = 64;

class Scene {
 public:
  explicit Scene(Host& host, std::uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Host& GetHost() const { return host_; }
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Random& GetRandom() { return random_; }

  /// A new, active scene object (a root when parent is null).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// A template object, from which copies are made; it never runs.
  SceneObject& CreateTemplate(std::string name, SceneObject* parent = nullptr);
  /// Copies an object tree with its components and their field values; references
  /// that point inside the original point inside the copy. Null, with nothing made,
  /// when the copy would take the objects copied this frame past
  /// kMaxCopiedObjectsPerFrame, or copies made by copies' creation steps nest deeper
  /// than kMaxCopyNesting: copies that copy themselves stop there, with a warning.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  /// Makes an earlier copy of `original` as a new copy would be, in place: below its root,
  /// names, tags, active flags and local transforms, and on every object the components'
  /// enabled flags and field values (references into `original` taken to their places in
  /// `copy`). The root keeps its name, parent, transform and active flag. Objects made or
  /// reused this way take no creation step again. Returns false, changing nothing, when
  /// `copy` no longer has the shape of `original` (objects or component types differ).
  bool CopyInto(const SceneObject& original, SceneObject& copy);

  /// Destroys at the end of this frame (with `delaySeconds`, that much scaled game time later).
  /// Handles to the object and its components read empty from the moment it is destroyed.
  void Destroy(SceneObject& object, float delaySeconds = 0);
  void Destroy(Component& component);
  /// Destroys every object that is not kept across levels (a level load), at once:
  /// call it between frames only.
  void DestroyLevelObjects();

  /// The first active object of that name, or null.
  SceneObject* Find(std::string_view name) const;
  /// An object by path ("A/B/C"; "$T/C" for template objects), active or not.
  SceneObject* FindPath(std::string_view path) const;
  std::vector<SceneObject*> Roots() const;
  std::vector<SceneObject*> TemplateRoots() const;

  /// While a batch is open (a level load), new components wait for EndBatch, which
  /// runs every creation and enabled step before any before-first-frame step.
  void BeginBatch();
  void EndBatch();

  /// Moves every object of `from` (templates too) into this scene, as a level load
  /// would have made them here, then runs their creation and enabled steps. `from`
  /// must have had a batch open since its first object and have run nothing
  /// (a level load's worker builds the level in such a scene); it is left empty.
  /// Handles and references between the moved objects stay valid.
  void AdoptObjects(Scene& from);

  /// Advances one frame of `unscaledDeltaTime` seconds (the scaled step is that times the time
  /// scale). A step that is not a finite number >= 0 runs as 0, and a time scale written
  /// so (through GetTime) is put back to the last good one, each with a warning (once):
  /// one bad number must not carry into every timer and position of the scene.
  void Frame(float unscaledDeltaTime);
  /// Sets the time scale; false, with a warning and nothing changed, unless it is a
  /// finite number >= 0.
  bool SetTimeScale(float scale);
  /// Runs step 1 of a frame alone: the before-first-frame steps of the components waiting for
  /// theirs, with no time passing and no per-frame step. The next frame starts none of them
  /// again; what they asked to destroy goes at that frame's end, as it would have. Returns how
  /// many ran.
  std::size_t RunBeforeFirstFrameSteps();

  // Notifications from physics, input and the overlay, between frames.
  void NotifyTriggerEnter(SceneObject& volume, Collider& other);
  void NotifyTapRelease(SceneObject& object);
  void NotifyBecameInvisible(SceneObject& object);
  void DrawOverlay(Overlay& overlay);
  void NotifyApplicationQuit();

  /// Every component, in creation order (destroyed ones are gone after the frame's end).
  std::span<Component* const> AllComponents() const { return components_; }
  std::size_t ObjectCount() const { return objects_.size() - objectHoles_; }
  std::size_t PendingRoutineCount() const { return routines_.size(); }
  std::size_t PendingDelayedCallCount() const { return delayedCalls_.size(); }

 private:
  friend class SceneObject;
  friend class Component;
  template <class T>
  friend void detail::StepFrameRun(Scene& scene, std::size_t begin, std::size_t end);

  struct RoutineEntry {
    Handle<Component> host;
    Handle<Component> methodOwner;
    std::string name;
    Routine::HandleType coroutine;
    double due = 0;
    std::int64_t readyFrame = 0;
    bool running = false;
    bool stopped = false;
    /// Its host, or the component whose method it is, is gone.
    bool Orphaned() const { return !host || (methodOwner.WasSet() && !methodOwner); }
  };
  struct DelayedCall {
    Handle<Component> target;
    const OperationInfo* operation = nullptr;
    double due = 0;
    std::uint64_t order = 0;
  };
  struct DelayedDestroy {
    Handle<SceneObject> object;
    double due = 0;
  };

  SceneObject& NewObject(std::string name, SceneObject* parent, bool isTemplate);
  void RegisterComponent(Component& component);
  /// Puts a component into the lists that its type's steps need.
  void ListComponent(Component& component);
  void RefreshEnabled(Component& component);
  void Disable(Component& component);
  void StartRoutineEntry(Component& host, std::string_view name, Routine routine, Component* methodOwner);
  void Resume(std::size_t index);
  void RunRoutines();
  void RunDelayedCalls();
  void FlushDestroyed();
  void DestroyNow(SceneObject& object);
  /// Destroys the frames of routines whose host or method owner is gone.
  void EndOrphanedRoutines();
  static void EndRoutine(RoutineEntry& entry);
  void RunDestroySteps(Component& component);
  void MarkDestroyed(SceneObject& object);
  /// Takes a component out of the scene's lists (it is about to be freed).
  void Unlist(Component& component);
  /// Closes the gaps that destroyed objects and components left, unless the frame
  /// steps are walking the lists (then the frame's end does it).
  void CompactLists();
  std::size_t StartPendingComponents(std::size_t count);
  // What Instantiate copied to what, and its lists of the tree being copied.
  struct CopyTables {
    std::vector<std::pair<const Object*, Object*>> map;
    std::vector<std::pair<const Component*, Component*>> components;
    std::vector<std::pair<const SceneObject*, std::size_t>> nodes;
    std::vector<std::pair<const SceneObject*, std::size_t>> pending;
    std::vector<SceneObject*> copies;
  };
  /// Lists the tree of `original` into `tables.nodes` (the copy's objects, in order).
  static void ListTree(const SceneObject& original, CopyTables& tables);
  SceneObject& CopyTree(SceneObject* parent, CopyTables& tables);
  /// False (with the warning, once) when a copy of `objects` more may not be made.
  bool MayCopy(std::size_t objects);

  Host& host_;
  Time time_;
  Random random_;
  // The lists below may hold null entries (gaps left by destroyed objects and
  // components) only while destructions are flushed; CompactLists closes them.
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::size_t objectHoles_ = 0;
  std::vector<Component*> components_;
  std::size_t componentHoles_ = 0;
  // Components whose type has a per-frame step, in creation order, each with its
  // type's run stepper (null: called through the virtual table).
  struct FrameEntry {
    Component* component = nullptr;
    ComponentType::FrameRun run = nullptr;
    explicit operator bool() const { return component != nullptr; }
    Component& operator*() const { return *component; }
  };
  std::vector<FrameEntry> frameSteps_;
  std::size_t frameHoles_ = 0;
  // Components that have not had their before-first-frame step yet, in creation order.
  std::vector<Component*> startQueue_;
  std::size_t startHoles_ = 0;
  // Components whose type draws on the overlay, in creation order.
  std::vector<Component*> overlaySteps_;
  std::size_t overlayHoles_ = 0;
  // While the frame steps walk the lists by index, gaps stay open.
  int walkingLists_ = 0;
  std::vector<Component*> batch_;
  int batchDepth_ = 0;
  std::vector<RoutineEntry> routines_;
  std::vector<DelayedCall> delayedCalls_;
  std::uint64_t delayedOrder_ = 0;
  std::vector<DelayedDestroy> delayedDestroys_;
  // Raw pointers: the objects are marked dead (handles read empty) but stay
  // allocated until the flush at the frame's end.
  std::vector<SceneObject*> destroyQueue_;
  std::size_t destroyHead_ = 0;  // the next entry of destroyQueue_ to destroy
  std::vector<Component*> componentDestroyQueue_;
  std::vector<SceneObject*> subtreeScratch_;
  // Instantiate's tables, in use while copying_.
  CopyTables copyTables_;
  bool copying_ = false;
  int copyNesting_ = 0;
  // The last time scale a frame ran with; whether a bad step or scale has been told.
  float goodTimeScale_ = 1;
  bool badStepTold_ = false;
  bool badScaleTold_ = false;
  // Objects copies made since the frame began; whether the warning of the cap was given
  // (again only after a frame that stayed under it).
  std::size_t copiedThisFrame_ = 0;
  bool copyCapHit_ = false;
  bool copyCapTold_ = false;
  std::vector<std::pair<double, std::uint64_t>> dueScratch_;
  bool inRoutinePhase_ = false;
  // Reusable copies of component lists, one per nesting depth (a deque, so that
  // nested borrows keep references valid): switching objects on and off and
  // notifying components allocate nothing once these have grown.
  std::deque<std::vector<Component*>> scratchLists_;
  std::size_t scratchDepth_ = 0;
  friend class ScratchList;
};

template <class T>
void detail::StepFrameRun(Scene& scene, std::size_t begin, std::size_t end) {
  // Read from the list at each step: a step may add components (and the list move).
  for (std::size_t i = begin; i < end; ++i) {
    Component* c = scene.frameSteps_[i].component;
    if (c && c->RunsFrameStep()) static_cast<T*>(c)->T::OnFrame();
  }
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : children_)
    if (auto* t = child->GetComponentInChildren<T>()) return t;
  return nullptr;
}

/// Switches a referenced object on or off; does nothing once the object is gone.
inline void SetActive(const Handle<SceneObject>& object, bool active) {
  if (SceneObject* o = object.Get()) o->SetActive(active);
}

/// The keep-across-levels option at creation: if the slot already holds a live
/// instance, destroys the newcomer's scene object and returns false; otherwise marks
/// the owner to survive level loads, takes the slot and returns true. (Marked first,
/// a newcomer below a root would leave that root kept, one more each visit.)
template <class T>
bool ClaimKeptInstance(InstanceSlot<T>& slot, T* self) {
  if (T* held = slot.Get(); held && held != self) {
    self->GetScene().Destroy(self->Owner());
    return false;
  }
  self->Owner().SetKeepAcrossLevels(true);
  slot.Set(self);
  return true;
}

}  // namespace seeker
