#pragma once
// The player's input as the host hands it over, two host services.

#include "core/kernel/math.h"

namespace seeker {

/// A host service. `move`: x strafes right, y walks forward, each -1..1.
/// `look`: the drag since the last frame, in degrees of yaw (x) and pitch (y).
struct MoveInput {
  Vector2 move;
  Vector2 look;
};

/// A host service: where the pointer last touched the screen, in pixels from the
/// bottom-left corner.
struct PointerState {
  Vector2 position;
};

}  // namespace seeker
