#pragma once
// The 2D user-interface widgets that the game writes. They are plain data: the
// headless front-end keeps them as they are, the desktop front-end draws them.

#include <string>
#include <string_view>

#include "core/kernel/scene.h"

namespace seeker {

class TextLabel : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  const std::string& Text() const { return text_; }
  /// Reuses the label's buffer: setting a text no longer than the last allocates nothing.
  void SetText(std::string_view text) { text_.assign(text.data(), text.size()); }

 private:
  std::string GetTextCopy() const { return text_; }
  void SetTextCopy(std::string text) { text_ = std::move(text); }
  std::string text_;
};

class FillSprite : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  float FillAmount() const { return fillAmount_; }
  /// Clamped to [0, 1].
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

class Button : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  /// A press: runs every bound operation in order, if the button is interactable
  /// and its object active. Returns false when the press was refused.
  bool Click();

  ClickBindings onClick;

 private:
  bool interactable_ = true;
};

/// Level tooling: a button-bindable switch for another object's active flag
/// (screens that the game's own controllers leave to the level).
class ActiveSwitch : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<SceneObject> target;

  void SwitchOn();
  void SwitchOff();
  void Toggle();
};

}  // namespace seeker
