#pragma once
// Colliders and the character controller. The host keeps a collision world
// (core/services/physics.h) in step with the colliders that are enabled on active objects.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/kernel/math.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/physics.h"

namespace seeker {

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// The base of every collider: a trigger volume reports entries instead of blocking.
class Collider : public Component {
 public:
  static const ComponentType& StaticType();

  bool isTrigger = false;
  Layer layer = Layer::Default;
  /// Offset of the shape from the object's origin, in the object's local space.
  Vector3 center;

  virtual ColliderShape Shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
};

/// A box of `size`, scaled by the transform.
class BoxCollider : public Collider {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  ColliderShape Shape() const override { return ColliderShape::Box; }
  Vector3 size = Vector3::One();
};

class SphereCollider : public Collider {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  ColliderShape Shape() const override { return ColliderShape::Sphere; }
  float radius = 0.5f;
};

/// An upright capsule: `height` from end to end, at least 2 * radius.
class CapsuleCollider : public Collider {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  ColliderShape Shape() const override { return ColliderShape::Capsule; }
  float radius = 0.5f;
  float height = 2;
};

/// The shape that the object's MeshRenderer draws (box, plane, cylinder, sphere, quad).
class MeshCollider : public Collider {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  ColliderShape Shape() const override { return ColliderShape::Mesh; }
};

/// Walks its object through the level: held by colliders, kept on the ground,
/// climbing steps up to `stepOffset` and slopes up to `slopeLimit`. The object's
/// position is the centre of its capsule.
class CharacterController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  float radius = 0.5f;
  float height = 2;
  /// Units it climbs without a slope.
  float stepOffset = 0.4f;
  /// Degrees.
  float slopeLimit = 45;
  /// Units per second the move input drives it at, at full tilt.
  float speed = 6;
  /// Units per second squared, while no ground is under it.
  float gravity = 20;
  /// Layers that hold it.
  int collisionMask = static_cast<int>(kAllLayers & ~(LayerBit(Layer::Player) | LayerBit(Layer::IgnoreRaycast)));

  /// Moves by `motion` (units) horizontally, sliding along what it hits, then settles
  /// onto the ground (or falls by gravity over `deltaTime` seconds).
  void Move(Vector3 motion, float deltaTime);
  bool IsGrounded() const { return grounded_; }

 private:
  bool grounded_ = false;
  float fallSpeed_ = 0;
  bool refusalTold_ = false;  // a move beyond the world's reach was refused and logged
};

}  // namespace seeker
