// Every shipped screen, in every state a player meets it in, on a phone's 9:16, 9:19.5 and
// 3:4: each widget lies on the screen, no two pressable widgets overlap (a dialog covers what
// lies beneath it), no two labels overlap, each label's text fits its box at the size it is
// drawn, no label shows an object's name, and every button says what it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/registry.h"
#include "core/components/input.h"
#include "core/components/layout.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "host/desktop/font.h"
#include "host/desktop/front_end.h"
#include "host/desktop/screen_renderer.h"
#include "host/desktop/theme.h"
#include "host/world.h"

namespace seeker {
namespace {

using desktop::Font;

// Reference units of the smallest text a player reads with ease (17 pixels on a 540-wide phone).
constexpr float kLegible = 34;

struct Screen {
  const char* level;
  const char* name;
  /// Objects switched on (or off, with a leading '!') in order, over the level as loaded.
  std::vector<const char*> switches;
  /// Texts the game writes while the screen shows, at their longest.
  std::vector<std::pair<const char*, const char*>> texts;
};

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"spine", "select", {"Canvas/Select"}, {{"Canvas/Select/Best/Value", "99999"}, {"Canvas/Select/Currency/Value", "999999"}}},
      {"spine", "select_harbour", {"!Canvas/Select/Carousel/Forest", "Canvas/Select/Carousel/Harbour"}, {}},
      {"spine", "select_castle", {"!Canvas/Select/Carousel/Forest", "Canvas/Select/Carousel/Castle"}, {}},
      {"spine", "select_no_gyroscope", {"!Canvas/Select/Look/Gyro", "Canvas/Select/Look/NoGyro"}, {}},
      {"spine", "help", {"!Canvas/Select", "Canvas/Help"}, {}},
      {"spine", "game", {"!Canvas/Select", "Canvas/Game", "Canvas/JoyStick"},
       {{"Canvas/Game/Score", "9950"}, {"Canvas/Game/Timer", "-05:-59"}}},
      {"spine", "game_over", {"!Canvas/Select", "Canvas/EndGame"},
       {{"Canvas/EndGame/Time", "Your Time: 00:45"}, {"Canvas/EndGame/Earn", "You Earn: 1500"}}},
      {"spine", "scanner", {"!Canvas/Select", "Canvas/Scanner", "Canvas/Scanner/Backgrounds/Forest"}, {}},
      {"spine", "camera", {"!Canvas/Select", "Canvas/CameraFeed"}, {}},
      {"spine", "controls", {"!Canvas/Select", "Canvas/Controls"}, {}},
      {"menu", "menu", {"Canvas/Menu"},
       {{"Canvas/Menu/Currency/Value", "999999"}, {"Canvas/Menu/Gift/Timer", "23h:59m"},
        {"Canvas/Menu/Film/Timer", "59m:59s"}}},
      {"menu", "menu_locks", {"Canvas/Menu/Locks/Multiplier", "Canvas/Menu/Locks/Hat/Lock", "Canvas/Menu/Locks/Cape/Lock",
                              "Canvas/Menu/Locks/ShopLock"},
       {{"Canvas/Menu/Locks/Multiplier/Value", "5"}, {"Canvas/Menu/Gift/Timer", "FREE!"}}},
      {"menu", "reward_dialog", {"Canvas/RewardDialog"}, {{"Canvas/RewardDialog/Amount", "+9999"}}},
      {"menu", "simple_lock_dialog", {"Canvas/SimpleLockDialog"}, {}},
      {"menu", "shop_lock_dialog", {"Canvas/ShopLockDialog"},
       {{"Canvas/ShopLockDialog/Price", "99999"}, {"Canvas/ShopLockDialog/BuyPrice", "-99999"}}},
      {"menu", "shop", {"!Canvas/Menu", "Canvas/Shop", "Canvas/Shop/EntryLock"},
       {{"Canvas/Shop/Potion/Price", "99999"}, {"Canvas/Shop/Potion/Quantity", "999"},
        {"Canvas/Shop/Shield/Price", "99999"}, {"Canvas/Shop/Shield/Quantity", "999"}}},
      {"menu", "shop_sold_out", {"!Canvas/Menu", "Canvas/Shop", "Canvas/Shop/Potion/Lock", "Canvas/Shop/Shield/Lock"}, {}},
      {"menu", "shop_dialog", {"!Canvas/Menu", "Canvas/Shop", "Canvas/Shop/Dialog"}, {{"Canvas/Shop/Dialog/Price", "99999"}}},
      {"menu", "loading", {"Loading/Overlay"}, {{"Loading/Overlay/Label", "Loading..."}}},
  };
  return screens;
}

struct Aspect {
  const char* name;
  float width, height;
};
constexpr Aspect kAspects[] = {{"9x16", 540, 960}, {"9x19_5", 540, 1170}, {"3x4", 768, 1024}};

struct Case {
  const Screen* screen;
  Aspect aspect;
};

const Font& Regular() {
  static const Font font(desktop::DesktopOptions{}.fontFile.c_str());
  return font;
}
const Font& Bold() {
  static const Font font(desktop::DesktopOptions{}.boldFontFile.c_str());
  return font;
}

struct Placed {
  const SceneObject* object;
  ScreenRect rect;
};

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  // Touching edges (and rounding) are not an overlap.
  constexpr float e = 0.5f;
  return a.x + a.width > b.x + e && b.x + b.width > a.x + e && a.y + a.height > b.y + e && b.y + b.height > a.y + e;
}

bool IsAncestor(const SceneObject& a, const SceneObject& b) {
  for (const SceneObject* p = b.Parent(); p; p = p->Parent())
    if (p == &a) return true;
  return false;
}

