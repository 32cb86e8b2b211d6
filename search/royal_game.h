#pragma once
// The scene-wide controller of one search game: countdown, score, vision meter,
// the arrow to the trail, and the game over.

#include <string>
#include <vector>

#include "core/components/audio_source.h"
#include "core/components/ui.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class RoyalGame : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<RoyalGame> Instance;

  bool isStart = false;
  Handle<SceneObject> player;
  Handle<SceneObject> scene3D;
  int maxItems = 0;
  std::vector<Handle<SceneObject>> levelItems;
  int itemIndex = 0;
  int countPickUpItems = 0;
  Handle<TextLabel> scoreUI;
  Handle<TextLabel> endScoreUI;
  Handle<TextLabel> endScoreUI2;
  Handle<AudioClip> pickUpItemSound;
  Handle<TextLabel> timerLabel;
  /// Seconds.
  float timeToGameOver = 0;

  Handle<SceneObject> arrow;
  Handle<FillSprite> visionUI;
  bool isVisionEnable = false;
  /// Seconds of vision left in the meter.
  float curVisionTime = 0;
  /// Seconds: the meter's capacity in this game.
  float maxVisionTime = 0;
  /// Seconds: the meter's capacity per level index. [Limit: every entry > 0]
  std::vector<float> visionTimes;
  Handle<SceneObject> stepsParrent;
  Handle<SceneObject> screenEffectParent;
  /// Seconds of vision regained per second of frame time while vision is off.
  float recoveryVisionSpeed = 0;

  void Open(int itemIndex);
  void Close();
  void GameOver();
  void SaveRecords();
  void BtnVision();
  void IncraseCountPickUpItems();

  int CurrentScore() const { return currentScore; }
  float TimeInSeconds() const { return timeInSeconds; }

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void UpdateTimeDown();
  void UpdateTimeUp();
  /// Splits timeInSeconds into minutes and seconds and writes the timer label.
  void ShowTime();
  void UpdateUI();
  void UpdateVision();
  void SetEnableVision(bool _isEnable);
  SceneObject* FindNearestStepsIfStepsSoFar() const;
  void StartFreshGame();

  float timeInSeconds = 0;
  int seconds = 0;
  int minutes = 0;
  int currentScore = 0;
  /// The footstep the arrow turns to; not owned, and it may be destroyed under us.
  Handle<SceneObject> stepForArrow;
  /// A game ended here; the next Open starts a fresh one.
  bool gameEnded = false;
  std::string labelBuffer_;
  // The time the timer label was last given, so that the countdown formats and
  // writes it only when the shown time changes (once a second, not once a frame).
  std::string shownTime_;
  // What the label was last given (nothing before the first write).
  bool shownYet_ = false;
  int shownMinutes_ = 0;
  int shownSeconds_ = 0;

};

}  // namespace seeker
