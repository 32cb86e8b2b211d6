/*
 * Switches one reward item between waiting and available by comparing the wall clock with a stored
 * moment. Before the first frame CheckLastTimeOnStart sets the state from the preferences; after
 * that OnFrame measures the time since oldDate until the period is full. ShowUserDialog hands an
 * available item to the rewarded video controller, and OnVideoShown leads to Collect, which pays
 * and restarts the wait. The steps share currentDate, oldDate and difference, so currentDate has
 * to be refreshed before the others are worked out.
 */
#include "economy/time_based_item.h"

#include <algorithm>

#include "ads/ads_manager.h"
#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/kernel/stored_moment.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "core/services/wall_clock.h"

namespace seeker {

const ComponentType& TimeBasedItem::StaticType() {
  using T = TimeBasedItem;
  static const ComponentType type = ComponentType::Builder<T>("TimeBasedItem")
                                        .Field("itemIndex", &T::itemIndex)
                                        .Field("timeBetweenOperations", &T::timeBetweenOperations)
                                        .Field("available", &T::available)
                                        .Field("rewardType", &T::rewardType)
                                        .Field("timeIndicator", &T::timeIndicator)
                                        .Field("availableEffect", &T::availableEffect)
                                        .Field("timerLabel", &T::timerLabel)
                                        .Private("vc", &T::vc)
                                        .Operation("ShowUserDialog", &T::ShowUserDialog)
                                        .Operation("OnVideoShown", &T::OnVideoShown)
                                        .Build();
  return type;
}

std::optional<LocalDateTime> ReadStoredMoment(IWallClock* clock, std::string_view text) {
  std::optional<DecodedMoment> m = DecodeStoredMoment(text);
  if (!m) return std::nullopt;
  // A moment not marked local keeps its ticks in both fields and is never shifted by the zone.
  LocalDateTime t{m->ticks, m->ticks};
  if (m->local) {
    // The day of slack on both sides leaves room for the zone offset: a value an hour before the
    // first date can still become valid in a zone ahead of UTC. The exact range is checked after
    // the conversion.
    if (m->ticks < -kTicksPerDay || m->ticks > kMaxDateTimeTicks + kTicksPerDay) return std::nullopt;
    t = clock ? ToLocal(*clock, m->ticks) : LocalDateTime{m->ticks, m->ticks};
  }
  if (t.ticks < 0 || t.ticks > kMaxDateTimeTicks) return std::nullopt;
  return t;
}

std::string TimeBasedItem::Key() const {
  std::string key = kKeyPrefix;
  AppendInt(key, itemIndex);
  return key;
}

void TimeBasedItem::OnCreate() { UpdateEffect(); }

void TimeBasedItem::OnBeforeFirstFrame() {
  // The handle may stay empty. The timer still runs then, but ShowUserDialog returns without doing
  // anything.
  vc = RewardedVideoController::Instance.Get();
  if (!vc) Log::Error("RewardedVideoController not found!");
  CheckLastTimeOnStart();
}

void TimeBasedItem::CheckLastTimeOnStart() {
  IWallClock* clock = GetHost().Find<IWallClock>();
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // Has to come first: the text used for a missing key, the comparisons below and UpdateLastTime
  // all read currentDate.
  currentDate = LocalNow(clock);
  // A missing key is a moment of now. A value of another kind (an integer) reads as "",
  // which is no moment, as undecodable text is not.
  const std::string text = prefs && prefs->HasKey(Key()) ? prefs->GetString(Key(), "")
                                                         : EncodeStoredMoment(currentDate.utcTicks);
  std::optional<LocalDateTime> stored = ReadStoredMoment(clock, text);
  // The seconds are bounded before the cast because converting a double outside the 64-bit range
  // is undefined. A NaN passes through std::clamp unchanged; the next line turns it into 0, as NaN
  // is the only value not equal to itself.
  const double periodSeconds = std::clamp(static_cast<double>(timeBetweenOperations), 0.0, 1e11);
  const std::int64_t period = static_cast<std::int64_t>((periodSeconds == periodSeconds ? periodSeconds : 0) * kTicksPerSecond);
  // A moment further ahead than a clock set back by a day explains (one collected
  // while the clock was set years ahead, then put right) would hold the reward back
  // for ages. The wait starts again from now instead, and is stored so that later
  // starts wait for the same end; making the item available at once would let a
  // clock moved back and forth pay out without end.
  if (stored && stored->ticks - currentDate.ticks > std::max<std::int64_t>(period, 0) + kTicksPerDay) {
    // With a period of 3600 s, a moment 25 hours ahead is still kept and one 26 hours ahead lands
    // here. The call also moves oldDate to now, so the frames that follow count from zero.
    UpdateLastTime();
    difference = 0;
    available = false;
    if (FillSprite* fill = timeIndicator.Get()) fill->SetFillAmount(0);
    UpdateEffect();
    return;
  }
  // A stored value that is no moment would hold the reward back for good: such an
  // item is available, and its next collection stores a sound moment.
  if (!stored) {
    // Placing oldDate one period back makes ElapsedSeconds report a full wait. Nothing is written
    // here; the unreadable text stays until Collect replaces it.
    oldDate = LocalDateTime{currentDate.ticks - std::max<std::int64_t>(period, 0), currentDate.utcTicks};
    difference = currentDate.ticks - oldDate.ticks;
    available = true;
    if (FillSprite* fill = timeIndicator.Get()) fill->SetFillAmount(1);
    UpdateEffect();
    return;
  }
  oldDate = *stored;
  // When the moment equals now, as it does for a missing key, available and the indicator keep the
  // values they were configured with.
  if (!(oldDate == currentDate)) {
    difference = currentDate.ticks - oldDate.ticks;
    // With a period of 3600, an elapsed 3599 s still waits and 3600 s is ready. A stored moment
    // slightly in the future gives a negative difference and so waits too.
    if (static_cast<double>(difference) / kTicksPerSecond >= static_cast<double>(timeBetweenOperations)) {
      available = true;
      if (FillSprite* fill = timeIndicator.Get()) fill->SetFillAmount(1);
    } else {
      available = false;
      if (FillSprite* fill = timeIndicator.Get()) fill->SetFillAmount(0);
    }
  }
  UpdateEffect();
}

void TimeBasedItem::OnFrame() { UpdateIndicator(); }

void TimeBasedItem::UpdateIndicator() {
  // Refreshed even while the item is available, because Collect stores currentDate as the moment
  // of collection; an old value would let the next wait end too early.
  currentDate = LocalNow(GetHost().Find<IWallClock>());
  if (!available) {
    difference = currentDate.ticks - oldDate.ticks;
    const float fraction = ElapsedFloat() / timeBetweenOperations;
    float shown;
    if (FillSprite* fill = timeIndicator.Get()) {
      fill->SetFillAmount(fraction);
      // The amount is read back from the sprite, so the item becomes available exactly when the
      // indicator shows full. Without a sprite the same threshold of 1 is applied to the fraction:
      // 900 s of 3600 gives 0.25 and keeps waiting.
      shown = fill->FillAmount();
    } else {
      shown = fraction >= 1 ? 1.0f : 0.0f;
    }
    if (shown >= 1) {
      available = true;
      UpdateEffect();
    }
  }
  UpdateTimer();
}

void TimeBasedItem::UpdateTimer() {
  TextLabel* label = timerLabel.Get();
  // Stopping when available keeps the countdown from overwriting the text UpdateEffect has just
  // set in the same frame.
  if (!label || available) return;
  label->SetText(RewardedVideoController::SecondsToTime(timeBetweenOperations - ElapsedFloat()));
}

void TimeBasedItem::UpdateEffect() {
  SetActive(availableEffect, available);
  TextLabel* label = timerLabel.Get();
  if (!label) return;
  // A video item hides the label's whole object once it is available, while a free item keeps it
  // and replaces the countdown with a text.
  if (rewardType == TypeOfReward::Video) label->Owner().SetActive(!available);
  else if (rewardType == TypeOfReward::Free && available) label->SetText("FREE!");
}

void TimeBasedItem::ShowUserDialog() {
  RewardedVideoController* controller = vc.Get();
  if (!controller) return;
  if (available) {
    controller->ShowRewardDialog(rewardType);
    controller->SetTimeBasedItem(this);
  } else {
    controller->PlaySound(controller->denySound);
  }
}

void TimeBasedItem::OnVideoShown() { Collect(); }

bool TimeBasedItem::Collect() {
  // A repeated call after a successful collection ends here, so one wait pays once.
  if (!available) return true;
  RewardedVideoController* controller = RewardedVideoController::Instance.Get();
  const LocalDateTime previous = oldDate;
  {
    // Opened before the balance and the moment are changed, so that both writes fall under the one
    // Commit below.
    PreferencesWrites writes(GetHost().Find<IPreferences>());
    const std::int32_t balance = controller ? controller->currency : 0;
    if (controller) {
      controller->AddCurrency(rewardType == TypeOfReward::Free ? controller->freeRewardAmount
                                                               : controller->videoRewardAmount,
                              -1);
    }
    UpdateLastTime();
    if (!writes.Commit()) {
      if (controller) RestoreBalance(balance);
      // UpdateLastTime has already moved oldDate to now, so it is put back by hand. available is
      // still true at this point, and the player can try again.
      oldDate = previous;
      Log::Error("Time-based item " + Key() + ": the reward could not be stored; it was not paid");
      if (controller) controller->PlaySound(controller->denySound);
      return false;
    }
  }
  available = false;
  UpdateEffect();
  AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&TimeBasedItem::OnVideoShown>(this));
  return true;
}

void TimeBasedItem::UpdateLastTime() {
  if (IPreferences* prefs = GetHost().Find<IPreferences>())
    prefs->SetString(Key(), EncodeStoredMoment(currentDate.utcTicks));
  // Set even without a preferences service, so the wait still restarts for the current run.
  oldDate = currentDate;
}

}  // namespace seeker
