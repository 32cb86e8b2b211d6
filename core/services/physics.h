#pragma once
// The collision world, a host service: layers, ray casts and sweeps against the
// colliders that are enabled on active objects.

#include <cstdint>
#include <string_view>

#include "core/kernel/math.h"
#include "core/kernel/reflect.h"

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

/// How far from the origin, on any axis, the collision world reaches. A collider or
/// character placed farther (or at a value that is no finite number) is refused and stays
/// where it last was: squared distances within it stay finite floats, and one such value
/// in the collision world's trees would make every ray cast miss.
constexpr float kWorldReach = 1e18f;
/// Whether every coordinate of `v` is a finite number within kWorldReach.
constexpr bool WithinWorldReach(Vector3 v) {
  return v.x >= -kWorldReach && v.x <= kWorldReach && v.y >= -kWorldReach && v.y <= kWorldReach &&
         v.z >= -kWorldReach && v.z <= kWorldReach;
}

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

}  // namespace seeker
