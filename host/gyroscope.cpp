/*
 * Keeps two attitudes: the phone's own, which turns as time advances, and the last one measured,
 * which follows it while the gyroscope is on.
 */
#include "host/gyroscope.h"

namespace seeker {

void ScriptedGyroscope::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled_) measured_ = phone_;
}

Quaternion ScriptedGyroscope::Attitude() const {
  if (!supported_) return Quaternion::Identity();
  return enabled_ ? phone_ : measured_;
}

void ScriptedGyroscope::SetSupported(bool supported) { supported_ = supported; }

void ScriptedGyroscope::SetAttitude(Quaternion attitude) {
  phone_ = attitude.Normalized();
  if (enabled_) measured_ = phone_;
}

void ScriptedGyroscope::SetTurn(Vector3 axis, float degreesPerSecond) {
  // An axis of almost no length gives no direction, so the turn stops.
  if (axis.SqrMagnitude() < 1e-12f) degreesPerSecond = 0;
  turnAxis_ = axis;
  turnRate_ = degreesPerSecond;
}

void ScriptedGyroscope::Advance(float seconds) {
  if (turnRate_ == 0 || seconds <= 0) return;
  phone_ = (Quaternion::AngleAxis(turnRate_ * seconds, turnAxis_) * phone_).Normalized();
  if (enabled_) measured_ = phone_;
}

// A turn already set keeps running.
void ScriptedGyroscope::Restart() {
  enabled_ = false;
  measured_ = phone_;
}

}  // namespace seeker
