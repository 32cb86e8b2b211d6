/*
 * Maps a screen orientation to its name through a switch without a default, so a value that
 * matches no enumerator drops to "Unknown".
 */
#include "core/services/device_state.h"

namespace seeker {

std::string_view ScreenOrientationName(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
  }
  return "Unknown";
}

}  // namespace seeker
