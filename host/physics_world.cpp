#include "host/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/components/render.h"
#include "core/kernel/scene.h"
#include "core/kernel/log.h"
#include "host/shapes.h"

namespace seeker {

namespace {

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

struct PhysicsWorld::Body {
  Collider* collider = nullptr;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::uint64_t version = ~0ull;
  Vector3 scale{NAN, NAN, NAN};
  Vector3 origin{NAN, NAN, NAN};
  bool trigger = false;
  bool moved = false;
  std::size_t slot = 0;  // its place in bodies_
  bool inWorld = false;
  bool waiting = false;         // in pending_, to enter the world at the next query or step
  std::size_t pendingSlot = 0;  // its place in pending_ until it enters the world
  // Its transform has been within the world's reach once (it stands where it last was);
  // a refused one has been logged.
  bool placed = false;
  bool refusalTold = false;
};

namespace {
// With no pair caches, manifolds and collision algorithms live only for the length
// of one contact test, a few at a time: small pools, not Bullet's 4,096 of each
// (megabytes written at every start). A test that needs more takes them from the heap.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration{SmallPools()};
  btCollisionDispatcher dispatcher{&configuration};
  // Queries walk the trees themselves (ray tests, sweeps, contact tests): no pair
  // cache to keep up as colliders move, come and go.
  btNullPairCache solidPairs;
  btNullPairCache triggerPairs;
  btDbvtBroadphase solidBroadphase{&solidPairs};
  btDbvtBroadphase triggerBroadphase{&triggerPairs};
  btCollisionWorld solid{&dispatcher, &solidBroadphase, &configuration};
  btCollisionWorld triggers{&dispatcher, &triggerBroadphase, &configuration};
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  // No pairs are kept (see above), so the broadphase need not look for them on every
  // add and move: that search walked the tree for each of them.
  impl_->solidBroadphase.m_deferedcollide = true;
  impl_->triggerBroadphase.m_deferedcollide = true;
  overlaps_.reserve(64);
  moved_.reserve(64);
  touching_.reserve(16);
  entries_.reserve(16);
  spareBodies_.reserve(kSpares);
  spareEntries_.reserve(kSpares);
}

PhysicsWorld::~PhysicsWorld() {
  // Bullet's worlds must not outlive what they hold, nor hold what is gone.
  for (auto& b : bodies_)
    if (b && b->inWorld) (b->trigger ? impl_->triggers : impl_->solid).removeCollisionObject(&b->object);
  bodies_.clear();
}

PhysicsWorld::Body* PhysicsWorld::Find(const Collider& collider) const {
  auto it = byCollider_.find(&collider);
  return it == byCollider_.end() ? nullptr : it->second;
}

void PhysicsWorld::EnterPending() {
  if (pending_.empty()) return;
  // In a shuffled order: the broadphase files each leaf greedily, and a level's colliders
  // come in spatial order, which made its tree one long chain (every add walked it).
  std::uint32_t noise = 0x2545f491u;
  for (std::size_t i = pending_.size(); i > 1; --i) {
    noise = noise * 1664525u + 1013904223u;
    std::swap(pending_[i - 1], pending_[noise % i]);
  }
  for (Body* b : pending_) {
    (b->trigger ? impl_->triggers : impl_->solid)
        .addCollisionObject(&b->object, static_cast<int>(LayerBit(b->collider->layer)), -1);
    b->inWorld = true;
    b->waiting = false;
  }
  pending_.clear();
}

void PhysicsWorld::Compact() {
  if (holes_ == 0) return;
  std::erase(bodies_, nullptr);
  for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot = i;
  holes_ = 0;
}

void PhysicsWorld::Rebuild(Body& body) {
  const Collider& c = *body.collider;
  body.scale = c.GetTransform().LossyScale();
  // A scale beyond reach keeps the body out of the world (see Sync); its shape is a unit one.
  const Vector3 s = WithinWorldReach(body.scale) ? Abs(body.scale) : Vector3{1, 1, 1};
  body.mesh.reset();
  switch (c.Shape()) {
    case ColliderShape::Box: {
      // A negative size is the same box (as a negative scale is): never an inside-out one.
      const Vector3 h = Vector3::Scale(Abs(static_cast<const BoxCollider&>(c).size), s) * 0.5f;
      body.shape = std::make_unique<btBoxShape>(Bt(h));
      break;
    }
    case ColliderShape::Sphere:
      body.shape = std::make_unique<btSphereShape>(std::fabs(static_cast<const SphereCollider&>(c).radius) *
                                                   std::max({s.x, s.y, s.z}));
      break;
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float r = std::fabs(cap.radius) * std::max(s.x, s.z);
      body.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, std::fabs(cap.height) * s.y - 2 * r));
      break;
    }
    case ColliderShape::Mesh: {
      const MeshRenderer* renderer = c.Owner().GetComponent<MeshRenderer>();
      if (renderer && renderer->shape == ShapeKind::Sphere) {
        body.shape = std::make_unique<btSphereShape>(0.5f * std::max({s.x, s.y, s.z}));
        break;
      }
      TriangleSoup soup;
      AppendUnitShape(renderer ? renderer->shape : ShapeKind::Box, s, soup);
      body.mesh = std::make_unique<btTriangleMesh>();
      for (std::size_t i = 0; i + 2 < soup.indices.size(); i += 3)
        body.mesh->addTriangle(Bt(soup.vertices[soup.indices[i]]), Bt(soup.vertices[soup.indices[i + 1]]),
                               Bt(soup.vertices[soup.indices[i + 2]]));
      body.shape = std::make_unique<btBvhTriangleMeshShape>(body.mesh.get(), true);
      break;
    }
  }
  body.object.setCollisionShape(body.shape.get());
}

