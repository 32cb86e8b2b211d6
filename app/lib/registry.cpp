#include "app/lib/registry.h"

#include "ads/ads_manager.h"
#include "ads/mediation_manager.h"
#include "audio/audio_players.h"
#include "audio/sound_player.h"
#include "controls/gyro_checker.h"
#include "core/audio.h"
#include "core/input.h"
#include "core/layout.h"
#include "core/render.h"
#include "core/ui.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_controller.h"
#include "scanner/game2d.h"
#include "search/best_score.h"
#include "search/path_creater.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

const ComponentRegistry& GameRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    // Widgets.
    r.Add(TextLabel::StaticType());
    r.Add(FillSprite::StaticType());
    r.Add(Button::StaticType());
    r.Add(AudioSource::StaticType());
    r.Add(ActiveSwitch::StaticType());
    // What the scene shows.
    r.Add(MeshRenderer::StaticType());
    r.Add(SpriteRenderer::StaticType());
    r.Add(Camera::StaticType());
    r.Add(SceneSettings::StaticType());
    // Screen layout and on-screen controls.
    r.Add(RectLayout::StaticType());
    r.Add(OnScreenJoystick::StaticType());
    // Search mode.
    r.Add(RoyalGame::StaticType());
    r.Add(RoyalSelect::StaticType());
    r.Add(BestScore::StaticType());
    r.Add(LoadBestScore::StaticType());
    r.Add(PathCreater::StaticType());
    // Scanner mode.
    r.Add(Game2d::StaticType());
    // Controls.
    r.Add(GyroChecker::StaticType());
    // Economy.
    r.Add(RewardedVideoController::StaticType());
    r.Add(ShopController::StaticType());
    // Audio.
    r.Add(AudioPlayer1::StaticType());
    r.Add(AudioPlayer2::StaticType());
    r.Add(SoundPlayer::StaticType());
    // Advertising.
    r.Add(IAds::StaticType());
    r.Add(AdsManager::StaticType());
    r.Add(MediationManager::StaticType());
    return r;
  }();
  return registry;
}

}  // namespace seeker
