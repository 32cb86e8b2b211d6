#pragma once
// The gyroscope headless: a scripted attitude source. Present or not, its
// attitude set at once or turned about an axis at a rate as frames pass.

#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker {

class ScriptedGyroscope : public IGyroscope {
 public:
  bool IsSupported() const override { return supported_; }
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  /// What the game reads: the phone's attitude while the gyroscope is on; a switched-off
  /// one keeps the last attitude it measured; a device without one reports the identity.
  Quaternion Attitude() const override;

  /// Whether the device has a gyroscope.
  void SetSupported(bool supported);
  /// The phone's attitude now (the sensor measures it while switched on).
  void SetAttitude(Quaternion attitude);
  /// Turns the phone about `axis` (device frame, fixed) at `degreesPerSecond` from now on; 0 stops.
  void SetTurn(Vector3 axis, float degreesPerSecond);
  /// The phone's own attitude, measured or not.
  Quaternion PhoneAttitude() const { return phone_; }

  /// Advances the turn by `seconds` of real time (once per frame, before the scene's frame).
  void Advance(float seconds);
  /// A fresh start of the program: switched off, attitude kept (the phone did not move).
  void Restart();

 private:
  bool supported_ = true;
  bool enabled_ = false;
  Quaternion phone_ = Quaternion::Identity();
  Quaternion measured_ = Quaternion::Identity();
  Vector3 turnAxis_ = Vector3::Up();
  float turnRate_ = 0;
};

}  // namespace seeker
