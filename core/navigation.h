#pragma once
// The navigation agent over the level's walkable-surface mesh. The host plans
// the path of every agent whose destination was set, between frames: a
// destination set during a frame has its path when a later frame reads it.

#include <span>
#include <vector>

#include "core/math.h"
#include "core/reflect.h"
#include "core/scene.h"

namespace seeker {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };
template <>
struct EnumNames<NavMeshPathStatus> {
  static constexpr std::string_view typeName = "NavMeshPathStatus";
  static constexpr EnumName names[] = {{"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2}};
};

/// A planned path: its status and its corner points, from the start to the end.
struct NavPath {
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  std::vector<Vector3> corners;
};

/// The walkable-surface mesh, a host service.
class INavigation {
 public:
  virtual ~INavigation() = default;
  /// Plans from `from` to `to`. Complete: the path reaches the mesh point nearest `to`;
  /// partial: `to` cannot be reached and the path ends as near as it gets; invalid:
  /// either end is too far off the mesh. Reuses `out`'s storage.
  virtual void Plan(Vector3 from, Vector3 to, NavPath& out) = 0;
  /// The nearest point on the mesh within `reach` units (horizontally; twice that
  /// vertically), if any.
  virtual bool NearestPoint(Vector3 point, float reach, Vector3& onMesh) = 0;
  /// Whether a mesh has been built for the level (checks of positions wait for it).
  virtual bool Ready() const = 0;
  /// Asks for `agent`'s path to be planned before the next frame.
  virtual void Request(class NavMeshAgent& agent) = 0;
};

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
  Vector3 Destination() const { return destination_; }

  /// Run by the host: plans the path now.
  void PlanNow(INavigation& navigation);

  void OnDisable() override;

 private:
  NavPath path_;
  Vector3 destination_;
  bool pending_ = false;
};

}  // namespace seeker
