/*
 * Runs a scanner game in which a press on one of three effect buttons makes a random picture
 * appear for a limited time and pays currency. LoadLevel must succeed first: it picks the
 * backgrounds and sets gameStarted, without which OnFrame does nothing. A button operation starts
 * its effect, calls ShowItem and restarts its own cooldown. ShowItem sets itemAppear and clears
 * gameReady; CloseActiveItemExistTime, run from OnFrame, counts the lifetime down and puts
 * everything back. ItemDetecting is a second route to ShowItem, driven by a gauge value that rises
 * and falls.
 */
#include "scanner/game2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/ads_manager.h"
#include "audio/audio_players.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/rewarded_video_controller.h"

namespace seeker {

namespace {

// Reports each unset handle by its index, so a level with several gaps lists them all at once. An
// empty list gives no problem here.
template <class T>
void CheckEntries(const std::vector<Handle<T>>& list, std::string_view field, std::vector<std::string>& problems) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]) problems.push_back(std::string(field) + ": entry " + std::to_string(i) + " is not set");
}

}  // namespace

// The description is built once, on the first call, and shared from then on. World runs the
// Validate step again on every component once the navmesh is ready, so the checks must only read
// the component and must give the same answer when repeated. When a level swap happens inside
// World::Frame those problems are only logged and the level keeps running, which is why the
// methods below still guard against nulls and short lists.
const ComponentType& Game2d::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<Game2d>("Game2d")
          .Field("clearPlayerPrefs", &Game2d::clearPlayerPrefs)
          .Field("activeItem", &Game2d::activeItem)
          .Private("itemIndex", &Game2d::itemIndex)
          .Field("gameItems", &Game2d::gameItems)
          .Field("valueRadarSprite", &Game2d::valueRadarSprite)
          .Field("radarSound", &Game2d::radarSound)
          .Field("itemSound", &Game2d::itemSound)
          .Field("gameStarted", &Game2d::gameStarted)
          .Field("thump", &Game2d::thump)
          .Field("itemAppear", &Game2d::itemAppear)
          .Private("isForward", &Game2d::isForward)
          .Field("gameReady", &Game2d::gameReady)
          .Field("currentInventoryItemIndex", &Game2d::currentInventoryItemIndex)
          .Field("isHitTarget", &Game2d::isHitTarget)
          .Field("currentBackgGround", &Game2d::currentBackgGround)
          .Field("backgrounds", &Game2d::backgrounds)
          .Field("currentBackGroundInverse", &Game2d::currentBackGroundInverse)
          .Field("backgroundsInverse", &Game2d::backgroundsInverse)
          .Private("newValue", &Game2d::newValue)
          .Field("maxValue", &Game2d::maxValue)
          .Field("speedChangeValue", &Game2d::speedChangeValue)
          .Field("valueToShowGameItem", &Game2d::valueToShowGameItem)
          .Field("itemExistTime", &Game2d::itemExistTime)
          .Private("currentItemExistTime", &Game2d::currentItemExistTime)
          .Private("currentValue", &Game2d::currentValue)
          .Private("roundedValue", &Game2d::roundedValue)
          .Field("tweeners_effect_1", &Game2d::tweeners_effect_1)
          .Field("animations_effect_1", &Game2d::animations_effect_1)
          .Field("effect_1", &Game2d::effect_1)
          .Field("tweeners_effect_2", &Game2d::tweeners_effect_2)
          .Field("animations_effect_2", &Game2d::animations_effect_2)
          .Field("effect_2", &Game2d::effect_2)
          .Field("tweeners_effect_3", &Game2d::tweeners_effect_3)
          .Field("buttonsUI", &Game2d::buttonsUI)
          .Private("buttonSpritesUI", &Game2d::buttonSpritesUI)
          .Field("timersEffects", &Game2d::timersEffects)
          .Field("curTimersEffects", &Game2d::curTimersEffects)
          .Field("skanerSound", &Game2d::skanerSound)
          .Private("loadedLevel", &Game2d::loadedLevel)
          .Required("gameItems", "backgrounds", "backgroundsInverse", "effect_1", "effect_2", "buttonsUI",
                    "skanerSound", "valueRadarSprite")
          .Validate([](const Game2d& g, std::vector<std::string>& problems) {
            CheckEntries(g.gameItems, "gameItems", problems);
            CheckEntries(g.buttonsUI, "buttonsUI", problems);
            CheckEntries(g.backgrounds, "backgrounds", problems);
            CheckEntries(g.backgroundsInverse, "backgroundsInverse", problems);
            CheckEntries(g.tweeners_effect_1, "tweeners_effect_1", problems);
            CheckEntries(g.tweeners_effect_2, "tweeners_effect_2", problems);
            CheckEntries(g.tweeners_effect_3, "tweeners_effect_3", problems);
            CheckEntries(g.animations_effect_1, "animations_effect_1", problems);
            CheckEntries(g.animations_effect_2, "animations_effect_2", problems);
            // Every appearance moves and scales a picture through its own tweeners.
            for (std::size_t i = 0; i < g.gameItems.size(); ++i) {
              SceneObject* item = g.gameItems[i].Get();
              // An unset entry was already reported by CheckEntries, so it is passed over here and
              // not reported twice.
              if (item && (!item->GetComponent<TweenPosition>() || !item->GetComponent<TweenScale>()))
                problems.push_back("gameItems: entry " + std::to_string(i) + " (" + item->Path() +
                                   ") needs a TweenPosition and a TweenScale");
            }
            if (g.gameItems.empty() && !g.buttonsUI.empty())
              problems.push_back("gameItems: is empty, but the effect buttons make items appear");
            const std::size_t buttons = g.buttonsUI.size();
            for (std::size_t i = 0; i < buttons; ++i) {
              Button* b = g.buttonsUI[i].Get();
              if (b && !b->Owner().GetComponent<FillSprite>())
                problems.push_back("buttonsUI: entry " + std::to_string(i) + " (" + b->Owner().Path() +
                                   ") has no FillSprite to show its cooldown");
            }
            // Timers are matched to buttons by index. Extra timers do no harm, but a missing one
            // would leave its button out of the OnFrame loop.
            if (g.timersEffects.size() < buttons)
              problems.push_back("timersEffects: has " + std::to_string(g.timersEffects.size()) + " entries but " +
                                 std::to_string(buttons) + " buttons");
            if (g.curTimersEffects.size() < buttons)
              problems.push_back("curTimersEffects: has " + std::to_string(g.curTimersEffects.size()) +
                                 " entries but " + std::to_string(buttons) + " buttons");
            // No buttons at all is accepted as a scene without effects; one or two are refused,
            // because each effect owns a fixed index from 0 to 2.
            if (buttons > 0 && buttons < 3)
              problems.push_back("buttonsUI: the three effects need three buttons, got " + std::to_string(buttons));
            // ItemDetecting divides by maxValue, so zero would leave the gauge without a usable
            // number.
            if (g.maxValue <= 0) problems.push_back("maxValue: must be greater than 0");
          })
          .Operation("LoadLevel", &Game2d::LoadLevel)
          .Operation("LoadLevel0", &Game2d::LoadLevel0)
          .Operation("BtnEffect1", &Game2d::BtnEffect1)
          .Operation("BtnEffect2", &Game2d::BtnEffect2)
          .Operation("BtnEffect3", &Game2d::BtnEffect3)
          .Operation("ShowBanner", &Game2d::ShowBanner)
          .Build();
  return type;
}

