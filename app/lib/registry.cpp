/*
 * Lists the component types that levels and scenarios can name and hands them out as one shared
 * registry. GameRegistry gives the registry a function to fill itself with, AddGameTypes, which
 * adds the static type description of each class. The registry is const to its users, so a new
 * component type has to be entered in that function.
 */
#include "app/lib/registry.h"

#include "ads/ads_manager.h"
#include "ads/mediation_manager.h"
#include "audio/audio_players.h"
#include "audio/sound_player.h"
#include "controls/game_settings.h"
#include "controls/gyro_checker.h"
#include "controls/gyro_controller.h"
#include "core/components/audio_source.h"
#include "core/components/input.h"
#include "core/components/layout.h"
#include "core/components/navigation.h"
#include "core/components/particles.h"
#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_controller.h"
#include "economy/shop_item.h"
#include "economy/time_based_item.h"
#include "flow/loading_screen.h"
#include "flow/visual_effects.h"
#include "scanner/game2d.h"
#include "scanner/web_cam_handler.h"
#include "search/area_triggers.h"
#include "search/best_score.h"
#include "search/bot.h"
#include "search/path_creater.h"
#include "search/pick_up_item.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

namespace {

// A component class that is not listed here cannot be found by name: a scenario reference such as
// PATH#0:Type, for one, then fails with "no component type". Naming each StaticType also ties the
// class to the program, since a static library's object file is linked only when something refers
// to it. When adding a component, include its header above and add it to the group it belongs to.
void AddGameTypes(ComponentRegistry& r) {
  // Widgets.
  r.Add(TextLabel::StaticType());
  r.Add(FillSprite::StaticType());
  r.Add(Button::StaticType());
  r.Add(AudioSource::StaticType());
  r.Add(ActiveSwitch::StaticType());
  r.Add(Panel::StaticType());
  r.Add(CountUp::StaticType());
  // What the scene shows.
  r.Add(MeshRenderer::StaticType());
  r.Add(SpriteRenderer::StaticType());
  r.Add(Camera::StaticType());
  r.Add(SceneSettings::StaticType());
  r.Add(SpriteLooks::StaticType());
  // Collision, navigation and the player's walk.
  r.Add(BoxCollider::StaticType());
  r.Add(SphereCollider::StaticType());
  r.Add(CapsuleCollider::StaticType());
  r.Add(MeshCollider::StaticType());
  r.Add(CharacterController::StaticType());
  r.Add(NavMeshAgent::StaticType());
  r.Add(Joystick::StaticType());
  r.Add(TouchLook::StaticType());
  // Screen layout and on-screen controls.
  r.Add(RectLayout::StaticType());
  r.Add(OnScreenJoystick::StaticType());
  // Search mode.
  r.Add(RoyalGame::StaticType());
  r.Add(RoyalSelect::StaticType());
  r.Add(BestScore::StaticType());
  r.Add(LoadBestScore::StaticType());
  r.Add(PathCreater::StaticType());
  r.Add(Steps::StaticType());
  r.Add(Bot::StaticType());
  r.Add(PickUpItem::StaticType());
  r.Add(PickUpItemsSpawn::StaticType());
  r.Add(Spawner::StaticType());
  r.Add(FogTrigger::StaticType());
  r.Add(SubwayTrigger::StaticType());
  r.Add(Respawner::StaticType());
  r.Add(WaypointParent::StaticType());
  r.Add(CustomWaypoints::StaticType());
  r.Add(BotVisibility::StaticType());
  // Scanner mode.
  r.Add(Game2d::StaticType());
  r.Add(WebCamHandler::StaticType());
  // Scanner widgets: tweeners, sprite animations, pictures.
  r.Add(Tweener::StaticType());
  r.Add(TweenPosition::StaticType());
  r.Add(TweenScale::StaticType());
  r.Add(SpriteAnimation::StaticType());
  r.Add(TextureWidget::StaticType());
  // Controls.
  r.Add(GyroChecker::StaticType());
  r.Add(GyroController::StaticType());
  r.Add(ControlsChooser::StaticType());
  r.Add(GameSettings::StaticType());
  // Economy.
  r.Add(RewardedVideoController::StaticType());
  r.Add(ShopController::StaticType());
  r.Add(LockItem::StaticType());
  r.Add(ListItem::StaticType());
  r.Add(ListOfList::StaticType());
  r.Add(TimeBasedItem::StaticType());
  r.Add(ShopItem::StaticType());
  r.Add(ShopListItem::StaticType());
  // Audio.
  r.Add(AudioPlayer1::StaticType());
  r.Add(AudioPlayer2::StaticType());
  r.Add(SoundPlayer::StaticType());
  // Advertising.
  r.Add(IAds::StaticType());
  r.Add(AdsManager::StaticType());
  r.Add(MediationManager::StaticType());
  // Scene flow and effects.
  r.Add(LoadingScreen::StaticType());
  r.Add(LoadLevelOnClickAsync::StaticType());
  r.Add(OpenUrl::StaticType());
  r.Add(MoveTileTexture::StaticType());
  r.Add(ParticleNoTimeScale::StaticType());
  r.Add(ParticleSystem::StaticType());
  r.Add(ParticleSystemRenderer::StaticType());
}

}  // namespace

const ComponentRegistry& GameRegistry() {
  // Filled when a type is first looked up: a run without a level builds no type tables.
  static const ComponentRegistry registry(&AddGameTypes);
  // A local static is built once, on the first call, even when several threads make that call
  // together. Callers may keep the reference for the rest of the run, and since they all get the
  // same object, the type table is filled only once however many worlds are made.
  return registry;
}

}  // namespace seeker