void PhysicsWorld::Sync(Body& body) {
  const Transform& t = body.collider->GetTransform();
  const std::uint64_t version = t.Version();
  if (version == body.version) return;
  body.version = version;
  const Vector3 scale = t.LossyScale();
  const Quaternion q = t.Rotation();
  const Vector3 origin = t.Position() + q * Vector3::Scale(body.collider->center, scale);
  if (!WithinWorldReach(scale) || !WithinWorldReach(origin) || !WithinWorldReach({q.x, q.y, q.z}) ||
      !std::isfinite(q.w)) {
    // Nothing of it reaches Bullet: one such value in a tree makes every ray cast miss.
    if (!body.refusalTold) {
      body.refusalTold = true;
      Log::Warning("Physics: the collider of " + body.collider->Owner().Path() + " at " + ToString(origin) +
                   " (scale " + ToString(scale) +
                   ") lies beyond the world's reach (a coordinate is no finite number within 1e18); " +
                   (body.placed ? "it stays at " + ToString(body.origin) : std::string("it stays out of the world")) +
                   " until it comes back");
    }
    return;
  }
  btCollisionWorld& world = body.trigger ? impl_->triggers : impl_->solid;
  if (!(scale == body.scale)) {
    if (body.inWorld) world.removeCollisionObject(&body.object);
    Rebuild(body);
    body.origin = Vector3{NAN, NAN, NAN};
    if (body.inWorld) world.addCollisionObject(&body.object, static_cast<int>(LayerBit(body.collider->layer)), -1);
  }
  // A sphere that only turned (a pickup facing the camera) has not moved.
  if (body.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE && origin.x == body.origin.x &&
      origin.y == body.origin.y && origin.z == body.origin.z)
    return;
  body.origin = origin;
  btTransform bt;
  bt.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
  bt.setOrigin(Bt(origin));
  body.object.setWorldTransform(bt);
  if (body.inWorld) world.updateSingleAabb(&body.object);
  body.moved = true;
  if (!body.placed) {
    // It enters the collision world at the next query or step, with all added since.
    body.placed = true;
    body.waiting = true;
    body.pendingSlot = pending_.size();
    pending_.push_back(&body);
  }
}

