/*
 * Runs one timed search game, from opening a level to storing its result. Open shows the level and
 * sets isStart, which lets OnFrame run the countdown, the vision charge and the arrow toward the
 * trail. Pickups and found bots add to the score through IncraseCountPickUpItems. When the time is
 * up, GameOver saves the record, credits the score as currency and marks the game as ended. Close
 * only pauses, so a later Open carries on with the same score and clock, while an Open after
 * GameOver starts afresh.
 */
#include "search/royal_game.h"

#include <cmath>
#include <limits>

#include "controls/gyro_checker.h"
#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/rewarded_video_controller.h"
#include "search/best_score.h"
#include "search/path_creater.h"
#include "search/royal_select.h"

namespace seeker {

namespace {
// Truncates toward zero, saturating instead of overflowing on absurd values.
int TruncToInt(float v) {
  // Only NaN differs from itself, and converting it to int would be undefined.
  if (!(v == v)) return 0;
  // As a float this constant rounds up to 2147483648, the first value too large for an int, so
  // whatever passes both checks fits the cast.
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

const ComponentType& RoyalGame::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<RoyalGame>("RoyalGame")
          .Field("isStart", &RoyalGame::isStart)
          .Field("player", &RoyalGame::player)
          .Field("scene3D", &RoyalGame::scene3D)
          .Field("maxItems", &RoyalGame::maxItems)
          .Field("levelItems", &RoyalGame::levelItems)
          .Field("itemIndex", &RoyalGame::itemIndex)
          .Field("countPickUpItems", &RoyalGame::countPickUpItems)
          .Field("scoreUI", &RoyalGame::scoreUI)
          .Field("endScoreUI", &RoyalGame::endScoreUI)
          .Field("endScoreUI2", &RoyalGame::endScoreUI2)
          .Field("pickUpItemSound", &RoyalGame::pickUpItemSound)
          .Field("timerLabel", &RoyalGame::timerLabel)
          .Field("timeToGameOver", &RoyalGame::timeToGameOver)
          .Private("timeInSeconds", &RoyalGame::timeInSeconds)
          .Private("seconds", &RoyalGame::seconds)
          .Private("minutes", &RoyalGame::minutes)
          .Private("currentScore", &RoyalGame::currentScore)
          .Field("arrow", &RoyalGame::arrow)
          .Field("visionUI", &RoyalGame::visionUI)
          .Field("isVisionEnable", &RoyalGame::isVisionEnable)
          .Field("curVisionTime", &RoyalGame::curVisionTime)
          .Field("maxVisionTime", &RoyalGame::maxVisionTime)
          .Field("visionTimes", &RoyalGame::visionTimes)
          .Field("stepsParrent", &RoyalGame::stepsParrent)
          .Field("screenEffectParent", &RoyalGame::screenEffectParent)
          .Field("recoveryVisionSpeed", &RoyalGame::recoveryVisionSpeed)
          .Private("stepForArrow", &RoyalGame::stepForArrow)
          .Required("player", "scene3D", "levelItems", "scoreUI", "endScoreUI", "endScoreUI2", "timerLabel", "arrow",
                    "visionUI", "stepsParrent", "screenEffectParent")
          .Validate([](const RoyalGame& game, std::vector<std::string>& problems) {
            for (std::size_t i = 0; i < game.visionTimes.size(); ++i) {
              // Written as a negated comparison so that NaN is reported too.
              if (!(game.visionTimes[i] > 0))
                problems.push_back("visionTimes: entry " + std::to_string(i) + " must be greater than 0");
            }
            // Every level the carousel can show needs its own level objects and vision capacity.
            for (Component* c : game.GetScene().AllComponents()) {
              // The levels are counted from the carousel itself, since Open turns down an index
              // that either list is too short for.
              auto* select = dynamic_cast<RoyalSelect*>(c);
              if (!select) continue;
              std::size_t levels = select->items.size();
              if (game.levelItems.size() < levels)
                problems.push_back("levelItems: has " + std::to_string(game.levelItems.size()) + " entries but " +
                                   select->Owner().Path() + ":RoyalSelect shows " + std::to_string(levels) +
                                   " levels");
              if (game.visionTimes.size() < levels)
                problems.push_back("visionTimes: has " + std::to_string(game.visionTimes.size()) + " entries but " +
                                   select->Owner().Path() + ":RoyalSelect shows " + std::to_string(levels) +
                                   " levels");
            }
          })
          .Operation("Open", &RoyalGame::Open)
          .Operation("Close", &RoyalGame::Close)
          .Operation("GameOver", &RoyalGame::GameOver)
          .Operation("SaveRecords", &RoyalGame::SaveRecords)
          .Operation("BtnVision", &RoyalGame::BtnVision)
          .Operation("IncraseCountPickUpItems", &RoyalGame::IncraseCountPickUpItems)
          .Build();
  return type;
}

void RoyalGame::OnCreate() {
  Instance.Set(this);
  GetScene().GetTime().timeScale = 1;
  if (auto* device = GetHost().Find<DeviceState>()) device->sleepTimeout = SleepTimeout::NeverSleep;
  labelBuffer_.reserve(32);
  shownTime_.reserve(32);
}

void RoyalGame::OnBeforeFirstFrame() {
  countPickUpItems = 0;
  timeInSeconds = timeToGameOver;
  UpdateUI();
  // Puts the footsteps, the screen effect and the arrow in their hidden state before play begins.
  SetEnableVision(false);
}

void RoyalGame::StartFreshGame() {
  timeInSeconds = timeToGameOver;
  currentScore = 0;
  countPickUpItems = 0;
  UpdateUI();
  ShowTime();
  // A fresh game starts from the stored record, as a new load of the scene
  // would: otherwise a lower score would replace the last game's record.
  if (BestScore* best = BestScore::Instance.Get()) best->ReadRecord();
  // Left set, it would make each later Open wipe the score and clock of a game that was merely
  // closed.
  gameEnded = false;
}

void RoyalGame::Open(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= levelItems.size() ||
      static_cast<std::size_t>(index) >= visionTimes.size()) {
    Log::Error("RoyalGame: no level " + std::to_string(index) + " (levelItems has " +
               std::to_string(levelItems.size()) + ", visionTimes has " + std::to_string(visionTimes.size()) +
               " entries)");
    // Nothing has been changed yet, so a bad index leaves the present state as it was.
    return;
  }
  // A game that ended is over for good: opening again starts a new one, so that
  // its score is saved and credited once.
  if (gameEnded) StartFreshGame();
  itemIndex = index;
  SetActive(scene3D, true);
  SetActive(player, true);
  SetActive(levelItems[static_cast<std::size_t>(index)], true);
  if (GyroChecker* gyro = GyroChecker::Instance.Get()) gyro->SetGyroChecker();
  isStart = true;
  // Both get the same value, so the charge is full and BtnVision works from the start.
  curVisionTime = maxVisionTime = visionTimes[static_cast<std::size_t>(index)];
  GetScene().GetTime().timeScale = 1;
}

void RoyalGame::Close() {
  SetActive(player, false);
  SetActive(scene3D, false);
  // gameEnded is left alone, which is what lets the next Open resume this game.
  isStart = false;
  GetScene().GetTime().timeScale = 0;
}

void RoyalGame::OnFrame() {
  if (!isStart) return;
  UpdateTimeDown();
  UpdateVision();
  if (SceneObject* a = arrow.Get(); a && a->ActiveSelf()) {
    // PathCreater reissues its footsteps when it puts them away, so this handle reads empty even
    // though the object may be laid again elsewhere.
    if (SceneObject* step = stepForArrow.Get()) {
      a->GetTransform().LookAt(step->GetTransform());
    } else {
      // The trail was laid anew and the footstep is gone: nothing to point at.
      a->SetActive(false);
    }
  }
}

void RoyalGame::UpdateTimeDown() {
  if (timeInSeconds > 0) {
    timeInSeconds -= GetTime().deltaTime;
  } else {
    // Reached on the frame after the clock hits zero or below: with 0.01 seconds left, a frame of
    // 0.02 leaves -0.01, shown as zero, and the next frame ends the game. GameOver clears isStart,
    // so OnFrame does not lead here again.
    GameOver();
  }
  ShowTime();
}

void RoyalGame::UpdateTimeUp() {
  timeInSeconds += GetTime().deltaTime;
  ShowTime();
}

void RoyalGame::ShowTime() {
  // For 125.7 seconds the remainder is 5.7 and the quotient 2.095, giving 2 minutes and 5 seconds.
  seconds = TruncToInt(std::fmod(timeInSeconds, 60.0f));
  minutes = TruncToInt(timeInSeconds / 60.0f);
  if (TextLabel* label = timerLabel.Get()) {
    // Written anew too when the label was given another text meanwhile.
    if (!shownYet_ || minutes != shownMinutes_ || seconds != shownSeconds_ || label->Text() != shownTime_) {
      FormatMinutesSeconds(shownTime_, minutes, seconds);
      label->SetText(shownTime_);
      shownYet_ = true;
      shownMinutes_ = minutes;
      shownSeconds_ = seconds;
    }
  }
}

void RoyalGame::UpdateUI() {
  if (TextLabel* label = scoreUI.Get()) {
    labelBuffer_.clear();
    AppendInt(labelBuffer_, currentScore);
    label->SetText(labelBuffer_);
  }
}

void RoyalGame::UpdateVision() {
  float dt = GetTime().deltaTime;
  if (isVisionEnable) {
    curVisionTime -= dt;
    if (curVisionTime <= 0) SetEnableVision(false);
  } else {
    // The clamp makes a recovering charge land exactly on maxVisionTime, which BtnVision compares
    // for equality. With a maximum of 10 and a speed of 1, 9.99 plus a frame of 0.02 gives 10, not
    // 10.01.
    curVisionTime = std::clamp(curVisionTime + dt * recoveryVisionSpeed, 0.0f, std::max(maxVisionTime, 0.0f));
  }
  // The fill shows the part used up: 4 seconds left of 10 fill 0.6. Without a maximum there is
  // nothing to divide by, and the fill stays as it is.
  if (FillSprite* fill = visionUI.Get(); fill && maxVisionTime > 0) fill->SetFillAmount(1 - curVisionTime / maxVisionTime);
}

void RoyalGame::BtnVision() {
  // Vision can be switched on only from a full charge, so a partly recovered one has to wait.
  if (!isVisionEnable && curVisionTime == maxVisionTime) SetEnableVision(true);
}

void RoyalGame::SetEnableVision(bool _isEnable) {
  isVisionEnable = _isEnable;
  SetActive(stepsParrent, _isEnable);
  SetActive(screenEffectParent, _isEnable);
  if (!_isEnable) {
    SetActive(arrow, false);
    return;
  }
  // The footstep is chosen once, when vision comes on; the arrow keeps to it even if the player
  // moves nearer to another.
  SceneObject* step = FindNearestStepsIfStepsSoFar();
  stepForArrow = Handle<SceneObject>(step);
  SetActive(arrow, step != nullptr);
}

SceneObject* RoyalGame::FindNearestStepsIfStepsSoFar() const {
  SceneObject* p = player.Get();
  PathCreater* path = PathCreater::Instance.Get();
  if (!p || !path) return nullptr;
  Vector3 position = p->GetTransform().Position();
  // Distances are compared squared, which spares the root. Footsteps about 1000 units away or
  // farther are passed over.
  float bestDistance = 999999.0f;
  SceneObject* best = nullptr;
  for (const Handle<SceneObject>& handle : path->steps) {
    SceneObject* step = handle.Get();
    if (!step) continue;
    Vector3 d = step->GetTransform().Position() - position;
    float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (squared < bestDistance) {
      // The player is already near the trail: no arrow.
      if (squared < 255.0f) return nullptr;
      bestDistance = squared;
      best = step;
    }
  }
  return best;
}

void RoyalGame::IncraseCountPickUpItems() {
  ++countPickUpItems;
  // These points are also the currency paid out in GameOver, one for one.
  currentScore += 50;
  UpdateUI();
}

void RoyalGame::SaveRecords() {
  if (BestScore* best = BestScore::Instance.Get()) best->SaveRecords(currentScore);
}

void RoyalGame::GameOver() {
  if (GyroChecker* gyro = GyroChecker::Instance.Get()) gyro->DisableGyro();
  if (TextLabel* label = endScoreUI.Get()) {
    std::string text = "Your Time: ";
    // Uses the minutes and seconds that ShowTime last worked out, so the text matches the timer
    // label.
    text += MinutesSeconds(minutes, seconds);
    label->SetText(text);
  }
  if (TextLabel* label = endScoreUI2.Get()) {
    std::string text = "You Earn: ";
    AppendInt(text, currentScore);
    label->SetText(text);
  }
  {
    // The record and the credit are one group: both stored or neither.
    RewardedVideoController* wallet = RewardedVideoController::Instance.Get();
    // Read before AddCurrency, so that a failed commit can put the balance back.
    const std::int32_t balance = wallet ? wallet->currency : 0;
    // Opened before SaveRecords and AddCurrency so that the writes of both fall into the group
    // that Commit stores.
    PreferencesWrites writes(GetHost().Find<IPreferences>());
    SaveRecords();
    if (wallet) wallet->AddCurrency(currentScore, -1);
    if (!writes.Commit()) {
      if (wallet) {
        // The credit has already changed the balance in memory, so it is undone here to agree with
        // what was stored.
        RestoreBalance(balance);
        wallet->PlaySound(wallet->denySound);
      }
      Log::Error("The game's result could not be stored: neither the record nor the coins earned were kept");
    }
  }
  if (RoyalSelect* select = RoyalSelect::Instance.Get()) select->ShowGameOver();
  SetActive(player, false);
  SetActive(scene3D, false);
  isStart = false;
  // Set even when storing failed: the game is over either way, and the next Open begins a new one.
  gameEnded = true;
}

}  // namespace seeker
