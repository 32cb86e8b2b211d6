#include "core/components/input.h"

#include <algorithm>
#include <cmath>

namespace seeker {

const ComponentType& Joystick::StaticType() {
  static const ComponentType type = ComponentType::Builder<Joystick>("Joystick")
                                        .Field("controller", &Joystick::controller)
                                        .Field("view", &Joystick::view)
                                        .Required("controller")
                                        .Build();
  return type;
}

void Joystick::OnFrame() {
  CharacterController* c = controller.Get();
  const MoveInput* input = GetHost().Find<MoveInput>();
  if (!c || !input) return;
  const float dt = GetTime().deltaTime;
  // Paused games stand still: nothing walks while the time scale is 0.
  if (dt <= 0) return;
  Vector2 move = input->move;
  if (float m = std::sqrt(move.SqrMagnitude()); m > 1) move = move * (1 / m);
  const SceneObject* facing = view.Get() ? view.Get() : &c->Owner();
  // Ahead is where the view looks, along the ground. Looking (almost) straight down,
  // as with a phone held flat, that is where the top of the screen points; looking
  // straight up, where its bottom points: both follow on from a view tilted less.
  const Transform& t = facing->GetTransform();
  Vector3 forward = t.Forward();
  forward.y = 0;
  if (forward.SqrMagnitude() < 1e-4f) {
    forward = t.Forward().y < 0 ? t.Up() : -t.Up();
    forward.y = 0;
  }
  forward = forward.Normalized();
  const Vector3 right{forward.z, 0, -forward.x};
  c->Move((forward * move.y + right * move.x) * (c->speed * dt), dt);
}

const ComponentType& TouchLook::StaticType() {
  static const ComponentType type = ComponentType::Builder<TouchLook>("TouchLook")
                                        .Field("body", &TouchLook::body)
                                        .Field("head", &TouchLook::head)
                                        .Field("sensitivity", &TouchLook::sensitivity)
                                        .Field("maxPitch", &TouchLook::maxPitch)
                                        .Required("body")
                                        .Build();
  return type;
}

void TouchLook::OnFrame() {
  const MoveInput* input = GetHost().Find<MoveInput>();
  if (!input || (input->look.x == 0 && input->look.y == 0)) return;
  if (SceneObject* b = body.Get()) {
    Transform& t = b->GetTransform();
    t.SetRotation(Quaternion::Euler(0, input->look.x * sensitivity, 0) * t.Rotation());
  }
  if (SceneObject* h = head.Get()) {
    pitch_ = std::clamp(pitch_ - input->look.y * sensitivity, -maxPitch, maxPitch);
    h->GetTransform().SetLocalRotation(Quaternion::Euler(pitch_, 0, 0));
  }
}

const ComponentType& OnScreenJoystick::StaticType() {
  static const ComponentType type = ComponentType::Builder<OnScreenJoystick>("OnScreenJoystick")
                                        .Field("radius", &OnScreenJoystick::radius)
                                        .Build();
  return type;
}

}  // namespace seeker
