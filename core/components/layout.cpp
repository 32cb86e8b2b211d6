/*
 * Computes widget rects in screen pixels by walking from an object up to its root, then placing
 * each RectLayout inside its parent's rect on the way back down. One scale, taken from the screen
 * size, serves the whole chain.
 */
#include "core/components/layout.h"

#include <algorithm>

namespace seeker {

const ComponentType& RectLayout::StaticType() {
  static const ComponentType type = ComponentType::Builder<RectLayout>("RectLayout")
                                        .Field("anchorMin", &RectLayout::anchorMin)
                                        .Field("anchorMax", &RectLayout::anchorMax)
                                        .Field("pivot", &RectLayout::pivot)
                                        .Field("size", &RectLayout::size)
                                        .Field("position", &RectLayout::position)
                                        .Build();
  return type;
}

ScreenRect RectLayout::Place(const ScreenRect& parent, float scale) const {
  const float loX = parent.x + anchorMin.x * parent.width;
  const float loY = parent.y + anchorMin.y * parent.height;
  const float hiX = parent.x + anchorMax.x * parent.width;
  const float hiY = parent.y + anchorMax.y * parent.height;
  // A negative size insets a stretched rect: anchors 0 and 1 on a 1080 wide parent with size -40
  // at scale 1 give width 1040 and, with a centred pivot, x = 540 - 520 = 20. The width never
  // drops below 0.
  const float width = std::max(0.0f, hiX - loX + size.x * scale);
  const float height = std::max(0.0f, hiY - loY + size.y * scale);
  const float refX = loX + (hiX - loX) * pivot.x;
  const float refY = loY + (hiY - loY) * pivot.y;
  return {refX + position.x * scale - pivot.x * width, refY + position.y * scale - pivot.y * height, width, height};
}

// The smaller ratio wins so the reference canvas fits both ways: 540 x 1920 gives min(0.5, 1) =
// 0.5.
float CanvasScale(Vector2 screenSize) {
  return std::min(screenSize.x / RectLayout::kReferenceWidth, screenSize.y / RectLayout::kReferenceHeight);
}

namespace {
ScreenRect RectOf(const SceneObject& object, Vector2 screenSize, float scale) {
  const ScreenRect parent = object.Parent() ? RectOf(*object.Parent(), screenSize, scale)
                                            : ScreenRect{0, 0, screenSize.x, screenSize.y};
  const RectLayout* layout = object.GetComponent<RectLayout>();
  return layout ? layout->Place(parent, scale) : parent;
}
}  // namespace

ScreenRect LayoutRectOf(const SceneObject& object, Vector2 screenSize) {
  return RectOf(object, screenSize, CanvasScale(screenSize));
}

}  // namespace seeker