// A name that a player never reads: a compound of words (VisionButton) or one with digits.
bool LooksLikeAnObjectName(const std::string& s) {
  if (s.empty() || s.find(' ') != std::string::npos) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) return true;
    if (i > 0 && std::isupper(static_cast<unsigned char>(s[i])) && std::islower(static_cast<unsigned char>(s[i - 1])))
      return true;
  }
  return false;
}

void Names(const SceneObject& o, std::set<std::string>& out) {
  out.insert(o.Name());
  for (const SceneObject* c : o.Children()) Names(*c, out);
}

class ShippedScreens : public ::testing::TestWithParam<Case> {};

TEST_P(ShippedScreens, AreLaidOutForAPlayer) {
  const Screen& screen = *GetParam().screen;
  const Vector2 size{GetParam().aspect.width, GetParam().aspect.height};
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / (std::string(screen.level) + ".json"));
  // The first frame settles what the level's components show and hide.
  world.Frame(0.02f);
  Scene& scene = world.GetScene();
  for (const char* s : screen.switches) {
    const bool on = s[0] != '!';
    SceneObject* o = scene.FindPath(on ? s : s + 1);
    ASSERT_NE(o, nullptr) << s;
    o->SetActive(on);
  }
  for (const auto& [path, value] : screen.texts) {
    SceneObject* o = scene.FindPath(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_NE(o->GetComponent<TextLabel>(), nullptr) << path;
    o->GetComponent<TextLabel>()->SetText(value);
  }
  std::set<std::string> names;
  for (const SceneObject* root : scene.Roots()) Names(*root, names);

  // In drawing order; a dialog covers what was drawn before it.
  std::vector<Placed> pressable, labels;
  int widgets = 0;
  const float scale = CanvasScale(size);
  // What lies under an overlay is drawn after the rest.
  std::vector<Component*> order;
  for (const bool overlays : {false, true})
    for (Component* c : scene.AllComponents())
      if (desktop::InOverlay(c->Owner()) == overlays) order.push_back(c);
  for (Component* c : order) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    const SceneObject& o = c->Owner();
    const ComponentType& type = c->GetType();
    const bool widget = &type == &TextLabel::StaticType() || &type == &Button::StaticType() ||
                        &type == &FillSprite::StaticType() || &type == &TextureWidget::StaticType() ||
                        &type == &Panel::StaticType() || &type == &OnScreenJoystick::StaticType();
    if (!widget) continue;
    ++widgets;
    const ScreenRect r = LayoutRectOf(o, size);
    SCOPED_TRACE(o.Path());
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_GE(r.x, -0.5f);
    EXPECT_GE(r.y, -0.5f);
    EXPECT_LE(r.x + r.width, size.x + 0.5f);
    EXPECT_LE(r.y + r.height, size.y + 0.5f);
    if (&type == &Panel::StaticType() && (static_cast<const Panel&>(*c).style == PanelStyle::Dialog ||
                                          static_cast<const Panel&>(*c).style == PanelStyle::Overlay)) {
      pressable.clear();
      labels.clear();
    } else if (&type == &Button::StaticType() || &type == &OnScreenJoystick::StaticType()) {
      for (const Placed& p : pressable) EXPECT_FALSE(Overlap(p.rect, r)) << "presses meet " << p.object->Path();
      pressable.push_back({&o, r});
      if (&type == &Button::StaticType()) {
        bool says = false;
        for (const SceneObject* child : o.Children())
          if (child->ActiveSelf() && ((child->GetComponent<TextLabel>() && !child->GetComponent<TextLabel>()->Text().empty()) ||
                                      child->GetComponent<TextureWidget>()))
            says = true;
        EXPECT_TRUE(says) << "a button without a caption or an icon";
      }
    } else if (&type == &TextLabel::StaticType()) {
      const auto& label = static_cast<const TextLabel&>(*c);
      const std::string& text = label.Text();
      EXPECT_FALSE(LooksLikeAnObjectName(text) && names.count(text)) << "shows the object name " << text;
      for (const Placed& p : labels)
        if (!IsAncestor(*p.object, o) && !IsAncestor(o, *p.object))
          EXPECT_FALSE(Overlap(p.rect, r)) << "over the label " << p.object->Path() << " (\"" << text << "\")";
      labels.push_back({&o, r});
      if (text.empty()) continue;
      // As the renderer draws it: a button's caption on its face, above the lip.
      const SceneObject* parent = o.Parent();
      const Button* button = o.GetComponent<Button>() ? o.GetComponent<Button>()
                             : parent                 ? parent->GetComponent<Button>()
                                                      : nullptr;
      desktop::theme::LabelLook look = desktop::theme::LookOf(label.style);
      float height = r.height;
      if (button) {
        look = desktop::theme::LookOnButton(label.style, button->style, true);
        height -= desktop::theme::kButtonLip * scale;
      }
      const float asked = height * look.heightFraction;
      const desktop::FittedText fit = (look.bold ? Bold() : Regular()).Fit(text, r.width, height, asked);
      EXPECT_TRUE(fit.fits) << "\"" << text << "\" does not fit";
      // Shrunk a little to fit is fine; far below its style's size, and small, it is hard to read.
      EXPECT_GE(fit.pixelHeight, std::min(asked * 0.6f, kLegible * scale))
          << "\"" << text << "\" drawn at " << fit.pixelHeight << " of " << asked;
    }
  }
  EXPECT_GE(widgets, 2);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Screen& s : Screens())
    for (const Aspect& a : kAspects) cases.push_back({&s, a});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryAspect, ShippedScreens, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.screen->name) + "_" + info.param.aspect.name;
                         });

}  // namespace
}  // namespace seeker
