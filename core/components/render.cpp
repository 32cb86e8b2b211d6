/*
 * Works out the world bounds of what renderers draw, answers camera questions from them, and
 * describes the rendering components to the reflection system. A mesh measures its vertices once,
 * a renderer carries that box or a unit shape through its transform, and a camera can test the
 * result against its view. Cameras enter the host's CameraSet when enabled and leave it when
 * disabled, and the main camera is looked up there. Scene settings are copied into the host's
 * RenderSettings at creation. Host services are optional: without one, the step that needs it is
 * skipped.
 */
#include "core/components/render.h"

#include "core/services/camera_set.h"
#include "core/services/device_state.h"
#include "core/services/render_settings.h"

#include <algorithm>
#include <cmath>

namespace seeker {

namespace {

// The bounds of a local box under a transform.
Bounds TransformedBounds(const Transform& t, Vector3 lo, Vector3 hi) {
  // Starts inside out, so the first corner replaces both ends.
  Bounds b{Vector3{INFINITY, INFINITY, INFINITY}, Vector3{-INFINITY, -INFINITY, -INFINITY}};
  for (int i = 0; i < 8; ++i) {
    // The bits of `i` pick the ends: 5 is (hi.x, lo.y, hi.z). All eight corners are needed because
    // a rotation can make any of them the outermost; a unit quad turned 45 degrees about z reaches
    // about 0.707 each way instead of 0.5.
    Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    Vector3 p = t.TransformPoint(corner);
    b.min = Vector3{std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = Vector3{std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
  }
  return b;
}

// The bounds of the unit cube [-0.5, 0.5]^3 (or a slab of it) under a transform.
Bounds TransformedBox(const Transform& t, Vector3 halfExtents) { return TransformedBounds(t, -halfExtents, halfExtents); }

}  // namespace

// The bounds are measured here only, which holds because the primitives are handed out as const
// afterwards. A model without vertices keeps the default bounds.
Mesh::Mesh(std::string name, std::vector<Primitive> primitives)
    : Asset(std::move(name)), primitives_(std::move(primitives)) {
  bool any = false;
  for (const Primitive& p : primitives_)
    for (const Vertex& v : p.vertices) {
      // Seeded from the first vertex so that the origin is not drawn in: x values from 2 to 3 give
      // 2..3, not 0..3.
      if (!any) bounds_ = {v.position, v.position};
      any = true;
      bounds_.min = Vector3{std::min(bounds_.min.x, v.position.x), std::min(bounds_.min.y, v.position.y),
                            std::min(bounds_.min.z, v.position.z)};
      bounds_.max = Vector3{std::max(bounds_.max.x, v.position.x), std::max(bounds_.max.y, v.position.y),
                            std::max(bounds_.max.z, v.position.z)};
    }
}

// The material's parts go through accessors, since they sit inside `material` and are not members
// of the renderer itself. MeshRenderer and SpriteRenderer build on this type.
const ComponentType& Renderer::StaticType() {
  static const ComponentType type = ComponentType::Builder<Renderer>("Renderer")
                                        .Property("color", &Renderer::GetColor, &Renderer::SetColor)
                                        .Property("texture", &Renderer::GetTexture, &Renderer::SetTexture)
                                        .Property("tiling", &Renderer::GetTiling, &Renderer::SetTiling)
                                        .Property("offset", &Renderer::GetOffset, &Renderer::SetOffset)
                                        .Field("sortingOrder", &Renderer::sortingOrder)
                                        .Build();
  return type;
}

Bounds MeshRenderer::WorldBounds() const {
  const Transform& t = GetTransform();
  // A mesh that is set wins over `shape`, whatever that says.
  if (const Mesh* m = mesh.Get()) return TransformedBounds(t, m->LocalBounds().min, m->LocalBounds().max);
  switch (shape) {
    case ShapeKind::Plane: return TransformedBox(t, Vector3{0.5f, 0, 0.5f});
    case ShapeKind::Quad: return TransformedBox(t, Vector3{0.5f, 0.5f, 0});
    // Box, cylinder and sphere share the unit cube. For a rotated sphere or cylinder the result
    // can be larger than the shape itself. ShapeKind::Mesh without a mesh ends up here too.
    default: return TransformedBox(t, Vector3{0.5f, 0.5f, 0.5f});
  }
}

const ComponentType& MeshRenderer::StaticType() {
  static const ComponentType type = ComponentType::Builder<MeshRenderer>("MeshRenderer")
                                        .Base(Renderer::StaticType())
                                        .Field("shape", &MeshRenderer::shape)
                                        .Field("mesh", &MeshRenderer::mesh)
                                        .Field("spin", &MeshRenderer::spin)
                                        .Build();
  return type;
}

// The same flat box whether or not a sprite is set.
Bounds SpriteRenderer::WorldBounds() const { return TransformedBox(GetTransform(), Vector3{0.5f, 0.5f, 0}); }

const ComponentType& SpriteRenderer::StaticType() {
  static const ComponentType type = ComponentType::Builder<SpriteRenderer>("SpriteRenderer")
                                        .Base(Renderer::StaticType())
                                        .Field("sprite", &SpriteRenderer::sprite)
                                        .Build();
  return type;
}

// Works only when the sprite differs from the last one seen, so a look that other code switches in
// between stays that way until the next change. Only the renderer's sprite is read, so a disabled
// renderer still drives the looks.
void SpriteLooks::OnFrame() {
  const SpriteRenderer* renderer = source.Get();
  const Sprite* sprite = renderer ? renderer->sprite.Get() : nullptr;
  // `started_` forces the first pass: with no sprite, `shown_` is already null and the looks would
  // never be hidden.
  if (started_ && sprite == shown_) return;
  started_ = true;
  shown_ = sprite;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    SceneObject* look = looks[i].Get();
    // With no sprite every look is hidden, as are looks beyond the end of `sprites`. If a sprite
    // is listed twice, both of its looks show.
    const bool match = sprite && i < sprites.size() && sprites[i].Get() == sprite;
    if (look && look->ActiveSelf() != match) look->SetActive(match);
  }
}

const ComponentType& SpriteLooks::StaticType() {
  static const ComponentType type = ComponentType::Builder<SpriteLooks>("SpriteLooks")
                                        .Field("source", &SpriteLooks::source)
                                        .Field("sprites", &SpriteLooks::sprites)
                                        .Field("looks", &SpriteLooks::looks)
                                        .Build();
  return type;
}

const ComponentType& Camera::StaticType() {
  static const ComponentType type = ComponentType::Builder<Camera>("Camera")
                                        .Field("fieldOfView", &Camera::fieldOfView)
                                        .Field("nearClipPlane", &Camera::nearClipPlane)
                                        .Field("farClipPlane", &Camera::farClipPlane)
                                        .Field("isMain", &Camera::isMain)
                                        .Private("aspect", &Camera::aspect)
                                        .Build();
  return type;
}

// A single copy at creation: later changes to these fields do not reach the render settings from
// here, and of several such components the last one created wins.
void SceneSettings::OnCreate() {
  if (auto* settings = GetHost().Find<RenderSettings>()) {
    settings->fog = fog;
    settings->fogColor = fogColor;
    settings->fogDensity = fogDensity;
    settings->sunDirection = sunDirection;
    settings->sunColor = sunColor;
    settings->skyAmbient = skyAmbient;
    settings->groundAmbient = groundAmbient;
    settings->skyColor = skyColor;
  }
}

const ComponentType& SceneSettings::StaticType() {
  static const ComponentType type = ComponentType::Builder<SceneSettings>("SceneSettings")
                                        .Field("fog", &SceneSettings::fog)
                                        .Field("fogColor", &SceneSettings::fogColor)
                                        .Field("fogDensity", &SceneSettings::fogDensity)
                                        .Field("sunDirection", &SceneSettings::sunDirection)
                                        .Field("sunColor", &SceneSettings::sunColor)
                                        .Field("skyAmbient", &SceneSettings::skyAmbient)
                                        .Field("groundAmbient", &SceneSettings::groundAmbient)
                                        .Field("skyColor", &SceneSettings::skyColor)
                                        .Build();
  return type;
}

}  // namespace seeker

namespace seeker {

// Goes through the cameras in the order they were enabled, so a camera switched off and on again
// moves behind the others. Null when none is marked main.
Camera* Camera::Main(const Host& host) {
  if (const CameraSet* set = host.Find<CameraSet>())
    for (Camera* c : set->cameras)
      if (c->isMain) return c;
  return nullptr;
}

// The set holds plain pointers, so OnDisable has to take this one out again before the camera goes
// away.
void Camera::OnEnable() {
  if (auto* set = GetHost().Find<CameraSet>()) set->cameras.push_back(this);
  // Read only at this moment: 1080 x 1920 gives 0.5625. An unknown screen height would divide by
  // zero, so the previous aspect is kept.
  if (auto* device = GetHost().Find<DeviceState>(); device && device->screenHeight > 0)
    aspect = static_cast<float>(device->screenWidth) / static_cast<float>(device->screenHeight);
}

void Camera::OnDisable() {
  if (auto* set = GetHost().Find<CameraSet>()) std::erase(set->cameras, this);
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize) const {
  const Transform& t = GetTransform();
  // Half the view's height at distance 1: about 0.577 for 60 degrees.
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  // Maps 0..width to -1..1, so x = 270 of 1080 gives -0.5. An empty screen size falls back to the
  // centre of the view.
  const float nx = screenSize.x > 0 ? screenPoint.x / screenSize.x * 2 - 1 : 0;
  const float ny = screenSize.y > 0 ? screenPoint.y / screenSize.y * 2 - 1 : 0;
  const Vector3 local{nx * tanHalf * aspect, ny * tanHalf, 1};
  const Vector3 dir = (t.Rotation() * local).Normalized();
  // The near distance is measured along the ray, so away from the centre the origin lies slightly
  // before the near plane.
  return Ray{t.Position() + dir * nearClipPlane, dir};
}

bool Camera::Sees(const Bounds& b) const {
  const Transform& t = GetTransform();
  // Only rotation and position are undone; the object's scale does not affect the view.
  const Quaternion inv = Quaternion::Inverse(t.Rotation());
  const Vector3 origin = t.Position();
  const float tanV = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float tanH = tanV * aspect;
  // The box's centre and half extents, taken into the camera's space: a sphere
  // test against the frustum's planes (conservative: it may call a box seen that
  // lies just outside a corner).
  const Vector3 centre = inv * ((b.min + b.max) * 0.5f - origin);
  // Half the box's diagonal, the smallest sphere about its centre that holds it: about 0.866 for a
  // unit cube.
  const float r = ((b.max - b.min) * 0.5f).Magnitude();
  // Rejected only when the whole sphere lies before the near plane or past the far one.
  if (centre.z + r < nearClipPlane || centre.z - r > farClipPlane) return false;
  auto outside = [&](float coord, float tanHalf) {
    // Plane through the apex with normal (1, -tanHalf) normalised, in the (coord, z) plane.
    const float norm = std::sqrt(1 + tanHalf * tanHalf);
    // Each side tests how far the centre lies beyond its plane. With a half angle of 45 degrees, a
    // centre at 13 across and 10 deep is (13 - 10) / 1.414 = 2.12 outside, so a radius of 0.866 is
    // out of view and one of 3 is still seen. Without the division by `norm` the distance would
    // not be in the radius's units.
    return (coord - tanHalf * centre.z) / norm > r || (-coord - tanHalf * centre.z) / norm > r;
  };
  return !outside(centre.x, tanH) && !outside(centre.y, tanV);
}

}  // namespace seeker
