#pragma once
// The navigation agent over the level's walkable-surface mesh. The host plans
// the path of every agent whose destination was set, between frames: a
// destination set during a frame has its path when a later frame reads it.

#include <span>
#include <vector>

#include "core/kernel/math.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/navigation.h"

namespace seeker {

/// Plans paths from its object's position; the game's agents plan but do not walk
/// once stopped. Switching it off drops its path.
class NavMeshAgent : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  bool isStopped = false;

  void Stop() { isStopped = true; }
  /// Sets the destination; the path follows before the next frame.
  bool SetDestination(Vector3 destination);
  NavMeshPathStatus PathStatus() const { return path_.status; }
  std::span<const Vector3> Corners() const { return path_.corners; }
  bool PathPending() const { return pending_; }

  /// Run by the host: plans the path now.
  void PlanNow(INavigation& navigation);

  void OnDisable() override;

 private:
  NavPath path_;
  Vector3 destination_;
  bool pending_ = false;
};

}  // namespace seeker