void PhysicsWorld::Add(Collider& collider) {
  if (Find(collider)) return;
  std::unique_ptr<Body> body;
  if (spareBodies_.empty()) {
    body = std::make_unique<Body>();
  } else {
    body = std::move(spareBodies_.back());
    spareBodies_.pop_back();
    // Made anew in its own room: Bullet's object holds state of its last world.
    body->~Body();
    new (body.get()) Body();
  }
  body->collider = &collider;
  body->trigger = collider.isTrigger;
  body->object.setUserPointer(body.get());
  Rebuild(*body);
  // Holes are closed at steps; a world that is only filled and emptied closes them here.
  if (holes_ > 64 && holes_ * 2 > bodies_.size()) Compact();
  Body& b = *body;
  b.slot = bodies_.size();
  bodies_.push_back(std::move(body));
  if (spareEntries_.empty()) {
    byCollider_.emplace(&collider, &b);
  } else {
    auto entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    entry.key() = &collider;
    entry.mapped() = &b;
    byCollider_.insert(std::move(entry));
  }
  b.version = ~0ull;
  Sync(b);
}

void PhysicsWorld::Remove(Collider& collider) {
  Body* b = Find(collider);
  if (!b) return;
  if (b->inWorld) {
    (b->trigger ? impl_->triggers : impl_->solid).removeCollisionObject(&b->object);
  } else if (b->waiting) {
    pending_[b->pendingSlot] = pending_.back();
    pending_[b->pendingSlot]->pendingSlot = b->pendingSlot;
    pending_.pop_back();
  }
  // Leaving the world ends its overlaps: coming back is a new entry.
  std::erase_if(overlaps_, [b](const auto& p) { return p.first == b || p.second == b; });
  auto entry = byCollider_.extract(&collider);
  if (spareEntries_.size() < kSpares) spareEntries_.push_back(std::move(entry));
  if (spareBodies_.size() < kSpares) {
    b->shape.reset();
    b->mesh.reset();
    spareBodies_.push_back(std::move(bodies_[b->slot]));
  } else {
    bodies_[b->slot].reset();
  }
  ++holes_;
}

namespace {

// The nearest hit of a sweep, leaving out one collider and surfaces the motion
// moves away from (so that a capsule resting against a wall can step off it).
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  ClosestSweep(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
      : ClosestConvexResultCallback(from, to), ignore_(ignore), dir_((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (static_cast<const btCollisionObject*>(proxy->m_clientObject) == ignore_) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces it moves away from or along (within Bullet's margins) do not hold it.
    if (n.dot(dir_) > -0.05f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const btCollisionObject* ignore_;
  btVector3 dir_;
};

}  // namespace

namespace {

// Walks the broadphase tree along a ray and keeps the nearest hit. Boxes (most of a
// level) are tested by their slabs, which is several times cheaper than Bullet's
// general convex cast; every other shape goes through Bullet's own test.
struct NearestRay : btBroadphaseRayCallback {
  NearestRay(const btVector3& from, const btVector3& to, int mask) : from_(from), to_(to), mask_(mask) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (!(proxy->m_collisionFilterGroup & mask_)) return true;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& t = object->getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(object, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t);
      return true;
    }
    btCollisionWorld::ClosestRayResultCallback single(from_, to_);
    single.m_closestHitFraction = fraction;
    btTransform fromT, toT;
    fromT.setIdentity();
    toT.setIdentity();
    fromT.setOrigin(from_);
    toT.setOrigin(to_);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), shape, t, single);
    if (single.hasHit() && single.m_closestHitFraction < fraction) {
      fraction = single.m_closestHitFraction;
      normal = single.m_hitNormalWorld;
      hit = object;
    }
    return true;
  }
  void Box(const btCollisionObject* object, const btVector3& half, const btTransform& t) {
    const btMatrix3x3 inv = t.getBasis().transpose();
    const btVector3 o = inv * (from_ - t.getOrigin());
    const btVector3 d = inv * (to_ - from_);
    btScalar enter = 0, exit = fraction;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (btFabs(d[i]) < btScalar(1e-12)) {
        if (o[i] < -half[i] || o[i] > half[i]) return;
        continue;
      }
      btScalar t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
      btScalar s = -1;
      if (t0 > t1) std::swap(t0, t1), s = 1;
      if (t0 > enter) enter = t0, axis = i, sign = s;
      exit = std::min(exit, t1);
      if (enter > exit) return;
    }
    // A ray that starts inside a box does not hit it (as with Bullet's convex test).
    if (axis < 0 || enter >= fraction) return;
    fraction = enter;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    hit = object;
  }
  btVector3 from_, to_;
  int mask_;
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
  const btCollisionObject* hit = nullptr;
};

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask) {
  EnterPending();
  const Vector3 dir = direction.Normalized();
  if (!(maxDistance > 0) || dir.SqrMagnitude() == 0) return false;
  const float length = std::min(maxDistance, 1e6f);
  const btVector3 from = Bt(origin), to = Bt(origin + dir * length);
  NearestRay cb(from, to, static_cast<int>(layerMask));
  impl_->solidBroadphase.rayTest(from, to, cb);
  if (!cb.hit) return false;
  hit.point = FromBt(from.lerp(to, cb.fraction));
  hit.normal = FromBt(cb.normal).Normalized();
  hit.distance = cb.fraction * length;
  hit.collider = static_cast<Body*>(cb.hit->getUserPointer())->collider;
  return true;
}

