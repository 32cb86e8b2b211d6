// Every screen of the shipped levels is usable at any window size: each button and
// label of a screen lies on the screen, and no two buttons of a screen overlap.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "core/components/layout.h"
#include "core/components/ui.h"
#include "host/world.h"

namespace seeker {
namespace {

struct Size {
  float width, height;
};

struct Case {
  const char* level;
  Size size;
};

class ShippedScreens : public ::testing::TestWithParam<Case> {};

void Widgets(const SceneObject& o, std::vector<const SceneObject*>& out) {
  if (!o.ActiveSelf()) return;
  if (o.GetComponent<Button>() || o.GetComponent<TextLabel>() || o.GetComponent<FillSprite>()) out.push_back(&o);
  for (const SceneObject* child : o.Children()) Widgets(*child, out);
}

TEST_P(ShippedScreens, KeepEveryWidgetOnTheScreenAndButtonsApart) {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / GetParam().level);
  const Vector2 screen{GetParam().size.width, GetParam().size.height};
  SceneObject* canvas = world.GetScene().FindPath("Canvas");
  ASSERT_NE(canvas, nullptr);
  int screens = 0;
  for (SceneObject* s : canvas->Children()) {
    std::vector<const SceneObject*> widgets;
    for (const SceneObject* child : s->Children()) Widgets(*child, widgets);
    if (s->GetComponent<TextLabel>() || s->GetComponent<Button>()) widgets.push_back(s);
    ++screens;
    std::vector<std::pair<const SceneObject*, ScreenRect>> buttons;
    for (const SceneObject* w : widgets) {
      const ScreenRect r = LayoutRectOf(*w, screen);
      SCOPED_TRACE(w->Path());
      EXPECT_GT(r.width, 0);
      EXPECT_GT(r.height, 0);
      EXPECT_GE(r.x, -0.5f);
      EXPECT_GE(r.y, -0.5f);
      EXPECT_LE(r.x + r.width, screen.x + 0.5f);
      EXPECT_LE(r.y + r.height, screen.y + 0.5f);
      if (w->GetComponent<Button>()) buttons.emplace_back(w, r);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i)
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        const ScreenRect& a = buttons[i].second;
        const ScreenRect& b = buttons[j].second;
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << buttons[i].first->Path() << " overlaps " << buttons[j].first->Path();
      }
  }
  EXPECT_GE(screens, 5) << GetParam().level;
}

// Screens that open over another one, which stays on screen and pressable beneath them.
struct Overlay {
  const char* level;
  const char* over;
  const char* under;
};
constexpr Overlay kOverlays[] = {
    {"menu.json", "Canvas/RewardDialog", "Canvas/Menu"},
    {"menu.json", "Canvas/SimpleLockDialog", "Canvas/Menu"},
    {"menu.json", "Canvas/ShopLockDialog", "Canvas/Menu"},
    {"menu.json", "Canvas/Shop/Dialog", "Canvas/Shop"},
};

std::vector<std::pair<const SceneObject*, ScreenRect>> ButtonsOf(const SceneObject& screen, Vector2 size) {
  std::vector<const SceneObject*> widgets;
  for (const SceneObject* child : screen.Children()) Widgets(*child, widgets);
  std::vector<std::pair<const SceneObject*, ScreenRect>> buttons;
  for (const SceneObject* w : widgets)
    if (w->GetComponent<Button>()) buttons.emplace_back(w, LayoutRectOf(*w, size));
  return buttons;
}

TEST_P(ShippedScreens, KeepADialogsButtonsClearOfTheScreenUnderIt) {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / GetParam().level);
  const Vector2 screen{GetParam().size.width, GetParam().size.height};
  for (const Overlay& o : kOverlays) {
    if (std::string(o.level) != GetParam().level) continue;
    const SceneObject* over = world.GetScene().FindPath(o.over);
    const SceneObject* under = world.GetScene().FindPath(o.under);
    ASSERT_NE(over, nullptr) << o.over;
    ASSERT_NE(under, nullptr) << o.under;
    const auto top = ButtonsOf(*over, screen);
    EXPECT_FALSE(top.empty()) << o.over;
    for (const auto& [a, ra] : top)
      for (const auto& [b, rb] : ButtonsOf(*under, screen)) {
        if (b->Path().rfind(std::string(o.over) + "/", 0) == 0) continue;  // the dialog's own
        const bool apart = ra.x + ra.width <= rb.x || rb.x + rb.width <= ra.x || ra.y + ra.height <= rb.y ||
                           rb.y + rb.height <= ra.y;
        EXPECT_TRUE(apart) << a->Path() << " overlaps " << b->Path();
      }
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* level : {"spine.json", "menu.json"})
    for (Size size : {Size{540, 960}, Size{720, 1280}, Size{360, 800}, Size{1280, 720}, Size{1080, 1080}})
      cases.push_back({level, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ShippedScreens, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           const std::string level = info.param.level;
                           return level.substr(0, level.find('.')) + "_" +
                                  std::to_string(static_cast<int>(info.param.size.width)) + "x" +
                                  std::to_string(static_cast<int>(info.param.size.height));
                         });

}  // namespace
}  // namespace seeker
