/*
 * Registers the UI widgets' fields, properties and operations for access by name, and holds the
 * widget behaviour that is more than a plain setter. A click runs a button's bindings through
 * InvokeOperation, and ActiveSwitch offers operations that such a binding can name. CountUp polls
 * the text of the label on its own object each frame and keeps the digits to draw in a buffer of
 * its own, so the label itself is not written.
 */
#include "core/components/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/kernel/log.h"

namespace seeker {

const ComponentType& TextLabel::StaticType() {
  static const ComponentType type = ComponentType::Builder<TextLabel>("TextLabel")
                                        .Property("text", &TextLabel::GetTextCopy, &TextLabel::SetTextCopy)
                                        .Field("style", &TextLabel::style)
                                        .Field("alignment", &TextLabel::alignment)
                                        .Build();
  return type;
}

void FillSprite::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

const ComponentType& FillSprite::StaticType() {
  // Registered as a property, not a field, so a value set by name goes through SetFillAmount and
  // is clamped: 1.5 is stored as 1.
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
    // Looked up only when its turn comes, since an earlier operation may have removed the target.
    // A binding without a target or an operation is passed over silently.
    if (!target || !b.operation) continue;
    std::string error;
    // A failure is logged and the remaining bindings still run. Click returns true even then: the
    // result says the press was accepted, not that its operations worked.
    if (!InvokeOperation(*target, *b.operation, b.arguments, nullptr, &error))
      Log::Error("Button \"" + Owner().Path() + "\": " + error);
  }
  return true;
}

const ComponentType& Button::StaticType() {
  static const ComponentType type = ComponentType::Builder<Button>("Button")
                                        .Property("interactable", &Button::Interactable, &Button::SetInteractable)
                                        .Field("onClick", &Button::onClick)
                                        .Field("style", &Button::style)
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

const ComponentType& Panel::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<Panel>("Panel").Field("style", &Panel::style).Build();
  return type;
}

const ComponentType& CountUp::StaticType() {
  static const ComponentType type = ComponentType::Builder<CountUp>("CountUp")
                                        .Field("duration", &CountUp::duration)
                                        .Validate([](const CountUp& c, std::vector<std::string>& problems) {
                                          // Written as a negation so that NaN is reported too;
                                          // `duration < 0` would let it through.
                                          if (!(c.duration >= 0)) problems.push_back("duration: must be 0 or more");
                                        })
                                        .Build();
  return type;
}

void CountUp::OnFrame() {
  const TextLabel* label = Owner().GetComponent<TextLabel>();
  if (!label) return;
  const std::string& text = label->Text();
  long long value = 0;
  // The whole text must be one number: "12/30" parses as 12 but leaves `end` short of the text's
  // end, and a number too large for long long sets `error`.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    // Shown() turns empty, so the label's own text is drawn. `to_` is kept: after "100", "MAX",
    // "150" the count runs from 100.
    counting_ = false;
    return;
  }
  // The first value shows as it is: a screen opens on its number, changes count toward the next.
  if (!started_) {
    started_ = true;
    from_ = to_ = value;
    return;
  }
  if (value != to_) {
    // A change in mid-count carries on from the number on display, not from the old target, so the
    // digits don't jump.
    from_ = counting_ ? shownValue_ : to_;
    to_ = value;
    elapsed_ = 0;
    counting_ = true;
  }
  if (!counting_) return;
  elapsed_ += GetTime().unscaledDeltaTime;
  // A duration of 0 counts as complete at once and is never divided by. On completion Shown()
  // turns empty, and the label's text already holds the target.
  const float t = duration > 0 ? std::min(elapsed_ / duration, 1.0f) : 1.0f;
  if (t >= 1) {
    counting_ = false;
    return;
  }
  // Eases out: fast at first, settling on the value.
  const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
  // Halfway, t = 0.5 gives eased = 0.875, so a count from 0 to 100 shows 88 (87.5 rounded).
  shownValue_ = from_ + std::llround(static_cast<double>(to_ - from_) * eased);
  // to_chars writes no terminator, so one byte is held back for it. The longest long long takes 20
  // characters, sign included, and 23 are available.
  const auto [last, ignored] = std::to_chars(shown_, shown_ + sizeof shown_ - 1, shownValue_);
  *last = '\0';
  shownLength_ = static_cast<int>(last - shown_);
}

void ActiveSwitch::SwitchOn() { SetActive(target, true); }
void ActiveSwitch::SwitchOff() { SetActive(target, false); }
// Needs the object itself to read its current flag, so an empty target is ruled out here; the
// other two pass the handle to SetActive.
void ActiveSwitch::Toggle() {
  if (SceneObject* o = target.Get()) o->SetActive(!o->ActiveSelf());
}

}  // namespace seeker
