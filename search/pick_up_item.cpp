/*
 * Runs the pickups of a game: scattering them, collecting them by tap, and bringing a taken model
 * back after a wait. Spawner copies the prefab onto randomly drawn spawn points, as many as the
 * running RoyalGame asks for. Each PickUpItem draws a random sprite, turns to the camera while the
 * game is on and, when tapped, switches itself off and reports to RoyalGame, which adds the score.
 * PickUpItemsSpawn works apart from these two, as a countdown that SetTimer starts and OnFrame
 * runs down.
 */
#include "search/pick_up_item.h"

#include <string>

#include "audio/audio_players.h"
#include "core/components/input.h"
#include "core/components/navigation.h"
#include "core/components/physics.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "search/royal_game.h"

namespace seeker {

const ComponentType& PickUpItem::StaticType() {
  static const ComponentType type = ComponentType::Builder<PickUpItem>("PickUpItem")
                                        .Private("GS", &PickUpItem::GS)
                                        .Field("isFound", &PickUpItem::isFound)
                                        .Field("SR", &PickUpItem::SR)
                                        .Field("items", &PickUpItem::items)
                                        .Private("indexSprite", &PickUpItem::indexSprite)
                                        .Private("cheked", &PickUpItem::cheked)
                                        .Field("Asource", &PickUpItem::Asource)
                                        .Required("SR", "items")
                                        .Validate([](const PickUpItem& p, std::vector<std::string>& problems) {
                                          if (p.items.empty()) problems.push_back("items: needs at least one sprite");
                                        })
                                        .Build();
  return type;
}

void PickUpItem::OnBeforeFirstFrame() {
  GS = Handle<RoyalGame>(RoyalGame::Instance.Get());
  // With no sprites to draw from, the renderer keeps the sprite it already has.
  if (items.empty()) return;
  indexSprite = GetRandom().Range(0, static_cast<int>(items.size()));
  if (SpriteRenderer* r = SR.Get()) r->sprite = items[static_cast<std::size_t>(indexSprite)];
}

void PickUpItem::OnFrame() {
  RoyalGame* game = GS.Get();
  if (isFound || !game || !game->isStart) return;
  if (Camera* camera = Camera::Main(GetHost())) GetTransform().LookAt(camera->GetTransform());
  // A source that starts switched off stays so until the game is on, and is then switched on once.
  if (AudioSource* source = Asource.Get(); source && !source->Enabled()) source->SetEnabled(true);
}

void PickUpItem::OnTapRelease() {
  Camera* camera = Camera::Main(GetHost());
  IPhysics* physics = GetHost().Find<IPhysics>();
  const PointerState* pointer = GetHost().Find<PointerState>();
  const DeviceState* device = GetHost().Find<DeviceState>();
  if (!camera || !physics || !pointer || !device) return;
  const Ray ray = camera->ScreenPointToRay(
      pointer->position, Vector2{static_cast<float>(device->screenWidth), static_cast<float>(device->screenHeight)});
  RaycastHit hit;
  if (!physics->Raycast(ray.origin, ray.direction, 1000, hit)) return;
  // The first thing the ray meets must carry the tag, so an untagged collider in front blocks the
  // tap. The isFound test keeps a pickup from scoring twice.
  if (!hit.collider->Owner().CompareTag("Target") || isFound) return;
  isFound = true;
  Owner().SetActive(false);
  // GS is filled in OnBeforeFirstFrame, so the slot is asked when it is empty. With no game at all
  // the item still disappears, but nothing is scored.
  RoyalGame* game = GS.Get() ? GS.Get() : RoyalGame::Instance.Get();
  if (!game) return;
  game->IncraseCountPickUpItems();
  if (AudioPlayer1* player = AudioPlayer1::Instance.Get()) player->PlaySound(game->pickUpItemSound.Get());
}

const ComponentType& PickUpItemsSpawn::StaticType() {
  static const ComponentType type = ComponentType::Builder<PickUpItemsSpawn>("PickUpItemsSpawn")
                                        .Field("itemModel", &PickUpItemsSpawn::itemModel)
                                        .Field("timeToRespawn", &PickUpItemsSpawn::timeToRespawn)
                                        .Field("respawnTimer", &PickUpItemsSpawn::respawnTimer)
                                        .Field("isSpawn", &PickUpItemsSpawn::isSpawn)
                                        .Required("itemModel")
                                        .Operation("SetTimer", &PickUpItemsSpawn::SetTimer)
                                        .Build();
  return type;
}

void PickUpItemsSpawn::OnBeforeFirstFrame() { isSpawn = true; }

void PickUpItemsSpawn::OnFrame() {
  if (!isSpawn) UpdateTimer();
}

void PickUpItemsSpawn::UpdateTimer() {
  // The model comes back on the frame after the timer has run out. With 1 second to wait and
  // frames of 0.4, the timer goes 0.6, 0.2, -0.2, and the fourth frame shows the model.
  if (respawnTimer > 0) {
    respawnTimer -= GetTime().deltaTime;
  } else {
    isSpawn = true;
    SetActive(itemModel, true);
  }
}

void PickUpItemsSpawn::SetTimer() {
  // Starts the wait, or starts it over if one is running. The model is not hidden here; that is
  // left to the caller.
  isSpawn = false;
  respawnTimer = timeToRespawn;
}

namespace {
constexpr float kOnMeshReach = 3;
}

const ComponentType& Spawner::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<Spawner>("Spawner")
          .Field("spawnPoints", &Spawner::spawnPoints)
          .Field("itemPrefab", &Spawner::itemPrefab)
          .Field("spawnCount", &Spawner::spawnCount)
          .Required("spawnPoints", "itemPrefab")
          .Copies("itemPrefab")
          .Validate([](const Spawner& s, std::vector<std::string>& problems) {
            // Without a finished navmesh the points can't be judged, so the check is skipped
            // rather than reported as a problem.
            if (INavigation* nav = s.GetHost().Find<INavigation>(); nav && nav->Ready()) {
              for (std::size_t i = 0; i < s.spawnPoints.size(); ++i) {
                const SceneObject* o = s.spawnPoints[i].Get();
                Vector3 onMesh;
                if (o && !nav->NearestPoint(o->GetTransform().Position(), kOnMeshReach, onMesh))
                  problems.push_back("spawnPoints: entry " + std::to_string(i) + " (" + o->Path() +
                                     ") lies off the navmesh");
              }
            }
          })
          .Build();
  return type;
}

