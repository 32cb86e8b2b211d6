#pragma once
// The device gyroscope, a host service: headless it is scripted, in the window a
// controller's gyroscope or a virtual phone.

#include "core/kernel/math.h"

namespace seeker {

/// The device gyroscope. Its attitude is the phone's orientation in the device's
/// right-handed frame; a device without one reports what the host gives it.
class IGyroscope {
 public:
  virtual ~IGyroscope() = default;
  /// The device has a gyroscope.
  virtual bool IsSupported() const = 0;
  /// Whether the gyroscope is switched on (a switched-off one keeps its last attitude).
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual Quaternion Attitude() const = 0;
};

}  // namespace seeker