// Works in double so that the multiplication does not create ties: 0.35f is slightly below 0.35,
// gives 3.4999999 and rounds to 0.3. A true tie such as 0.25 becomes 2.5, then 2, so the result is
// 0.2, while 0.75 becomes 0.8.
float RoundToTenth(float value) {
  // Ties go to the even neighbour (the default rounding mode).
  return static_cast<float>(std::nearbyint(static_cast<double>(value) * 10.0) / 10.0);
}

void Game2d::OnCreate() {
  Instance.Set(this);
  if (auto* device = GetHost().Find<DeviceState>()) device->sleepTimeout = SleepTimeout::NeverSleep;
}

void Game2d::OnBeforeFirstFrame() {
  currentItemExistTime = itemExistTime;
  newValue = GetRandomValue();
  // This empties the whole preferences store, not just the values of this game, and World::Reload
  // keeps the same store, so the loss outlasts a restart.
  if (clearPlayerPrefs)
    if (auto* prefs = GetHost().Find<IPreferences>()) prefs->DeleteAll();
  buttonSpritesUI.clear();
  buttonSpritesUI.reserve(buttonsUI.size());
  // A missing button or sprite still adds a null handle, so that index i means the same button in
  // both lists.
  for (const auto& b : buttonsUI)
    buttonSpritesUI.emplace_back(b ? b->Owner().GetComponent<FillSprite>() : nullptr);
  SetActive(effect_1, false);
  SetActive(effect_2, false);
}

