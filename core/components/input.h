#pragma once
// The player's input as the host hands it over: the on-screen joystick's (or the
// keys', or a script's) move vector and the look drag, and the pointer. The
// components that turn them into walking and looking run only while their scene
// objects are active.

#include "core/components/physics.h"
#include "core/kernel/math.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/input.h"

namespace seeker {

/// The on-screen joystick: walks `controller` by the move input, relative to the
/// way `view` looks along the ground (the controller's own object when none), at
/// the controller's speed.
class Joystick : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override;

  Handle<CharacterController> controller;
  Handle<SceneObject> view;
};

/// The touch look control: turns `body` about the vertical by the look input's x
/// and tilts `head` by its y, kept within +-`maxPitch` degrees.
class TouchLook : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override;

  Handle<SceneObject> body;
  Handle<SceneObject> head;
  float sensitivity = 1;
  float maxPitch = 80;

 private:
  float pitch_ = 0;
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
