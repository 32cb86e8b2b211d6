#pragma once
// The footstep trail to the hidden bot: a target at a suitable distance, a path
// over the navmesh, footsteps every 2.2 units dropped onto the ground, and a
// hidden bot at the far end. A found bot asks for a new trail.

#include <vector>

#include "core/components/navigation.h"
#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/kernel/routine.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

/// The component every footstep carries.
class Steps : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<SpriteRenderer> spriteRenderer;
};

class PathCreater : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<PathCreater> Instance;

  /// Units between footsteps along a leg of the path.
  static constexpr float kStepSpacing = 2.2f;
  /// Footsteps taken from each end of the trail.
  static constexpr int kTrim = 5;

  Handle<NavMeshAgent> NMA;
  Handle<SceneObject> target;
  /// Candidates for the start (one is used up) and for the targets. [Limit: >= 2 entries]
  std::vector<Handle<SceneObject>> positions;
  bool isEndPath = false;
  std::vector<Vector3> points;
  /// The footsteps from the player's end toward the bot; owned.
  std::vector<Handle<SceneObject>> steps;
  Handle<SceneObject> stepPrefab;
  /// The footprint of each bot kind, indexed like the bot's models.
  std::vector<Handle<Sprite>> spriteSteps;
  /// Layers that count as ground for the footsteps (bits of 1 << layer).
  int layerRaycast = static_cast<int>(LayerBit(Layer::Ground) | LayerBit(Layer::Default));
  Handle<SceneObject> botPrefab;
  Handle<SceneObject> stepsParent;

  void Init();
  Routine Init_Cor();

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

  /// Takes a bot that is done with (found, and out of view) to stand at the end of a
  /// later trail: switched off until then, and gone to any handle taken to it before.
  void PutAwayBot(SceneObject& bot);

 private:
  void UpdateSpriteSteps(int _index);
  /// Adds the footstep points of one leg to the trail being worked out.
  void PathCreate(Vector3 v1, Vector3 v2);
  /// Trims the trail's start and drops its points onto the ground.
  void FixSteps();
  void SetTarget(bool windowed);
  /// Switches the footsteps off and keeps them for the next trail.
  void PutAwaySteps();
  /// A footstep (or bot) for the trail being laid: one put away, made as a new copy of
  /// `prefab` would be, or else a new copy. Null when none can be made.
  SceneObject* NextStep(SceneObject& prefab, std::size_t& reused);
  SceneObject* NextBot(SceneObject& prefab);

  int countError = 0;
  bool startInit = true;
  /// Trails too short to lay, in a row since the last Init.
  int shortTrails = 0;
  RaycastHit hit;
  /// The trail being laid, as points and turns, before its footsteps are made.
  std::vector<Vector3> trail_;
  std::vector<Quaternion> turns_;
  /// Footsteps of earlier trails, switched off, in the order they lie under their parent,
  /// and bots done with: laid again instead of copied anew.
  std::vector<Handle<SceneObject>> spareSteps_;
  std::vector<Handle<SceneObject>> spareBots_;
};

}  // namespace seeker