// The guard keeps an empty or reversed range away from the random generator; the gauge then gets 0
// as its turning point.
int Game2d::GetRandomValue() { return maxValue > 0 ? GetRandom().Range(0, maxValue) : 0; }

void Game2d::LoadLevel(int levelIndex) {
  loadedLevel = levelIndex;
  // The index must exist in both lists, since the two backgrounds are swapped as a pair. With
  // three backgrounds and two inverse ones, index 2 is refused before any background is touched.
  if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= backgrounds.size() ||
      static_cast<std::size_t>(levelIndex) >= backgroundsInverse.size()) {
    Log::Error("Game2d: no background for level " + std::to_string(levelIndex) + " (backgrounds has " +
               std::to_string(backgrounds.size()) + ", backgroundsInverse has " +
               std::to_string(backgroundsInverse.size()) + " entries)");
    return;
  }
  // Everything is hidden first, so that exactly one normal background is left showing whichever
  // level ran before. The inverse one is only remembered here; StartEffect_3 shows it.
  for (const auto& b : backgrounds) SetActive(b, false);
  for (const auto& b : backgroundsInverse) SetActive(b, false);
  currentBackgGround = backgrounds[static_cast<std::size_t>(levelIndex)];
  SetActive(currentBackgGround, true);
  currentBackGroundInverse = backgroundsInverse[static_cast<std::size_t>(levelIndex)];
  gameStarted = true;
  // Leaving a search game stops scaled time; the scanner counts its cooldowns and
  // item lifetimes in it, so it runs time again as a search game does when it opens.
  GetScene().GetTime().timeScale = 1;
  if (AudioPlayer2* player = AudioPlayer2::Instance.Get()) player->PlayLoopSound(radarSound.Get(), 0, "");
}

void Game2d::LoadLevel0() { LoadLevel(0); }

