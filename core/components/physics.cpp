/*
 * Describes the collider and character controller types to the reflection system and walks a
 * capsule through the host's collision world. Colliders add themselves to that world when enabled
 * and leave it when disabled, and the sweeps in Move then run against it. Move lifts the capsule,
 * pushes it sideways in short pieces, then sweeps it down onto the ground. The grounded flag and
 * fall speed carry over from one Move to the next, so gravity acts only while Move keeps being
 * called, even with a zero motion.
 */
#include "core/components/physics.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/log.h"

namespace seeker {

namespace {
// Null when the host has no physics service, so each caller tests the result.
IPhysics* PhysicsOf(const Component& c) { return c.GetHost().Find<IPhysics>(); }
}  // namespace

const ComponentType& Collider::StaticType() {
  // Built once, on the first call. The derived colliders name this type as their Base instead of
  // listing these three fields again.
  static const ComponentType type = ComponentType::Builder<Collider>("Collider")
                                        .Field("isTrigger", &Collider::isTrigger)
                                        .Field("layer", &Collider::layer)
                                        .Field("center", &Collider::center)
                                        .Build();
  return type;
}

void Collider::OnEnable() {
  if (IPhysics* physics = PhysicsOf(*this)) physics->Add(*this);
}

void Collider::OnDisable() {
  if (IPhysics* physics = PhysicsOf(*this)) physics->Remove(*this);
}

const ComponentType& BoxCollider::StaticType() {
  static const ComponentType type = ComponentType::Builder<BoxCollider>("BoxCollider")
                                        .Base(Collider::StaticType())
                                        .Field("size", &BoxCollider::size)
                                        .Build();
  return type;
}

const ComponentType& SphereCollider::StaticType() {
  static const ComponentType type = ComponentType::Builder<SphereCollider>("SphereCollider")
                                        .Base(Collider::StaticType())
                                        .Field("radius", &SphereCollider::radius)
                                        .Build();
  return type;
}

const ComponentType& CapsuleCollider::StaticType() {
  static const ComponentType type = ComponentType::Builder<CapsuleCollider>("CapsuleCollider")
                                        .Base(Collider::StaticType())
                                        .Field("radius", &CapsuleCollider::radius)
                                        .Field("height", &CapsuleCollider::height)
                                        .Build();
  return type;
}

const ComponentType& MeshCollider::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<MeshCollider>("MeshCollider").Base(Collider::StaticType()).Build();
  return type;
}

const ComponentType& CharacterController::StaticType() {
  static const ComponentType type = ComponentType::Builder<CharacterController>("CharacterController")
                                        .Field("radius", &CharacterController::radius)
                                        .Field("height", &CharacterController::height)
                                        .Field("stepOffset", &CharacterController::stepOffset)
                                        .Field("slopeLimit", &CharacterController::slopeLimit)
                                        .Field("speed", &CharacterController::speed)
                                        .Field("gravity", &CharacterController::gravity)
                                        .Field("collisionMask", &CharacterController::collisionMask)
                                        .Validate([](const CharacterController& c, std::vector<std::string>& problems) {
                                          // Negated comparisons, so that a NaN fails too.
                                          if (!(c.radius > 0)) problems.push_back("radius: must be greater than 0");
                                          // A radius of 0.5 needs a height of at least 1, where
                                          // the capsule is just a sphere.
                                          if (!(c.height >= 2 * c.radius))
                                            problems.push_back("height: must be at least 2 * radius");
                                        })
                                        .Build();
  return type;
}

