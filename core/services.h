#pragma once
// Host-service interfaces that the game's components call.

#include <cstdint>
#include <string>
#include <string_view>

namespace seeker {

/// The persistent key-value preferences store: 32-bit integers and strings.
/// A missing key reads as the caller's default. Every write is durable when it returns.
class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
};

/// The screen's sleep timeout, in seconds, or one of these.
namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// Settable state of the phone that the game writes and reads.
struct DeviceState {
  int sleepTimeout = SleepTimeout::SystemSetting;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  int screenWidth = 1080;
  int screenHeight = 1920;
};

}  // namespace seeker
