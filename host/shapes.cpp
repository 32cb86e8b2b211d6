/*
 * Builds triangles for colliders and unit render shapes and appends them to a caller's soup. Small
 * helpers lay out geometry around the local origin; the collider path then moves only the vertices
 * it has just added into world space. Indices count from the soup's current vertex total, so many
 * shapes can share one soup.
 */
#include "host/shapes.h"

#include <cmath>

namespace seeker {

namespace {

// Corners run counter-clockwise seen from the front, and both triangles keep that order. With 8
// vertices already present, the indices are 8, 9, 10 and 8, 10, 11.
void Quad(TriangleSoup& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  const int base = static_cast<int>(out.vertices.size());
  out.vertices.insert(out.vertices.end(), {a, b, c, d});
  out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Takes half extents; a single negative one would mirror the box and turn its faces inward.
void Box(TriangleSoup& out, Vector3 h) {
  const Vector3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                        {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  Quad(out, p[0], p[3], p[2], p[1]);  // -z
  Quad(out, p[4], p[5], p[6], p[7]);  // +z
  Quad(out, p[0], p[4], p[7], p[3]);  // -x
  Quad(out, p[1], p[2], p[6], p[5]);  // +x
  Quad(out, p[3], p[7], p[6], p[2]);  // +y
  Quad(out, p[0], p[1], p[5], p[4]);  // -y
}

void Cylinder(TriangleSoup& out, Vector3 h) {
  constexpr int kSides = 16;
  const int base = static_cast<int>(out.vertices.size());
  // Vertices go in as bottom, top pairs, so side i starts at base + 2 * i.
  for (int i = 0; i < kSides; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kSides;
    const float x = Cos(a) * h.x, z = Sin(a) * h.z;
    out.vertices.push_back({x, -h.y, z});
    out.vertices.push_back({x, h.y, z});
  }
  const int bottom = static_cast<int>(out.vertices.size());
  out.vertices.push_back({0, -h.y, 0});
  out.vertices.push_back({0, h.y, 0});
  for (int i = 0; i < kSides; ++i) {
    const int j = (i + 1) % kSides;
    const int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
    out.indices.insert(out.indices.end(), {b0, t0, t1, b0, t1, b1});
    out.indices.insert(out.indices.end(), {bottom + 1, t1, t0});
    out.indices.insert(out.indices.end(), {bottom, b0, b1});
  }
}

}  // namespace

void AppendUnitShape(ShapeKind kind, Vector3 s, TriangleSoup& out) {
  const Vector3 h = s * 0.5f;
  switch (kind) {
    // One-sided: the plane faces +y, the quad below faces -z.
    case ShapeKind::Plane: Quad(out, {-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}); break;
    case ShapeKind::Quad: Quad(out, {-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}); break;
    case ShapeKind::Cylinder: Cylinder(out, h); break;
    default: Box(out, h); break;
  }
}

bool AppendColliderTriangles(const Collider& collider, TriangleSoup& out) {
  const Transform& t = collider.GetTransform();
  const Vector3 scale = t.LossyScale();
  const Vector3 abs{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  const std::size_t first = out.vertices.size();
  Vector3 offset = collider.center;
  switch (collider.Shape()) {
    case ColliderShape::Box: {
      // A negative size is the same box, as the collision world has it (never inside out).
      const Vector3 size = static_cast<const BoxCollider&>(collider).size;
      Box(out, Vector3::Scale(Vector3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, abs) * 0.5f);
      break;
    }
    case ColliderShape::Sphere: {
      // The largest axis wins: radius 0.5 under scale (1, 2, 3) gives 1.5.
      const float r = std::fabs(static_cast<const SphereCollider&>(collider).radius) * std::max({abs.x, abs.y, abs.z});
      Box(out, {r, r, r});
      break;
    }
    case ColliderShape::Capsule: {
      const auto& c = static_cast<const CapsuleCollider&>(collider);
      const float r = std::fabs(c.radius) * std::max(abs.x, abs.z);
      // Half the height is never less than r: radius 0.5 with height 0.6 gives 0.5, not 0.3.
      Box(out, {r, std::max(std::fabs(c.height) * abs.y * 0.5f, r), r});
      break;
    }
    case ColliderShape::Mesh: {
      const MeshRenderer* renderer = collider.Owner().GetComponent<MeshRenderer>();
      // Nothing has been appended yet, so the soup is unchanged on failure.
      if (!renderer) return false;
      AppendUnitShape(renderer->shape, abs, out);
      break;
    }
  }
  const Vector3 origin = t.Position();
  const Quaternion rotation = t.Rotation();
  // Unlike the extents, the centre keeps the scale's sign: center (1, 0, 0) under scale (-2, 1, 1)
  // lands at (-2, 0, 0).
  const Vector3 centre = Vector3::Scale(offset, scale);
  for (std::size_t i = first; i < out.vertices.size(); ++i) out.vertices[i] = origin + rotation * (centre + out.vertices[i]);
  // Indices were written relative to the soup's start already.
  return true;
}

}  // namespace seeker
