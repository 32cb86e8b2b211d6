#pragma once
// Triangles of the shapes colliders stand for, shared by the collision world and
// the navmesh builder.

#include <vector>

#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/kernel/math.h"

namespace seeker {

struct TriangleSoup {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  ///< three per triangle, counter-clockwise seen from outside
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

/// Appends the unit shape a MeshRenderer draws (box of 1, plane and quad of 1 x 1,
/// cylinder and sphere of diameter 1), scaled by `scale`, in the object's local frame.
void AppendUnitShape(ShapeKind kind, Vector3 scale, TriangleSoup& out);

/// Appends a collider's shape in world space (spheres and capsules as boxes, for
/// the navmesh). Returns false for a MeshCollider with no MeshRenderer beside it.
bool AppendColliderTriangles(const Collider& collider, TriangleSoup& out);

}  // namespace seeker
