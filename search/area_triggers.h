#pragma once
// Small components of the 3D levels: fog areas, the subway switch, the fall-off
// respawn, the waypoint collector, and the bot marker.

#include <vector>

#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/kernel/scene.h"

namespace seeker {

/// Eases the scene's fog toward its own values once the player enters; one in charge at a time.
class FogTrigger : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// The trigger whose fog the scene is easing toward, or none.
  static inline Handle<FogTrigger> activeTrigger;

  Color fogColor{0, 0, 0, 1};
  float targetDensity = 0.01f;
  /// Each frame covers deltaTime * changeTimeSpeed (at most all) of the remaining difference.
  float changeTimeSpeed = 1;
  bool isColorChange = false;

  void StopUpdateFog();

  void OnBeforeFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void UpdateFog();
};

class SubwayTrigger : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  bool activeState = false;
  std::vector<Handle<SceneObject>> subwayObjects;
  std::vector<Handle<SceneObject>> deactivateObjects;

  void OnTriggerEnter(Collider& other) override;

 private:
  void Activate(bool flag);
};

/// Puts the player back at the object named "Respawn".
class Respawner : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  void OnBeforeFirstFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Handle<SceneObject> location;
};

class WaypointParent : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::vector<Handle<SceneObject>> waypoints;
  /// Collect from last to first.
  bool inverse = false;
};

/// Level tooling: collects numbered copies of the waypoints of its groups.
class CustomWaypoints : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::vector<Handle<SceneObject>> listWaypointParents;
  /// The copies, in collection order; owned.
  std::vector<Handle<SceneObject>> listWaypoints;

  void CollectWaypoints();
  void ShowWaypoints();
  void ClearWaypoints();
};

/// A marker with no behaviour.
class BotVisibility : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
};

}  // namespace seeker
