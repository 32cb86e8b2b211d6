#pragma once
// The immediate-mode overlay: components draw text lines and buttons on it in
// their overlay step (Component::OnOverlay), top to bottom, each time the host
// draws it. A button reports a press by returning true from the call that drew
// it. The window draws it on screen; headless, the host records what was drawn.

#include <string_view>

namespace seeker {

class Overlay {
 public:
  virtual ~Overlay() = default;
  /// A line of text.
  virtual void Label(std::string_view text) = 0;
  /// A button `height` pixels high; true when the player pressed it in this draw.
  virtual bool Button(std::string_view text, float height) = 0;
};

}  // namespace seeker
