#pragma once
// The scanner mode: a level's background picture, a radar gauge and three
// effect buttons. Each press plays an effect and makes a random creature
// picture pop up at a random place and size for a few seconds, paying 100
// currency into the wallet. The buttons wait out their own cooldowns (shown by
// fill sprites on them) and stay disabled while a picture shows.

#include <vector>

#include "core/components/audio_source.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class Game2d : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<Game2d> Instance;

  // General
  /// Erases the whole preferences store before the first frame.
  bool clearPlayerPrefs = false;
  /// The item shown last (still active while itemAppear is true).
  Handle<SceneObject> activeItem;
  /// The creature pictures; each carries a TweenPosition and a TweenScale.
  std::vector<Handle<SceneObject>> gameItems;
  /// The radar gauge; its fill amount is roundedValue.
  Handle<FillSprite> valueRadarSprite;
  Handle<AudioClip> radarSound;
  Handle<AudioClip> itemSound;
  bool gameStarted = false;
  /// Where SetPosition moves the shown item to.
  Handle<SceneObject> thump;
  bool itemAppear = false;
  /// No item waits to be closed.
  bool gameReady = true;
  int currentInventoryItemIndex = 0;
  bool isHitTarget = false;

  // BackGrounds
  Handle<SceneObject> currentBackgGround;
  /// One background per level index.
  std::vector<Handle<SceneObject>> backgrounds;
  /// Shown during effect 3 instead of the current background.
  Handle<SceneObject> currentBackGroundInverse;
  std::vector<Handle<SceneObject>> backgroundsInverse;

  // Value
  int maxValue = 1000;
  /// Gauge units per second while rising; falling runs at twice this.
  int speedChangeValue = 200;
  int valueToShowGameItem = 800;
  /// Seconds an item stays visible.
  float itemExistTime = 10;

  // Scaners
  std::vector<Handle<Tweener>> tweeners_effect_1;
  std::vector<Handle<SpriteAnimation>> animations_effect_1;
  Handle<SceneObject> effect_1;
  std::vector<Handle<Tweener>> tweeners_effect_2;
  std::vector<Handle<SpriteAnimation>> animations_effect_2;
  Handle<SceneObject> effect_2;
  std::vector<Handle<Tweener>> tweeners_effect_3;
  /// The effect buttons: 0 is effect 1, 1 is effect 2, 2 is effect 3.
  std::vector<Handle<Button>> buttonsUI;
  /// Seconds of cooldown of each button.
  std::vector<float> timersEffects;
  /// Seconds of cooldown left; goes below 0 and keeps falling once run out.
  std::vector<float> curTimersEffects;

  // ScanerSound
  Handle<AudioSource> skanerSound;

  /// The level last loaded; -1 before any.
  int loadedLevel = -1;

  void LoadLevel(int itemIndex);
  void LoadLevel0();
  void BtnEffect1();
  void BtnEffect2();
  void BtnEffect3();
  void ShowBanner();

  /// The gauge step: advances the radar gauge by one frame time step. Nothing in
  /// the game runs it; run it at most once per frame while gameStarted is true.
  void ItemDetecting();
  /// Moves the shown item to `thump` over a second. Nothing in the game calls it.
  void SetPosition();
  float RoundedValue() const { return roundedValue; }
  float CurrentValue() const { return currentValue; }

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  int GetRandomValue();
  void UpdateValueUI();
  void ShowItem(int randomIndex);
  void CloseActiveItemExistTime();
  void SetRandomPosition();
  void SetRandomScale();
  void StartEffect_1();
  void StartEffect_2();
  void StartEffect_3();
  int RandomItemIndex();
  void SetLoopPitch(float pitch);

  int itemIndex = 0;
  bool isForward = true;
  int newValue = 0;
  float currentItemExistTime = 0;
  float currentValue = 0;
  float roundedValue = 0;
  std::vector<Handle<FillSprite>> buttonSpritesUI;
};

/// `value` rounded to one decimal with ties to even, as the gauge shows it.
float RoundToTenth(float value);

}  // namespace seeker