bool PhysicsWorld::SweepCapsule(Vector3 from, Vector3 to, float radius, float height, std::uint32_t layerMask,
                                const Collider* ignore, RaycastHit& hit) {
  EnterPending();
  const Vector3 delta = to - from;
  const float length = delta.Magnitude();
  if (length < 1e-6f) return false;
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  const Body* ignored = ignore ? Find(*ignore) : nullptr;
  btTransform a, b;
  a.setIdentity();
  b.setIdentity();
  a.setOrigin(Bt(from));
  b.setOrigin(Bt(to));
  ClosestSweep cb(a.getOrigin(), b.getOrigin(), ignored ? &ignored->object : nullptr);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->solid.convexSweepTest(&capsule, a, b, cb);
  if (!cb.hasHit()) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = static_cast<Body*>(cb.m_hitCollisionObject->getUserPointer())->collider;
  return true;
}

namespace {
// Every object of the other world that truly touches (not merely near) the tested one.
struct TouchList : btCollisionWorld::ContactResultCallback {
  explicit TouchList(std::vector<PhysicsWorld::Body*>& out) : out_(out) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;
    auto* other = static_cast<PhysicsWorld::Body*>(b->getCollisionObject()->getUserPointer());
    if (std::find(out_.begin(), out_.end(), other) == out_.end()) out_.push_back(other);
    return 0;
  }
  std::vector<PhysicsWorld::Body*>& out_;
};
}  // namespace

void PhysicsWorld::Step(Scene& scene) {
  EnterPending();
  Compact();
  moved_.clear();
  for (auto& b : bodies_) {
    Sync(*b);
    if (b->moved) moved_.push_back(b.get());
    b->moved = false;
  }
  entries_.clear();
  for (Body* b : moved_) {
    touching_.clear();
    TouchList cb(touching_);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    (b->trigger ? impl_->solid : impl_->triggers).contactTest(&b->object, cb);
    // Pairs as (trigger, other): those of this body that no longer touch end.
    std::erase_if(overlaps_, [&](const auto& p) {
      Body* partner = b->trigger ? (p.first == b ? p.second : nullptr) : (p.second == b ? p.first : nullptr);
      return partner && std::find(touching_.begin(), touching_.end(), partner) == touching_.end();
    });
    for (Body* partner : touching_) {
      std::pair<Body*, Body*> pair = b->trigger ? std::pair{b, partner} : std::pair{partner, b};
      if (std::find(overlaps_.begin(), overlaps_.end(), pair) != overlaps_.end()) continue;
      overlaps_.push_back(pair);
      entries_.push_back({Handle<Collider>(pair.first->collider), Handle<Collider>(pair.second->collider)});
    }
  }
  // Handlers may remove colliders: what moved is not looked at again.
  moved_.clear();
  // Handlers may switch colliders off or destroy them: each entry is checked as it comes.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Collider* volume = entries_[i].volume.Get();
    Collider* other = entries_[i].other.Get();
    if (!volume || !other || !Find(*volume) || !Find(*other)) continue;
    scene.NotifyTriggerEnter(volume->Owner(), *other);
  }
  entries_.clear();
}

}  // namespace seeker
