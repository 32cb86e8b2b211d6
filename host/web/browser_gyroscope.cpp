/*
 * Turns the page's orientation angles into a quaternion, once on switching on and then at each
 * Advance. SetEnabled also tells the page whether readings are wanted. While the gyroscope is off,
 * or the page has no reading, the attitude stays as it was.
 */
#include "host/web/browser_gyroscope.h"

#include <emscripten/emscripten.h>

#include <cmath>

// The page runtime (host/web/seeker_page.js) keeps the newest reading in Module.seeker.orientation.
// clang-format off
EM_JS(int, seeker_orientation_supported, (), {
  return Module.seeker && Module.seeker.orientationSupported() ? 1 : 0;
});
// HEAPF64 counts in doubles, so the byte address is divided by 8; the caller provides room for
// three.
EM_JS(int, seeker_orientation_read, (double* angles), {
  const o = Module.seeker && Module.seeker.orientation;
  if (!o) return 0;
  HEAPF64[angles >> 3] = o.alpha;
  HEAPF64[(angles >> 3) + 1] = o.beta;
  HEAPF64[(angles >> 3) + 2] = o.gamma;
  return 1;
});
EM_JS(void, seeker_orientation_want, (int on), {
  if (Module.seeker) Module.seeker.wantOrientation(!!on);
});
// clang-format on

namespace seeker::web {

Quaternion AttitudeFromOrientation(double alphaDegrees, double betaDegrees, double gammaDegrees) {
  // Quaternions take half angles, hence pi / 360: alpha = 90 with the others 0 gives about (0, 0,
  // 0.707, 0.707).
  constexpr double kHalfRadians = 3.14159265358979323846 / 360;
  const double cz = std::cos(alphaDegrees * kHalfRadians), sz = std::sin(alphaDegrees * kHalfRadians);
  const double cx = std::cos(betaDegrees * kHalfRadians), sx = std::sin(betaDegrees * kHalfRadians);
  const double cy = std::cos(gammaDegrees * kHalfRadians), sy = std::sin(gammaDegrees * kHalfRadians);
  // Z(alpha) * X(beta) * Y(gamma), multiplied out.
  return {static_cast<float>(sx * cy * cz - cx * sy * sz), static_cast<float>(cx * sy * cz + sx * cy * sz),
          static_cast<float>(cx * cy * sz + sx * sy * cz), static_cast<float>(cx * cy * cz - sx * sy * sz)};
}

bool BrowserGyroscope::IsSupported() const { return seeker_orientation_supported() != 0; }

void BrowserGyroscope::SetEnabled(bool enabled) {
  enabled_ = enabled;
  seeker_orientation_want(enabled ? 1 : 0);
  // Reads at once instead of waiting for the next frame; enabled_ must already be set, or Advance
  // would return early.
  if (enabled) Advance();
}

void BrowserGyroscope::Advance() {
  if (!enabled_) return;
  double angles[3];
  if (seeker_orientation_read(angles)) attitude_ = AttitudeFromOrientation(angles[0], angles[1], angles[2]);
}

}  // namespace seeker::web
