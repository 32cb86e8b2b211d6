#pragma once
// The 2D user-interface widgets that the game writes. They are plain data: the
// headless front-end keeps them as they are, the desktop front-end draws them.

#include <string>
#include <string_view>

#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"

namespace seeker {

/// The part a label plays on its screen; the front-end gives each its size, weight and colour.
enum class LabelStyle { Body, Title, Heading, Caption, Value, Note };
template <>
struct EnumNames<LabelStyle> {
  static constexpr std::string_view typeName = "LabelStyle";
  static constexpr EnumName names[] = {{"Body", 0},  {"Title", 1}, {"Heading", 2},
                                       {"Caption", 3}, {"Value", 4}, {"Note", 5}};
};

enum class TextAlignment { Center, Left, Right };
template <>
struct EnumNames<TextAlignment> {
  static constexpr std::string_view typeName = "TextAlignment";
  static constexpr EnumName names[] = {{"Center", 0}, {"Left", 1}, {"Right", 2}};
};

/// How a button looks: the main action of a screen, an ordinary one, the one that pays
/// or plays, or a tile that shows an item.
enum class ButtonStyle { Primary, Secondary, Accent, Tile };
template <>
struct EnumNames<ButtonStyle> {
  static constexpr std::string_view typeName = "ButtonStyle";
  static constexpr EnumName names[] = {{"Primary", 0}, {"Secondary", 1}, {"Accent", 2}, {"Tile", 3}};
};

/// A panel behind a group of widgets: a card on a screen, a dialog over a dimmed screen
/// (what lies beneath it takes no presses while it shows), the opaque ground of a whole
/// screen, a small badge behind a counter, a shade over what it covers (a lock), or an
/// overlay: the ground of a screen drawn over every other one (a loading screen), taking
/// every press.
enum class PanelStyle { Card, Dialog, Screen, Badge, Shade, Overlay };
template <>
struct EnumNames<PanelStyle> {
  static constexpr std::string_view typeName = "PanelStyle";
  static constexpr EnumName names[] = {{"Card", 0}, {"Dialog", 1}, {"Screen", 2}, {"Badge", 3}, {"Shade", 4}, {"Overlay", 5}};
};

class TextLabel : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  const std::string& Text() const { return text_; }
  /// Reuses the label's buffer: setting a text no longer than the last allocates nothing.
  void SetText(std::string_view text) { text_.assign(text.data(), text.size()); }

  LabelStyle style = LabelStyle::Body;
  TextAlignment alignment = TextAlignment::Center;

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
  ButtonStyle style = ButtonStyle::Primary;

 private:
  bool interactable_ = true;
};

/// Drawn under the widgets of its object and its children.
class Panel : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  PanelStyle style = PanelStyle::Card;
};

/// Shows the number of the TextLabel on its object counting toward each new value, over
/// `duration` seconds of real time. Presentation only: the label's text stays the value
/// the game wrote, and a text that is not a whole number shows as it is.
class CountUp : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Seconds of real time from one value to the next. [Limit: >= 0]
  float duration = 0.6f;

  /// What to draw in place of the label's text while the count runs; empty once it has caught up.
  std::string_view Shown() const { return counting_ ? std::string_view(shown_, shownLength_) : std::string_view(); }

  void OnFrame() override;

 private:
  long long from_ = 0, to_ = 0, shownValue_ = 0;
  float elapsed_ = 0;
  bool started_ = false, counting_ = false;
  char shown_[24] = {};
  int shownLength_ = 0;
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
