#pragma once
// A reward button that renews on the wall clock: available once its period has
// passed since the last collection, whose moment is stored under
// "timebaseditem_" and its index, so the timer runs on while the game is closed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/components/ui.h"
#include "core/kernel/clock.h"
#include "core/kernel/scene.h"
#include "core/services/wall_clock.h"
#include "economy/rewarded_video_controller.h"

namespace seeker {

enum class TimeFormat { MinutesSeconds = 0, HoursMinutesSeconds = 1 };
template <>
struct EnumNames<TimeFormat> {
  static constexpr std::string_view typeName = "TimeFormat";
  static constexpr EnumName names[] = {{"MinutesSeconds", 0}, {"HoursMinutesSeconds", 1}};
};

class TimeBasedItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  static constexpr const char* kKeyPrefix = "timebaseditem_";

  std::int32_t itemIndex = 0;
  /// Seconds between two collections.
  float timeBetweenOperations = 3600;
  bool available = false;
  TypeOfReward rewardType = TypeOfReward::Video;
  Handle<FillSprite> timeIndicator;
  Handle<SceneObject> availableEffect;
  Handle<TextLabel> timerLabel;

  void ShowUserDialog();
  /// Pays the reward and restarts the timer, when available.
  void OnVideoShown();
  /// Pays the reward and stores the moment of collection, both or neither. False (with the
  /// deny sound) when the store could not keep them: the reward stays available.
  bool Collect();

  std::string Key() const;
  /// Seconds from the last collection (or the first start) to now, as last computed.
  double ElapsedSeconds() const { return static_cast<double>(difference) / kTicksPerSecond; }

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void CheckLastTimeOnStart();
  void UpdateIndicator();
  void UpdateTimer();
  void UpdateEffect();
  void UpdateLastTime();
  float ElapsedFloat() const { return static_cast<float>(ElapsedSeconds()); }

  LocalDateTime currentDate;
  LocalDateTime oldDate;
  std::int64_t difference = 0;  // ticks
  Handle<RewardedVideoController> vc;
};

/// The moment a stored text stands for, in the device's zone now; nothing when the
/// text is not a stored moment or lies outside the representable dates.
std::optional<LocalDateTime> ReadStoredMoment(IWallClock* clock, std::string_view text);

}  // namespace seeker
