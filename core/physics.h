#pragma once
// Colliders, layers, ray casts and the character controller. The host keeps a
// collision world in step with the colliders that are enabled on active objects;
// components reach it through the host's IPhysics service.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/math.h"
#include "core/reflect.h"
#include "core/scene.h"

namespace seeker {

/// The fixed table of layers. A collider is on one layer; a layer mask has bit
/// (1 << layer) set for every layer it takes in.
enum class Layer {
  Default = 0,
  TransparentFX = 1,
  IgnoreRaycast = 2,  ///< never hit by the default ray-cast mask
  Ground = 3,         ///< walkable floors; footsteps are dropped onto it
  Water = 4,          ///< blocks walking and the navmesh; not walkable
  UI = 5,
  Player = 6,         ///< the player's collider
  Target = 7,         ///< tappable pickups
  Obstacle = 8,       ///< buildings, walls, trees
  Trigger = 9,        ///< trigger volumes
};
template <>
struct EnumNames<Layer> {
  static constexpr std::string_view typeName = "Layer";
  static constexpr EnumName names[] = {{"Default", 0},  {"TransparentFX", 1}, {"IgnoreRaycast", 2},
                                       {"Ground", 3},   {"Water", 4},         {"UI", 5},
                                       {"Player", 6},   {"Target", 7},        {"Obstacle", 8},
                                       {"Trigger", 9}};
};

constexpr std::uint32_t LayerBit(Layer layer) { return 1u << static_cast<int>(layer); }
constexpr std::uint32_t kAllLayers = 0xffffffffu;
/// The mask a ray cast uses when it names none: everything but IgnoreRaycast.
constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~LayerBit(Layer::IgnoreRaycast);

class Collider;

struct Ray {
  Vector3 origin;
  Vector3 direction;  ///< unit length
};

/// What a ray cast or a sweep hit. The collider is valid until the next frame.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
};

/// The collision world, a host service.
class IPhysics {
 public:
  virtual ~IPhysics() = default;
  /// The nearest non-trigger collider on a layer of `layerMask` along the ray,
  /// within `maxDistance`. Trigger volumes are never hit.
  virtual bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                       std::uint32_t layerMask = kDefaultRaycastLayers) = 0;
  /// Sweeps an upright capsule (total `height`, `radius`, centred at `from`) to `to`;
  /// the first non-trigger collider on `layerMask` it touches, other than `ignore`.
  virtual bool SweepCapsule(Vector3 from, Vector3 to, float radius, float height, std::uint32_t layerMask,
                            const Collider* ignore, RaycastHit& hit) = 0;
  /// A collider entered the world (enabled on an active object) or left it.
  virtual void Add(Collider& collider) = 0;
  virtual void Remove(Collider& collider) = 0;
};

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
};

}  // namespace seeker
