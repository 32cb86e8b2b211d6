/*
 * Derives world position, rotation and scale on demand by recursing through the parents; only
 * local values are stored. The world setters convert into the parent's space and then call Touch.
 * Without a parent, local and world values are the same.
 */
#include "core/kernel/scene.h"

namespace seeker {

Transform* Transform::Parent() const {
  SceneObject* p = owner_.Parent();
  return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::LossyScale() const {
  Transform* p = Parent();
  return p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::Position() const {
  Transform* p = Parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  Transform* p = Parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Touch();
}

std::uint64_t Transform::Version() const {
  // Takes the highest number from here to the root: own 3 and parent 7 give 7.
  std::uint64_t v = version_;
  for (const SceneObject* o = owner_.Parent(); o; o = o->Parent()) v = std::max(v, o->GetTransform().version_);
  return v;
}

Quaternion Transform::Rotation() const {
  Transform* p = Parent();
  return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  Transform* p = Parent();
  localRotation_ = p ? (Quaternion::Inverse(p->Rotation()) * world).Normalized() : world;
  Touch();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Scales, rotates, then translates; InverseTransformPoint undoes these steps in reverse order.
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 s = LossyScale();
  Vector3 v = Quaternion::Inverse(Rotation()) * (world - Position());
  // An axis scaled to 0 has no inverse, so it yields 0 instead of an infinity or NaN.
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::LookAt(const Transform& target, Vector3 worldUp) { LookAt(target.Position(), worldUp); }

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 dir = worldPoint - Position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace seeker
