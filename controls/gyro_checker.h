#pragma once
// Chooses between gyroscope and touch control. For now it keeps its slot and
// counts the requests a search game makes of it.

#include "core/scene.h"
#include "core/slot.h"

namespace seeker {

class GyroChecker : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<GyroChecker> Instance;

  /// Switches on the control scheme the player chose.
  void SetGyroChecker();
  /// Stops the gyroscope control.
  void DisableGyro();

  int setRequests = 0;
  int disableRequests = 0;

  void OnCreate() override;
};

}  // namespace seeker
