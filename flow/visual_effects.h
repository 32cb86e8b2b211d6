#pragma once
// Effects that give scene objects a life of their own: a surface that scrolls
// its texture while it grows to a full size, and particles that keep moving
// while the game is paused.

#include "core/components/particles.h"
#include "core/components/render.h"
#include "core/kernel/math.h"
#include "core/kernel/scene.h"

namespace seeker {

class MoveTileTexture : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Speed of both the scrolling (texture units per second per unit of direction) and the growth.
  float textureMoveSpeed = 5;
  Vector2 textureMoveDirection{1, 1};
  /// Growth per axis, in scale units per second per unit of speed, doubled.
  Vector3 growthVector{1, 0, 1};
  /// The full size: the upper bound of each axis of the local scale.
  Vector3 growthBorders{10, 2, 10};
  bool growthComplete = false;

  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void MoveAndTileTexture(float dt);
  void LavaGrow(float dt);
  void ClampGrowthVector();

  Transform* currentTransform = nullptr;
  Handle<Renderer> currentMaterial;  // the renderer whose own material this scrolls
  Vector2 newTextureOffset{0, 0};
  Vector2 newTextureScale{0, 0};
  Vector3 vectorToClamp{0, 0, 0};
};

class ParticleNoTimeScale : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  void OnCreate() override;
  void OnFrame() override;

 private:
  Handle<ParticleSystem> particle;
  Handle<ParticleSystemRenderer> psRenderer;
};

}  // namespace seeker
