#pragma once
// The walkable-surface mesh, a host service: path planning for navigation agents.

#include <string_view>
#include <vector>

#include "core/kernel/math.h"
#include "core/kernel/reflect.h"

namespace seeker {

class NavMeshAgent;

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
  virtual void Request(NavMeshAgent& agent) = 0;
};

}  // namespace seeker
