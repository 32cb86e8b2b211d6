#include "core/components/ui.h"

#include <algorithm>

#include "core/kernel/log.h"

namespace seeker {

const ComponentType& TextLabel::StaticType() {
  static const ComponentType type = ComponentType::Builder<TextLabel>("TextLabel")
                                        .Property("text", &TextLabel::GetTextCopy, &TextLabel::SetTextCopy)
                                        .Build();
  return type;
}

void FillSprite::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

const ComponentType& FillSprite::StaticType() {
  static const ComponentType type = ComponentType::Builder<FillSprite>("FillSprite")
                                        .Property("fillAmount", &FillSprite::FillAmount, &FillSprite::SetFillAmount)
                                        .Build();
  return type;
}

bool Button::Click() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  // Copy: a bound operation may rebind or destroy this button.
  ClickBindings bindings = onClick;
  for (const ClickBinding& b : bindings) {
    Component* target = b.target.Get();
    if (!target || !b.operation) continue;
    std::string error;
    if (!InvokeOperation(*target, *b.operation, b.arguments, nullptr, &error))
      Log::Error("Button \"" + Owner().Path() + "\": " + error);
  }
  return true;
}

const ComponentType& Button::StaticType() {
  static const ComponentType type = ComponentType::Builder<Button>("Button")
                                        .Property("interactable", &Button::Interactable, &Button::SetInteractable)
                                        .Field("onClick", &Button::onClick)
                                        .Operation("Click", &Button::Click)
                                        .Build();
  return type;
}

const ComponentType& ActiveSwitch::StaticType() {
  static const ComponentType type = ComponentType::Builder<ActiveSwitch>("ActiveSwitch")
                                        .Field("target", &ActiveSwitch::target)
                                        .Required("target")
                                        .Operation("SwitchOn", &ActiveSwitch::SwitchOn)
                                        .Operation("SwitchOff", &ActiveSwitch::SwitchOff)
                                        .Operation("Toggle", &ActiveSwitch::Toggle)
                                        .Build();
  return type;
}

void ActiveSwitch::SwitchOn() { SetActive(target, true); }
void ActiveSwitch::SwitchOff() { SetActive(target, false); }
void ActiveSwitch::Toggle() {
  if (SceneObject* o = target.Get()) o->SetActive(!o->ActiveSelf());
}

}  // namespace seeker
