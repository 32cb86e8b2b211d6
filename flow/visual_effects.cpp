/*
 * Animates a growing surface with a scrolling texture, and advances particles while game time
 * stands still. MoveTileTexture scrolls, grows and clamps in that order each frame, passing the
 * size along through the transform's local scale, and stops for good once the full size is
 * reached. ParticleNoTimeScale steps its particle system by real time only while the time scale is
 * close to zero.
 */
#include "flow/visual_effects.h"

#include <string>
#include <vector>

namespace seeker {

const ComponentType& MoveTileTexture::StaticType() {
  using M = MoveTileTexture;
  static const ComponentType type =
      ComponentType::Builder<M>("MoveTileTexture")
          .Field("textureMoveSpeed", &M::textureMoveSpeed)
          .Field("textureMoveDirection", &M::textureMoveDirection)
          .Field("growthVector", &M::growthVector)
          .Field("growthBorders", &M::growthBorders)
          .Field("growthComplete", &M::growthComplete)
          .Private("currentMaterial", &M::currentMaterial)
          .Private("newTextureOffset", &M::newTextureOffset)
          .Private("newTextureScale", &M::newTextureScale)
          .Private("vectorToClamp", &M::vectorToClamp)
          .Validate([](const M& m, std::vector<std::string>& problems) {
            if (!m.Owner().GetComponent<Renderer>()) problems.push_back("needs a renderer on its object, whose texture it scrolls");
          })
          .Build();
  return type;
}

void MoveTileTexture::OnBeforeFirstFrame() {
  // OnFrame uses this pointer unchecked, so it has to be set before the first frame.
  currentTransform = &GetTransform();
  currentMaterial = Owner().GetComponent<Renderer>();
}

void MoveTileTexture::OnFrame() {
  // Reaching the full size ends the scrolling as well as the growth.
  if (growthComplete) return;
  const float dt = GetTime().deltaTime;
  MoveAndTileTexture(dt);
  LavaGrow(dt);
  ClampGrowthVector();
}

void MoveTileTexture::MoveAndTileTexture(float dt) {
  newTextureOffset.x += textureMoveDirection.x * textureMoveSpeed * dt;
  newTextureOffset.y += textureMoveDirection.y * textureMoveSpeed * dt;
  const Vector3 scale = currentTransform->LocalScale();
  // Tiling follows the x and z scale, so the texture repeats more often as the surface grows
  // instead of being stretched: a 10 by 10 surface gets 10 by 10 tiles.
  newTextureScale = {scale.x, scale.z};
  if (Renderer* r = currentMaterial.Get()) {
    r->material.mainTextureOffset = newTextureOffset;
    r->material.mainTextureScale = newTextureScale;
  }
}

void MoveTileTexture::LavaGrow(float dt) {
  Vector3 scale = currentTransform->LocalScale();
  // With the defaults x gains 2 * 1 * 5 = 10 units per second, so growing from 0 to the border of
  // 10 takes about one second.
  scale.x += 2 * growthVector.x * textureMoveSpeed * dt;
  scale.y += 2 * growthVector.y * textureMoveSpeed * dt;
  scale.z += 2 * growthVector.z * textureMoveSpeed * dt;
  currentTransform->SetLocalScale(scale);
}

void MoveTileTexture::ClampGrowthVector() {
  // Growth can overshoot within a frame: 9.9 plus 0.2 gives 10.1, which is cut back to 10. A
  // negative scale becomes 0.
  auto clamp = [](float c, float border) { return c < 0 ? 0.0f : (c > border ? border : c); };
  const Vector3 scale = currentTransform->LocalScale();
  vectorToClamp = {clamp(scale.x, growthBorders.x), clamp(scale.y, growthBorders.y), clamp(scale.z, growthBorders.z)};
  currentTransform->SetLocalScale(vectorToClamp);
  const float dx = vectorToClamp.x - growthBorders.x, dy = vectorToClamp.y - growthBorders.y,
              dz = vectorToClamp.z - growthBorders.z;
  // Compares the squared distance, so the tolerance is about 0.00001 units over all three axes
  // together. An axis with no growth, such as y by default, has to start at or above its border,
  // or the effect never completes.
  if (dx * dx + dy * dy + dz * dz < 9.99999944e-11f) growthComplete = true;
}

// ------------------------------------------------------------------ particles while paused

const ComponentType& ParticleNoTimeScale::StaticType() {
  using P = ParticleNoTimeScale;
  static const ComponentType type =
      ComponentType::Builder<P>("ParticleNoTimeScale")
          .Private("particle", &P::particle)
          .Private("psRenderer", &P::psRenderer)
          .Validate([](const P& p, std::vector<std::string>& problems) {
            if (!p.Owner().GetComponent<ParticleSystem>()) problems.push_back("needs a ParticleSystem on its object");
            if (!p.Owner().GetComponent<ParticleSystemRenderer>())
              problems.push_back("needs a ParticleSystemRenderer on its object");
          })
          .Build();
  return type;
}

void ParticleNoTimeScale::OnCreate() {
  particle = Owner().GetComponent<ParticleSystem>();
  psRenderer = Owner().GetComponent<ParticleSystemRenderer>();
  if (ParticleSystemRenderer* r = psRenderer.Get()) r->sortingOrder = 1;
}

void ParticleNoTimeScale::OnFrame() {
  // Uses unscaled time because the scaled step is almost zero here. At a time scale of 0.01 or
  // more nothing is done, so this adds no extra step during normal play.
  if (GetTime().timeScale < 0.01f)
    if (ParticleSystem* p = particle.Get()) p->Simulate(GetTime().unscaledDeltaTime, true, false);
}

}  // namespace seeker
