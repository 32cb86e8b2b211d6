#pragma once
// Where a 2D widget sits on the screen: a rect relative to its parent's rect
// (the screen for a root), from anchors, a pivot, a size and a position.
//
// Units are those of a reference canvas of 1080 x 1920: on a screen of W x H
// they are scaled by min(W / 1080, H / 1920), so a layout keeps its proportions
// at any window size while anchors follow the screen's edges.
// x grows to the right and y downward; (0, 0) is the parent rect's top-left corner.

#include "core/kernel/math.h"
#include "core/kernel/scene.h"

namespace seeker {

/// A rect in screen pixels (x to the right, y downward from the top-left corner).
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectLayout : public Component {
 public:
  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;

  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Corners of the anchor box, as fractions of the parent rect (0..1 each axis).
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  /// The point of the rect that `position` places, as fractions of the rect.
  Vector2 pivot{0.5f, 0.5f};
  /// Reference units added to the anchor box's size (the whole size when the anchors meet).
  Vector2 size{100, 100};
  /// Reference units from the anchor box's pivot point to the rect's pivot.
  Vector2 position{0, 0};

  /// This layout's rect inside `parent`, with `scale` screen pixels per reference unit.
  ScreenRect Place(const ScreenRect& parent, float scale) const;
};

/// Screen pixels per reference unit on a screen of this size.
float CanvasScale(Vector2 screenSize);

/// The rect of `object` on a screen of `screenSize` pixels: its RectLayout placed inside
/// its parent's rect (an object without one takes its parent's rect; a root's parent is the screen).
ScreenRect LayoutRectOf(const SceneObject& object, Vector2 screenSize);

}  // namespace seeker
