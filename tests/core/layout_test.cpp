// Where a rect layout puts a widget: anchors, pivot, size and position, scaled
// from the reference canvas to the screen.

#include <gtest/gtest.h>

#include "core/components/layout.h"

namespace seeker {
namespace {

// Size and position are in reference canvas units and get multiplied by scale, while parent and
// expected are already in screen units.
struct PlaceCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, size, position;
  ScreenRect parent;
  float scale;
  ScreenRect expected;
};

class RectLayoutPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RectLayoutPlace, PutsTheRectWhereItsAnchorsPivotAndOffsetsSay) {
  const PlaceCase& c = GetParam();
  RectLayout layout;
  layout.anchorMin = c.anchorMin;
  layout.anchorMax = c.anchorMax;
  layout.pivot = c.pivot;
  layout.size = c.size;
  layout.position = c.position;
  const ScreenRect r = layout.Place(c.parent, c.scale);
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

// The expected rects follow one sum per axis. Length = parent length * (anchorMax - anchorMin) +
// size * scale, cut at 0. Start = parent start + parent length * the point between the anchors at
// the pivot's fraction + position * scale - pivot * length. StretchedAcrossTheParent on x: 300 -
// 20 = 280, then 100 + 150 - 140 = 110. NeverNegativeInSize also fixes the order: x stays 50
// because the pivot applies to the width after the cut; a width of -100 would give 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayoutPlace,
    ::testing::Values(
        PlaceCase{"CentredOnMeetingAnchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0},
                  {0, 0, 1080, 1920}, 1, {490, 935, 100, 50}},
        PlaceCase{"ScaledWithTheScreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {20, -10},
                  {0, 0, 540, 960}, 0.5f, {245 + 10, 467.5f - 5, 50, 25}},
        PlaceCase{"PivotAtTheTopLeftCorner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {40, 40}, {0, 0, 1080, 1920}, 1,
                  {40, 40, 200, 100}},
        PlaceCase{"PivotAtTheBottomRightCorner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-40, -40},
                  {0, 0, 1080, 1920}, 1, {840, 1780, 200, 100}},
        PlaceCase{"StretchedAcrossTheParent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0},
                  {100, 200, 300, 400}, 1, {110, 210, 280, 380}},
        PlaceCase{"StretchedAlongTheTopEdge", {0, 0}, {1, 0}, {0, 0}, {0, 90}, {0, 95}, {40, 40, 480, 200}, 0.5f,
                  {40, 40 + 47.5f, 480, 45}},
        PlaceCase{"NeverNegativeInSize", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -10}, {0, 0},
                  {0, 0, 100, 100}, 1, {50, 50, 0, 0}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// At half scale the panel lies at (50, 50) and measures 200 by 100. The group reads that same
// rect, and the label is placed inside it.
TEST(RectLayout, NestedRectsPlaceInsideTheirParentsAndBareObjectsTakeTheirParentsRect) {
  Host host;
  Scene scene(host);
  SceneObject& canvas = scene.CreateObject("Canvas");
  SceneObject& panel = scene.CreateObject("Panel", &canvas);
  auto& panelLayout = panel.AddComponent<RectLayout>();
  panelLayout.anchorMin = {0, 0};
  panelLayout.anchorMax = {0, 0};
  panelLayout.pivot = {0, 0};
  panelLayout.size = {400, 200};
  panelLayout.position = {100, 100};
  SceneObject& group = scene.CreateObject("Group", &panel);  // no layout of its own
  SceneObject& label = scene.CreateObject("Label", &group);
  auto& labelLayout = label.AddComponent<RectLayout>();
  labelLayout.anchorMin = {1, 1};
  labelLayout.anchorMax = {1, 1};
  labelLayout.pivot = {1, 1};
  labelLayout.size = {100, 50};

  // Half the reference canvas: everything at half scale.
  const Vector2 screen{540, 960};
  const ScreenRect g = LayoutRectOf(group, screen);
  EXPECT_FLOAT_EQ(g.x, 50);
  EXPECT_FLOAT_EQ(g.y, 50);
  EXPECT_FLOAT_EQ(g.width, 200);
  const ScreenRect l = LayoutRectOf(label, screen);
  // Anchor and pivot are both the lower right corner: the group's right edge at 250 less the
  // label's width of 50 gives 200, and on y 150 less 25 gives 125.
  EXPECT_FLOAT_EQ(l.x, 50 + 200 - 50);
  EXPECT_FLOAT_EQ(l.y, 50 + 100 - 25);
  EXPECT_FLOAT_EQ(l.width, 50);
  // With neither a layout nor a parent, the canvas takes the whole screen.
  const ScreenRect c = LayoutRectOf(canvas, screen);
  EXPECT_FLOAT_EQ(c.width, 540);
  EXPECT_FLOAT_EQ(c.height, 960);
}

TEST(RectLayout, CanvasScaleKeepsTheReferenceCanvasInsideTheScreen) {
  EXPECT_FLOAT_EQ(CanvasScale({1080, 1920}), 1);
  EXPECT_FLOAT_EQ(CanvasScale({540, 960}), 0.5f);
  // Wider than 9:16: the height decides; taller: the width.
  EXPECT_FLOAT_EQ(CanvasScale({1920, 1080}), 1080.0f / 1920);
  // 540 / 1080 = 0.5 is below 2000 / 1920, about 1.04, and the smaller ratio wins.
  EXPECT_FLOAT_EQ(CanvasScale({540, 2000}), 0.5f);
}

}  // namespace
}  // namespace seeker
