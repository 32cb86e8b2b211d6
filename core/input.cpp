/*
 * Registers the on-screen joystick's component type, with its radius as the one field that is
 * reachable by name.
 */
#include "core/input.h"

namespace seeker {

const ComponentType& OnScreenJoystick::StaticType() {
  static const ComponentType type = ComponentType::Builder<OnScreenJoystick>("OnScreenJoystick")
                                        .Field("radius", &OnScreenJoystick::radius)
                                        .Build();
  return type;
}

}  // namespace seeker