void Game2d::OnFrame() {
  if (!gameStarted) return;
  // Comes before the button loop so that the frame that ends an item's lifetime also clears
  // itemAppear in time for the buttons to be enabled again.
  CloseActiveItemExistTime();
  const float dt = GetTime().deltaTime;
  // The shortest list sets the bound, so a list of the wrong length cannot be read past its end.
  const std::size_t n = std::min({buttonsUI.size(), timersEffects.size(), curTimersEffects.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // The timer holds the seconds left and keeps falling below zero once the cooldown is over.
    // With a cooldown of 10 and 2.5 left, the button shows 1 - 2.5 / 10 = 0.75 full.
    curTimersEffects[i] -= dt;
    // Both conditions must hold: with a cooldown of 5 seconds and an item that stays for 8, the
    // button comes back after 8.
    if (Button* b = buttonsUI[i].Get()) b->SetInteractable(curTimersEffects[i] <= 0 && !itemAppear);
    if (i < buttonSpritesUI.size())
      if (FillSprite* fill = buttonSpritesUI[i].Get())
        // A button without a cooldown shows full rather than dividing by zero.
        fill->SetFillAmount(timersEffects[i] > 0 ? 1 - curTimersEffects[i] / timersEffects[i] : 1.0f);
  }
}

// Ends the appearance that ShowItem began. It counts only while itemAppear is set and gameReady is
// not, so the closing steps run once for each appearance.
void Game2d::CloseActiveItemExistTime() {
  if (gameReady || !itemAppear) return;
  currentItemExistTime -= GetTime().deltaTime;
  if (currentItemExistTime > 0) return;
  itemAppear = false;
  // Refilled here for the next appearance, because ShowItem does not set the lifetime itself.
  currentItemExistTime = itemExistTime;
  gameReady = true;
  SetActive(activeItem, false);
  SetLoopPitch(1);
  // The normal background is inactive only after StartEffect_3 swapped it out; after the other two
  // effects there is nothing to swap back.
  if (SceneObject* bg = currentBackgGround.Get(); bg && !bg->ActiveSelf()) {
    bg->SetActive(true);
    SetActive(currentBackGroundInverse, false);
  }
  // Which effect was started is not recorded, so both are switched off.
  SetActive(effect_1, false);
  SetActive(effect_2, false);
}

void Game2d::SetLoopPitch(float pitch) {
  if (AudioPlayer2* player = AudioPlayer2::Instance.Get())
    if (AudioSource* loop = player->loopSoundSource.Get()) loop->SetPitch(pitch);
}

int Game2d::RandomItemIndex() { return GetRandom().Range(0, static_cast<int>(gameItems.size())); }

void Game2d::SetRandomPosition() {
  // Both coordinates are drawn before the item is looked at, so the random sequence advances
  // equally whether or not the item has a tween.
  const int x = GetRandom().Range(-500, 500);
  const int y = GetRandom().Range(-100, 200);
  if (SceneObject* item = activeItem.Get())
    if (auto* tween = item->GetComponent<TweenPosition>()) {
      // With equal ends the tween gives the same point at any progress, so the picture is placed
      // and does not slide.
      tween->from = tween->to = Vector3{static_cast<float>(x), static_cast<float>(y), 0};
      tween->duration = 0;
      tween->ResetToBeginning();
      tween->SetEnabled(true);
    }
}

void Game2d::SetRandomScale() {
  // One factor serves both x and y, so the picture changes size between 0.65 and 1 without being
  // distorted.
  const float s = GetRandom().Range(0.65f, 1.0f);
  if (SceneObject* item = activeItem.Get())
    if (auto* tween = item->GetComponent<TweenScale>()) {
      tween->from = Vector3{0, 0, 1};
      tween->to = Vector3{s, s, 1};
      tween->duration = 0;
      tween->ResetToBeginning();
      tween->SetEnabled(true);
    }
}

// Slides the active item from where it is now to the place of thump in one second. Both positions
// are local, so the two meet on screen only if their parents place them alike. The z coordinate is
// set to 0.
void Game2d::SetPosition() {
  SceneObject* item = activeItem.Get();
  SceneObject* target = thump.Get();
  if (!item || !target) return;
  if (auto* tween = item->GetComponent<TweenPosition>()) {
    Vector3 p = item->GetTransform().LocalPosition();
    Vector3 t = target->GetTransform().LocalPosition();
    tween->from = Vector3{p.x, p.y, 0};
    tween->to = Vector3{t.x, t.y, 0};
    tween->duration = 1;
    tween->ResetToBeginning();
    tween->SetEnabled(true);
  }
}

// Makes one picture the active item, pays for it and starts its lifetime. An index outside the
// list is logged and changes nothing, so no currency is paid.
void Game2d::ShowItem(int randomIndex) {
  if (randomIndex < 0 || static_cast<std::size_t>(randomIndex) >= gameItems.size()) {
    Log::Error("Game2d: no item " + std::to_string(randomIndex) + " (gameItems has " +
               std::to_string(gameItems.size()) + " entries)");
    return;
  }
  itemIndex = randomIndex;
  // Must be set before the two calls below, which work on activeItem and take no argument.
  activeItem = gameItems[static_cast<std::size_t>(randomIndex)];
  SetRandomPosition();
  SetRandomScale();
  if (RewardedVideoController* wallet = RewardedVideoController::Instance.Get()) {
    // Each appearance pays 100, and the saturating sum stops at the limit where a plain one would
    // overflow. Saving directly afterwards keeps the stored amount in step with the one shown.
    wallet->currency = SaturatingAdd(wallet->currency, 100);
    wallet->SaveCurrency();
    wallet->UpdateCurrencyUI();
  }
  // Activated only after its position and scale tweens are set up, so the picture does not come up
  // with the settings of its last appearance.
  SetActive(activeItem, true);
  // The fuller the gauge, the higher the loop sound: a roundedValue of 0 gives pitch 1, 0.5 gives
  // 2 and 1 gives 3. CloseActiveItemExistTime returns it to 1.
  SetLoopPitch(roundedValue * 2 + 1);
  if (AudioPlayer2* player = AudioPlayer2::Instance.Get()) player->PlaySound(itemSound.Get());
  itemAppear = true;
  gameReady = false;
}

void Game2d::StartEffect_1() {
  for (const auto& t : tweeners_effect_1)
    if (Tweener* tween = t.Get()) {
      // Rewinding first makes a repeated press replay the effect from its start, since the tweens
      // may still stand at their end from the last time.
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  for (const auto& a : animations_effect_1)
    if (SpriteAnimation* anim = a.Get()) {
      anim->Reset();
      anim->Play();
    }
}

void Game2d::StartEffect_2() {
  for (const auto& t : tweeners_effect_2)
    if (Tweener* tween = t.Get()) {
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  for (const auto& a : animations_effect_2)
    if (SpriteAnimation* anim = a.Get()) {
      anim->Reset();
      anim->Play();
    }
}

// Has no effect object of its own; its visible change is the swap to the inverse background, which
// lasts until the item's lifetime ends. LoadLevel must have chosen both backgrounds before.
void Game2d::StartEffect_3() {
  for (const auto& t : tweeners_effect_3)
    if (Tweener* tween = t.Get()) {
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  SetActive(currentBackgGround, false);
  SetActive(currentBackGroundInverse, true);
}

void Game2d::BtnEffect1() {
  // The effect object is activated before its tweens and animations are started, as they may
  // belong to it.
  SetActive(effect_1, true);
  if (AudioSource* s = skanerSound.Get()) s->Play();
  StartEffect_1();
  ShowItem(RandomItemIndex());
  // The cooldown starts with the press and runs alongside the item's lifetime, not after it.
  // Without an entry in both lists the press still works but starts no cooldown.
  if (!timersEffects.empty() && !curTimersEffects.empty()) curTimersEffects[0] = timersEffects[0];
}

void Game2d::BtnEffect2() {
  SetActive(effect_2, true);
  if (AudioSource* s = skanerSound.Get()) s->Play();
  StartEffect_2();
  ShowItem(RandomItemIndex());
  if (timersEffects.size() > 1 && curTimersEffects.size() > 1) curTimersEffects[1] = timersEffects[1];
}

void Game2d::BtnEffect3() {
  StartEffect_3();
  ShowItem(RandomItemIndex());
  if (timersEffects.size() > 2 && curTimersEffects.size() > 2) curTimersEffects[2] = timersEffects[2];
}

void Game2d::ShowBanner() {
  // The request is for an interstitial, and it is made only while an ads manager exists.
  if (AdsManager::Instance) AdsManager::ShowInterstitial(false, {});
}

// Moves the gauge up to a random turning point and back down at twice the speed, then draws a new
// point. With speedChangeValue 20 and newValue 40 it climbs for 2 seconds and falls for 1. An item
// appears when the climb reaches valueToShowGameItem.
void Game2d::ItemDetecting() {
  const float dt = GetTime().deltaTime;
  if (isForward) {
    currentValue += dt * static_cast<float>(speedChangeValue);
    // Cutting back to newValue comes before the item test, so a long frame cannot trigger an item
    // by overshooting. With newValue 40 and a threshold of 80, a jump to 85 becomes 40 and shows
    // nothing.
    if (currentValue >= static_cast<float>(newValue)) {
      isForward = false;
      currentValue = static_cast<float>(newValue);
    }
    if (currentValue >= static_cast<float>(valueToShowGameItem)) {
      isForward = false;
      ShowItem(RandomItemIndex());
    }
  } else {
    currentValue -= dt * static_cast<float>(speedChangeValue) * 2;
    if (currentValue <= 0) {
      isForward = true;
      currentValue = 0;
      newValue = GetRandomValue();
    }
  }
  // Holds the gauge full while an item is showing; once it is gone, the fall starts from maxValue.
  if (itemAppear) currentValue = static_cast<float>(maxValue);
  // Turns the value into a share of the maximum in steps of a tenth: 37 of 100 becomes 0.4.
  // ShowItem reads the same number for the pitch.
  roundedValue = RoundToTenth(currentValue / static_cast<float>(maxValue));
  UpdateValueUI();
}

void Game2d::UpdateValueUI() {
  if (FillSprite* fill = valueRadarSprite.Get()) fill->SetFillAmount(roundedValue);
}

}  // namespace seeker
