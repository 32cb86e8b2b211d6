#pragma once
// Pickups: a sprite facing the camera that scores when tapped; a spawner that
// places the game's pickups at distinct spawn points; a model shown again a set
// time after it was taken.

#include <vector>

#include "core/components/audio_source.h"
#include "core/components/render.h"
#include "core/kernel/scene.h"

namespace seeker {

class RoyalGame;

class PickUpItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  bool isFound = false;
  Handle<SpriteRenderer> SR;
  std::vector<Handle<Sprite>> items;
  Handle<AudioSource> Asource;

  void OnBeforeFirstFrame() override;
  void OnFrame() override;
  void OnTapRelease() override;

 private:
  Handle<RoyalGame> GS;
  int indexSprite = 0;
  bool cheked = false;
};

class PickUpItemsSpawn : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<SceneObject> itemModel;
  /// Seconds.
  float timeToRespawn = 0;
  float respawnTimer = 0;
  bool isSpawn = false;

  void SetTimer();
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void UpdateTimer();
};

class Spawner : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::vector<Handle<SceneObject>> spawnPoints;
  Handle<SceneObject> itemPrefab;
  int spawnCount = 0;

  void OnBeforeFirstFrame() override;

 private:
  void SpawnItem();
};

}  // namespace seeker
