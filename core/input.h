#pragma once
// What the player's hands give the game besides presses and taps: the move and
// look inputs of the character controls, written by the front-end each frame
// (the on-screen joystick, the keyboard, a game controller) and read by the
// controls through `GetHost().Find<MoveInput>()`. Headless runs leave it at zero
// unless a test writes it.

#include "core/math.h"
#include "core/scene.h"

namespace seeker {

/// A host service.
struct MoveInput {
  /// Where to walk: x to the right, y forward; length 0..1 (1 is the joystick's rim).
  Vector2 move;
  /// How far to turn during this frame: x to the right, y upward, in screen heights
  /// dragged (a drag across the whole screen's height is 1); reset every frame.
  Vector2 look;
};

/// Marks the on-screen joystick's area (its object's RectLayout): a press that starts
/// there drags the stick; the front-end draws it while the object is active.
class OnScreenJoystick : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Reference units from the stick's centre to its rim.
  float radius = 150;
};

}  // namespace seeker