// The vertical part of `motion` counts only in the reach check below; height comes from the step
// lift and the fall.
void CharacterController::Move(Vector3 motion, float deltaTime) {
  Transform& t = GetTransform();
  const Vector3 start = t.Position();
  // A move that leaves the world's reach (a speed of 3e38) is refused whole: the
  // character keeps its last good place, and so do the colliders ray casts see.
  auto refuse = [&](Vector3 to) {
    // The flag is not cleared in Move, so a controller warns once however many moves it refuses.
    if (refusalTold_) return;
    refusalTold_ = true;
    Log::Warning("CharacterController: " + Owner().Path() + ": a move to " + ToString(to) +
                 " lies beyond the world's reach (a coordinate is no finite number within 1e18); it stays at " +
                 ToString(start));
  };
  // Written as a negated `<=` so that a NaN time is refused as well.
  if (!WithinWorldReach(start + motion) || !(std::fabs(deltaTime) <= kWorldReach)) return refuse(start + motion);
  IPhysics* physics = PhysicsOf(*this);
  // Without a collision world it moves freely at its present height, and the grounded flag and
  // fall speed stay untouched.
  if (!physics) {
    t.SetPosition(start + Vector3{motion.x, 0, motion.z});
    return;
  }
  // Gap kept in front of whatever a sweep hits, so that the next sweep does not start in contact.
  constexpr float kSkin = 0.02f;
  const auto mask = static_cast<std::uint32_t>(collisionMask);
  const Collider* self = Owner().GetComponent<Collider>();
  const float cosSlope = std::cos(slopeLimit * kDeg2Rad);

  // Lifted by a step, so that kerbs and stairs are walked over rather than into.
  Vector3 p = start + Vector3{0, stepOffset, 0};
  Vector3 horizontal{motion.x, 0, motion.z};
  // Sub-steps no longer than the radius keep slopes within the lift.
  // Clamped as a float: a long move over a tiny radius is no int.
  const int pieces = static_cast<int>(std::clamp(std::ceil(horizontal.Magnitude() / radius), 1.0f, 64.0f));
  // A motion of 1.2 with a radius of 0.5 gives ceil(2.4) = 3 pieces of 0.4. The lower clamp of 1
  // keeps this division defined for a zero motion; past 64 radii the pieces grow longer than the
  // radius.
  const Vector3 piece = horizontal / static_cast<float>(pieces);
  for (int k = 0; k < pieces; ++k) {
    Vector3 remaining = piece;
    // Up to three sweeps, enough to slide off one wall and then a second; what is left after them
    // is dropped. The length test also keeps the division by `length` away from zero.
    for (int i = 0; i < 3 && remaining.SqrMagnitude() > 1e-10f; ++i) {
      RaycastHit hit;
      if (!physics->SweepCapsule(p, p + remaining, radius, height, mask, self, hit)) {
        p += remaining;
        break;
      }
      const float length = remaining.Magnitude();
      const Vector3 dir = remaining / length;
      // A hit nearer than the skin means no travel, not a step backwards.
      const float travel = std::max(0.0f, hit.distance - kSkin);
      p += dir * travel;
      // Slide along what held it; the wall's normal is taken flat.
      Vector3 n{hit.normal.x, 0, hit.normal.z};
      n = n.Normalized();
      remaining = dir * (length - travel);
      // Takes out the part that points into the wall: (0.3, 0, 0.4) against a normal of (-1, 0, 0)
      // leaves (0, 0, 0.4).
      remaining -= n * Vector3::Dot(remaining, n);
    }
  }

  // Back down onto the ground: the lift, a step down, and the fall.
  if (!grounded_) fallSpeed_ += gravity * deltaTime;
  // One stepOffset undoes the lift and the other reaches ground a step lower: 0.8 for the default
  // 0.4, plus the fall.
  const float drop = 2 * stepOffset + fallSpeed_ * deltaTime;
  RaycastHit ground;
  if (physics->SweepCapsule(p, p - Vector3{0, drop, 0}, radius, height, mask, self, ground)) {
    p.y -= std::max(0.0f, ground.distance - kSkin);
    // With a limit of 45 degrees the normal's y must reach about 0.707. A 60 degree slope gives
    // 0.5, so it does not count as ground and the fall speed keeps growing.
    grounded_ = ground.normal.y >= cosSlope;
    if (grounded_) fallSpeed_ = 0;
  } else {
    p.y -= drop;
    grounded_ = false;
  }
  // The fall can leave the world's reach even when the motion passed the first check. Clearing the
  // speed lets the next call begin a fresh fall.
  if (!WithinWorldReach(p)) {
    fallSpeed_ = 0;
    return refuse(p);
  }
  t.SetPosition(p);
}

}  // namespace seeker