void Spawner::OnBeforeFirstFrame() {
  RoyalGame* game = RoyalGame::Instance.Get();
  // Any value set in the scene is overwritten; without a RoyalGame nothing is spawned.
  spawnCount = game ? game->maxItems : 0;
  // Never two pickups on one point: with fewer points than pickups, each point gets one.
  if (spawnCount > static_cast<int>(spawnPoints.size())) {
    Log::Warning("Spawner: maxItems " + std::to_string(spawnCount) + " is more than the " +
                 std::to_string(spawnPoints.size()) + " spawn points; placing " + std::to_string(spawnPoints.size()));
  }
  // Each call uses up one point, so the loop also ends when the points run out: 12 pickups on 8
  // points make 8 calls.
  for (int i = 0; i < spawnCount && !spawnPoints.empty(); ++i) SpawnItem();
}

void Spawner::SpawnItem() {
  // Needs at least one point left, which the caller's loop checks; the drawn index is used
  // directly.
  const int i = GetRandom().Range(0, static_cast<int>(spawnPoints.size()));
  SceneObject* point = spawnPoints[static_cast<std::size_t>(i)].Get();
  SceneObject* item = point && itemPrefab ? GetScene().Instantiate(*itemPrefab) : nullptr;
  if (item) {
    item->GetTransform().SetPosition(point->GetTransform().Position());
    item->GetTransform().SetRotation(Quaternion::Identity());
  }
  // The point goes even when nothing was placed on it, so an empty entry costs one pickup but is
  // not drawn again.
  spawnPoints.erase(spawnPoints.begin() + i);
}

}  // namespace seeker
