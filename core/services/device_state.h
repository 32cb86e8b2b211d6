#pragma once
// The phone's settable state (sleep timeout, orientation, screen size), a host service.

#include <string_view>

namespace seeker {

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

/// The screen orientation's name, as the overlay prints it ("Portrait", ...).
std::string_view ScreenOrientationName(ScreenOrientation orientation);

}  // namespace seeker
