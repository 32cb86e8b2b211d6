#pragma once
// The gyroscope in a browser: the page's device orientation readings (alpha, beta,
// gamma, in degrees) turned into the phone's attitude. A browser reports a phone
// without a gyroscope by orientation events without values, or by none at all;
// one that wants a gesture before it reports (iOS) is taken to have one.

#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker::web {

/// The attitude of a device orientation reading: the rotation Z(alpha), X'(beta),
/// Y''(gamma) of the phone's frame (x right, y to the top of the screen, z out of the
/// screen) from the earth's (east, north, up). A phone flat on its back facing north
/// is the identity.
Quaternion AttitudeFromOrientation(double alphaDegrees, double betaDegrees, double gammaDegrees);

class BrowserGyroscope : public IGyroscope {
 public:
  /// Whether the page has seen an orientation reading with values, or the browser asks
  /// for a gesture first. The page waits a moment for the first reading before the game
  /// starts, so that the choice is known before the first frame.
  bool IsSupported() const override;
  bool Enabled() const override { return enabled_; }
  /// Switching it on asks for the browser's permission where it wants one (at the next
  /// touch, when it needs a gesture).
  void SetEnabled(bool enabled) override;
  /// The last reading's attitude while switched on; a switched-off gyroscope keeps the
  /// last attitude it measured.
  Quaternion Attitude() const override { return attitude_; }

  /// Takes the page's newest reading (once per frame, before the world's frame).
  void Advance();

 private:
  bool enabled_ = false;
  Quaternion attitude_ = Quaternion::Identity();
};

}  // namespace seeker::web
