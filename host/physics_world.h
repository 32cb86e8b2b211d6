#pragma once
// The collision world on Bullet: one world for solid colliders (ray casts,
// sweeps) and one for trigger volumes, kept in step with the colliders'
// transforms; only what moved is updated.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/components/physics.h"
#include "core/kernel/object.h"

namespace seeker {

class Scene;

class PhysicsWorld : public IPhysics {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = kDefaultRaycastLayers) override;
  bool SweepCapsule(Vector3 from, Vector3 to, float radius, float height, std::uint32_t layerMask,
                    const Collider* ignore, RaycastHit& hit) override;
  void Add(Collider& collider) override;
  void Remove(Collider& collider) override;

  /// Brings the colliders that moved up to date, then tells each trigger volume's
  /// object of the colliders that entered it since the last step (once per entry).
  /// Between frames, on the main thread.
  void Step(Scene& scene);

  std::size_t ColliderCount() const { return byCollider_.size(); }

  struct Body;

 private:
  struct Impl;
  Body* Find(const Collider& collider) const;
  void Sync(Body& body);
  void Rebuild(Body& body);
  void Compact();
  void EnterPending();

  std::unique_ptr<Impl> impl_;
  // In the order colliders came, so that entries are told in that order. A removed body
  // leaves a hole that the next step closes: adding and removing stay constant time.
  std::vector<std::unique_ptr<Body>> bodies_;
  std::size_t holes_ = 0;
  std::unordered_map<const Collider*, Body*> byCollider_;
  // A few bodies and map entries of removed colliders, kept for the next added: a
  // collider switched off and on again (a bot laid again) allocates nothing.
  std::vector<std::unique_ptr<Body>> spareBodies_;
  std::vector<std::unordered_map<const Collider*, Body*>::node_type> spareEntries_;
  static constexpr std::size_t kSpares = 16;
  // Added since the last query or step, not yet in the collision world.
  std::vector<Body*> pending_;
  /// (trigger, other) pairs that overlap now.
  std::vector<std::pair<Body*, Body*>> overlaps_;
  std::vector<Body*> moved_;
  std::vector<Body*> touching_;
  struct Entry {
    Handle<Collider> volume;
    Handle<Collider> other;
  };
  std::vector<Entry> entries_;
};

}  // namespace seeker
