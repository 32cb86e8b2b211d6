// The window draws the scene and the widgets, and turns a player's input into
// what the game reads, in a real GL context.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/components/input.h"
#include "core/components/layout.h"
#include "core/components/render.h"
#include "core/components/ui.h"
#include "desktop/window_fixture.h"
#include "search/royal_select.h"

namespace seeker::testing {
namespace {

using ::testing::Ge;
using ::testing::Le;

// A camera at the origin looking along +z, and a shape straight ahead.
struct Stage {
  explicit Stage(Scene& scene) {
    SceneObject& eye = scene.CreateObject("Camera");
    eye.AddComponent<Camera>();
  }
};

MeshRenderer& Shape(Scene& scene, const char* name, ShapeKind kind, Vector3 at, Color color) {
  SceneObject& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(at);
  auto& r = o.AddComponent<MeshRenderer>();
  r.shape = kind;
  r.material.color = color;
  return r;
}

TEST_F(WindowTest, DrawsAShapeInItsMaterialColourThroughTheMainCamera) {
  Stage stage(world->GetScene());
  Shape(world->GetScene(), "Box", ShapeKind::Box, {0, 0, 5}, Color{1, 0, 0, 1});
  const auto centre = Pixel(270, 480);
  EXPECT_GT(centre[0], 120);
  EXPECT_LT(centre[1], 20);
  EXPECT_LT(centre[2], 20);
  // Beside it, the sky: bluer than it is red.
  const auto corner = Pixel(5, 5);
  EXPECT_GT(corner[2], corner[0] + 30);
}

TEST_F(WindowTest, FogTintsSurfacesByTheirDistanceAsTheSceneSets) {
  Stage stage(world->GetScene());
  Shape(world->GetScene(), "Box", ShapeKind::Box, {0, 0, 5}, Color{1, 0, 0, 1});
  RenderSettings& fog = world->Render();
  fog.fog = true;
  fog.fogColor = Color{0, 1, 0, 1};
  fog.fogDensity = 0.5f;  // exp(-(0.5 * 4.5)^2): almost all fog
  const auto thick = Pixel(270, 480);
  EXPECT_LT(thick[0], 15);
  EXPECT_GT(thick[1], 240);
  fog.fogDensity = 0.05f;  // exp(-(0.05 * 4.5)^2) = 0.95: mostly the box
  const auto thin = Pixel(270, 480);
  EXPECT_GT(thin[0], 110);
  EXPECT_LT(thin[1], 40);
  // The sky is the fog colour, while a camera shows the level.
  EXPECT_GT(Pixel(5, 5)[1], 240);
  world->GetScene().Find("Camera")->SetActive(false);
  EXPECT_LT(Pixel(5, 5)[1], 30) << "behind screens alone the fog does not show";
}

TEST_F(WindowTest, TextureOffsetScrollsTheTextureAcrossTheSurface) {
  Stage stage(world->GetScene());
  // Left half black, right half white.
  Texture stripes("Stripes", 2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
  auto& quad = Shape(world->GetScene(), "Lava", ShapeKind::Quad, {0, 0, 2}, Color{});
  quad.material.mainTexture = &stripes;
  quad.Owner().GetTransform().SetLocalScale({1, 1, 1});
  // At 2 units the unit quad spans x 62..478 of the screen; look a quarter in from its left edge.
  const int x = 270 - 104, y = 480;
  EXPECT_LT(Pixel(x, y)[0], 60);
  quad.material.mainTextureOffset = {0.5f, 0};
  EXPECT_GT(Pixel(x, y)[0], 150);
  // Tiled twice, three eighths in is the white half of the first copy, at offset 0.
  quad.material.mainTextureOffset = {0, 0};
  quad.material.mainTextureScale = {2, 1};
  EXPECT_GT(Pixel(62 + 156, y)[0], 150);
  EXPECT_LT(Pixel(x - 52, y)[0], 60);
}

TEST_F(WindowTest, SpritesFaceTheCameraWhateverTheirRotation) {
  Stage stage(world->GetScene());
  Sprite sprite("Step", 1, 1, {255, 255, 255, 255});
  SceneObject& step = world->GetScene().CreateObject("Step");
  step.GetTransform().SetPosition({0, 0, 3});
  // Edge-on to the camera, were it drawn with its own rotation.
  step.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  auto& r = step.AddComponent<SpriteRenderer>();
  r.sprite = &sprite;
  r.material.color = Color{1, 0, 0, 1};
  const auto p = Pixel(270 + 40, 480);
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[2], 40);
  // Switched off, it is gone: the sky shows there.
  r.SetEnabled(false);
  EXPECT_GT(Pixel(270 + 40, 480)[2], 150);
}

TEST_F(WindowTest, TransparentSurfacesDrawBySortingOrderThenBackToFront) {
  Stage stage(world->GetScene());
  auto& front = Shape(world->GetScene(), "Front", ShapeKind::Quad, {0, 0, 2}, Color{1, 0, 0, 0.5f});
  auto& back = Shape(world->GetScene(), "Back", ShapeKind::Quad, {0, 0, 3}, Color{0, 0, 1, 0.5f});
  // Same order: the farther one first, the nearer blended over it (red on top).
  auto p = Pixel(270, 480);
  EXPECT_GT(p[0], p[2]);
  // A higher sorting order draws later, whatever the distance: blue on top now.
  back.sortingOrder = 1;
  p = Pixel(270, 480);
  EXPECT_GT(p[2], p[0]);
  front.sortingOrder = 2;
  p = Pixel(270, 480);
  EXPECT_GT(p[0], p[2]);
}

// Counts its tap releases.
class TapCounter : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<TapCounter>("TapCounter").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnTapRelease() override { ++taps; }
  int taps = 0;
};

TEST_F(WindowTest, APressAndReleaseOnAnObjectIsATapReleaseThroughTheCameraRay) {
  Stage stage(world->GetScene());
  auto& box = Shape(world->GetScene(), "Box", ShapeKind::Box, {0, 0, 5}, Color{1, 0, 0, 1});
  auto& far = Shape(world->GetScene(), "Far", ShapeKind::Box, {0, 0, 9}, Color{0, 1, 0, 1});
  auto& counter = box.Owner().AddComponent<TapCounter>();
  auto& farCounter = far.Owner().AddComponent<TapCounter>();
  // These shapes have no colliders: their drawn bounds take the taps.
  Window().SetTapRayCast(desktop::RayCastRendererBounds);
  Steps(1);
  Window().PushMouseButton(true, {270, 480});
  Steps(1);
  Window().PushMouseButton(false, {272, 481});
  Steps(1);
  // The nearer object takes the tap.
  EXPECT_EQ(counter.taps, 1);
  EXPECT_EQ(farCounter.taps, 0);
  // Beside the box: nothing.
  Window().PushMouseButton(true, {20, 20});
  Window().PushMouseButton(false, {20, 20});
  Steps(1);
  EXPECT_EQ(counter.taps, 1);
  // A drag that starts on it looks around instead.
  Window().PushMouseButton(true, {270, 480});
  Window().PushMouseMotion({330, 480}, {60, 0}, true);
  Window().PushMouseButton(false, {270, 480});
  Steps(1);
  EXPECT_EQ(counter.taps, 1);
  // A finger's tap, normalised, as a touch screen reports it.
  Window().PushFinger(desktop::kFingerDown, 3, {0.5f, 0.5f});
  Window().PushFinger(desktop::kFingerUp, 3, {0.5f, 0.5f});
  Steps(1);
  EXPECT_EQ(counter.taps, 2);
}

SceneObject* tappedByStandIn = nullptr;
SceneObject* StandInRayCast(Scene&, Vector3, Vector3, float) { return tappedByStandIn; }

TEST_F(WindowTest, TheTapRayCastIsReplaceable) {
  Stage stage(world->GetScene());
  SceneObject& hidden = world->GetScene().CreateObject("Collider only");
  auto& counter = hidden.AddComponent<TapCounter>();
  tappedByStandIn = &hidden;
  Window().SetTapRayCast(StandInRayCast);
  Window().PushMouseButton(true, {100, 100});
  Window().PushMouseButton(false, {100, 100});
  Steps(1);
  EXPECT_EQ(counter.taps, 1);
}

class RunningGameWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
    Steps(2);
    // As the Search button does: the game opens behind its help, which the player closes.
    RoyalSelect::Instance->Load3d();
    RoyalSelect::Instance->ShowHelp();
    RoyalSelect::Instance->CloseHelp();
    Steps(2);
  }
};

TEST_F(RunningGameWindow, TheJoystickKeysAndDragsWriteTheMoveInput) {
  const InputProbe& probe = ProbeInput();
  // The joystick's area: bottom left (centre 135 735 at this size), radius 75 pixels.
  Window().PushMouseButton(true, {135, 735});
  Window().PushMouseMotion({135 + 150, 735}, {150, 0}, true);
  Steps(1);
  EXPECT_NEAR(world->Input().move.x, 1, 1e-4);  // held at the rim
  EXPECT_NEAR(world->Input().move.y, 0, 1e-4);
  Window().PushMouseMotion({135, 735 - 37.5f}, {-150, -37.5f}, true);
  Steps(1);
  EXPECT_NEAR(world->Input().move.x, 0, 1e-2);
  EXPECT_NEAR(world->Input().move.y, 0.5, 1e-2);  // up the screen is forward
  Window().PushMouseButton(false, {135, 700});
  Steps(1);
  EXPECT_EQ(world->Input().move, (Vector2{0, 0}));

  ASSERT_TRUE(Window().PushKey("W", true));
  ASSERT_TRUE(Window().PushKey("D", true));
  Steps(1);
  EXPECT_NEAR(world->Input().move.x, 0.7071, 1e-3);  // diagonals are no faster
  EXPECT_NEAR(world->Input().move.y, 0.7071, 1e-3);
  Window().PushKey("W", false);
  Window().PushKey("D", false);
  Window().PushKey("Left", true);
  Steps(1);
  EXPECT_NEAR(world->Input().move.x, -1, 1e-4);
  Window().PushKey("Left", false);
  Steps(1);

  // Dragging the rest of the screen looks: a quarter of the screen's height to the right.
  Window().PushMouseButton(true, {300, 300});
  Window().PushMouseMotion({300 + 240, 300}, {240, 0}, true);
  Steps(1);
  EXPECT_NEAR(probe.seen.look.x, 0.25 * 180, 0.2);  // degrees: the screen's height turns half round
  Steps(1);
  EXPECT_EQ(probe.seen.look, (Vector2{0, 0}));  // a frame's worth, not a total
  Window().PushMouseButton(false, {540 - 1, 300});
  Steps(1);
  EXPECT_FALSE(Window().PushKey("NoSuchKey", true));
}

// Dragging up the screen looks up, down looks down, by the share of the screen's height.
TEST_F(RunningGameWindow, DraggingUpLooksUpAndDownLooksDown) {
  const InputProbe& probe = ProbeInput();
  for (float dy : {-240.0f, 240.0f}) {
    Window().PushMouseButton(true, {300, 500});
    Window().PushMouseMotion({300, 500 + dy}, {0, dy}, true);
    Steps(1);
    EXPECT_NEAR(probe.seen.look.y, -dy / 960 * 180, 0.2) << dy;
    EXPECT_NEAR(probe.seen.look.x, 0, 1e-4);
    Window().PushMouseButton(false, {300, 500 + dy});
    Steps(1);
  }
}

// A button that is not interactable takes no press: a drag that starts on it looks
// around, as on the rest of the screen.
TEST_F(RunningGameWindow, APressOnAButtonThatIsNotInteractableFallsThroughToTheLook) {
  const InputProbe& probe = ProbeInput();
  SceneObject& vision = *world->GetScene().FindPath("Canvas/Game/VisionButton");
  vision.GetComponent<Button>()->SetInteractable(false);
  Steps(1);
  const Vector2 centre = LayoutRectOf(vision, Window().ScreenSize()).Center();
  Window().PushMouseButton(true, centre);
  Window().PushMouseMotion(centre + Vector2{120, 0}, {120, 0}, true);
  Steps(1);
  EXPECT_NEAR(probe.seen.look.x, 120.0f / 960 * 180, 0.2);
  Window().PushMouseButton(false, centre + Vector2{120, 0});
  Steps(1);
}

// Moving the focus back from no button starts at the last: the game's Exit, which the
// press then takes back to the selection.
TEST_F(RunningGameWindow, FocusMovedBackFromNothingStartsAtTheLastButton) {
  std::string error;
  ASSERT_TRUE(Window().AttachVirtualController(error)) << error;
  Steps(1);
  ASSERT_TRUE(Window().SetVirtualControllerButton("dpup", true));
  Steps(1);
  Window().SetVirtualControllerButton("dpup", false);
  Steps(1);
  ASSERT_TRUE(Window().SetVirtualControllerButton("a", true));
  Steps(1);
  Window().SetVirtualControllerButton("a", false);
  Steps(1);
  EXPECT_TRUE(world->GetScene().FindPath("Canvas/Select")->ActiveSelf());
}

// A key let go while the inspector has the keyboard is seen: the player stops.
TEST_F(RunningGameWindow, AKeyLetGoWhileTheInspectorHasTheKeyboardStopsTheWalk) {
  ASSERT_TRUE(Window().PushKey("W", true));
  Steps(1);
  ASSERT_NEAR(world->Input().move.y, 1, 1e-4);
  Window().SetInspectorVisible(true);
  Steps(2);
  // A click in the inspector's window gives it the keyboard.
  Window().PushMouseButton(true, {60, 60});
  Window().PushMouseButton(false, {60, 60});
  Steps(2);
  Window().PushKey("W", false);
  Steps(1);
  EXPECT_EQ(world->Input().move, (Vector2{0, 0}));
  Window().SetInspectorVisible(false);
  Steps(1);
}

TEST_F(RunningGameWindow, TheScreenSizeAndTheGamesOrientationReachTheDeviceAndCamera) {
  Steps(1);
  EXPECT_EQ(world->Device().screenWidth, 540);
  EXPECT_EQ(world->Device().screenHeight, 960);
  world->Device().orientation = ScreenOrientation::LandscapeLeft;
  Steps(2);
  EXPECT_EQ(world->Device().screenWidth, 960);
  EXPECT_EQ(world->Device().screenHeight, 540);
  world->Device().orientation = ScreenOrientation::Portrait;
  Steps(2);
  EXPECT_EQ(world->Device().screenWidth, 540);
}

TEST_F(RunningGameWindow, TheInspectorDrawsOverTheGameAndGoesAgain) {
  const auto before = Pixel(60, 60);
  Window().SetInspectorVisible(true);
  Steps(2);
  const auto shown = Pixel(60, 60);
  EXPECT_NE(before, shown);
  ASSERT_TRUE(Window().PushKey("F1", true));
  Window().PushKey("F1", false);
  Steps(1);
  EXPECT_FALSE(Window().InspectorVisible());
  EXPECT_EQ(Pixel(60, 60), before);
}

TEST_F(RunningGameWindow, AGameControllersSticksWalkAndLookAndItsButtonsPress) {
  std::string error;
  ASSERT_TRUE(Window().AttachVirtualController(error)) << error;
  const InputProbe& probe = ProbeInput();
  Steps(1);  // plugged in: the front-end opens it
  Window().SetVirtualControllerAxis(0, 1);    // left stick right
  Window().SetVirtualControllerAxis(1, -1);   // and up
  Window().SetVirtualControllerAxis(2, 0.5f); // right stick half right
  Steps(1);
  EXPECT_NEAR(world->Input().move.x, 0.7071, 1e-3);
  EXPECT_NEAR(world->Input().move.y, 0.7071, 1e-3);
  EXPECT_NEAR(probe.seen.look.x, 0.5 * 0.5 / 60 * 180, 1e-2);
  // Within the dead zone the sticks rest.
  Window().SetVirtualControllerAxis(0, 0.1f);
  Window().SetVirtualControllerAxis(1, 0);
  Window().SetVirtualControllerAxis(2, 0);
  Steps(1);
  EXPECT_EQ(world->Input().move, (Vector2{0, 0}));
  // The d-pad moves the focus, A presses: VisionButton then Exit, the game's two buttons.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Window().SetVirtualControllerButton("dpdown", true));
    Steps(1);
    Window().SetVirtualControllerButton("dpdown", false);
    Steps(1);
  }
  ASSERT_TRUE(Window().SetVirtualControllerButton("a", true));
  Steps(1);
  Window().SetVirtualControllerButton("a", false);
  Steps(1);
  EXPECT_TRUE(world->GetScene().FindPath("Canvas/Select")->ActiveSelf());
}

TEST_F(WindowTest, AButtonShowsItsPressAndClicksOnlyWhenReleasedOverIt) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  Steps(2);
  // Where the level's layout puts Search: pressed at its centre, its face read near its top,
  // clear of its caption and icon.
  SceneObject& searchObject = *world->GetScene().FindPath("Canvas/Select/Search");
  const ScreenRect r = LayoutRectOf(searchObject, Window().ScreenSize());
  const Vector2 centre = r.Center();
  const int lookX = static_cast<int>(r.x + r.width * 0.5f), lookY = static_cast<int>(r.y + 12);
  // The gold face at rest, shaded when pressed down onto its lip; grey when disabled.
  const std::vector<int> face{250, 189, 46}, pressed{212, 160, 39}, grey{77, 82, 97};
  EXPECT_EQ(Pixel(lookX, lookY), face);  // at rest
  Window().PushMouseButton(true, centre);
  Steps(1);
  EXPECT_EQ(Pixel(lookX, lookY), pressed);
  // Slid off before the release: no click.
  const Vector2 off{centre.x, r.y + r.height + 150};
  Window().PushMouseMotion(off, off - centre, true);
  Window().PushMouseButton(false, off);
  Steps(1);
  EXPECT_EQ(Pixel(lookX, lookY), face);
  EXPECT_TRUE(world->GetScene().FindPath("Canvas/Select")->ActiveSelf());
  // A button that is not interactable shows it, and takes no press.
  auto* search = searchObject.GetComponent<Button>();
  search->SetInteractable(false);
  Steps(1);
  EXPECT_EQ(Pixel(lookX, lookY), grey);
  Window().PushMouseButton(true, centre);
  Window().PushMouseButton(false, centre);
  Steps(1);
  EXPECT_TRUE(world->GetScene().FindPath("Canvas/Select")->ActiveSelf());
}

TEST_F(WindowTest, AQuickTapStaysShownPressedForAMomentAfterItsClick) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  Steps(2);
  // Right turns the carousel and stays on screen: its face read near its top, clear of its caption.
  const ScreenRect r = LayoutRectOf(*world->GetScene().FindPath("Canvas/Select/Right"), Window().ScreenSize());
  const int lookX = static_cast<int>(r.x + r.width * 0.5f), lookY = static_cast<int>(r.y + 8);
  const std::vector<int> rest = Pixel(lookX, lookY);
  // Down and up within one frame: the click happens, and the press shows for a moment.
  Window().PushMouseButton(true, r.Center());
  Window().PushMouseButton(false, r.Center());
  Steps(1);
  EXPECT_TRUE(world->GetScene().FindPath("Canvas/Select/Carousel/Harbour")->ActiveSelf());
  const std::vector<int> shown = Pixel(lookX, lookY);
  EXPECT_LT(shown[0] + shown[1] + shown[2], rest[0] + rest[1] + rest[2]);
  // A fifth of a second later it is back at rest.
  Steps(12);
  EXPECT_EQ(Pixel(lookX, lookY), rest);
}

TEST_F(WindowTest, TheLoadingOverlayDrawsOverEveryScreenAndTakesThePresses) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "menu.json");
  Steps(2);
  // The overlay's object comes first in the level (it is kept across levels), the menu after it.
  const ScreenRect play = LayoutRectOf(*world->GetScene().FindPath("Canvas/Menu/Play"), Window().ScreenSize());
  const int x = static_cast<int>(play.x + play.width * 0.5f), y = static_cast<int>(play.y + 10);
  const std::vector<int> gold{250, 189, 46};
  EXPECT_EQ(Pixel(x, y), gold);
  world->GetScene().FindPath("Loading/Overlay")->SetActive(true);
  Steps(1);
  const std::vector<int> over = Pixel(x, y);
  EXPECT_LT(over[0] + over[1] + over[2], 120) << "the overlay's dark ground, not the button";
  const ScreenRect shop = LayoutRectOf(*world->GetScene().FindPath("Canvas/Menu/OpenShop"), Window().ScreenSize());
  Window().PushMouseButton(true, shop.Center());
  Window().PushMouseButton(false, shop.Center());
  Steps(1);
  EXPECT_FALSE(world->GetScene().FindPath("Canvas/Shop")->ActiveSelf());
}

Vector3 lastTilt;
int overlayFrames = 0;
void RecordTilt(World&, Vector3 rate) { lastTilt = rate; }
void CountOverlay(Scene&) { ++overlayFrames; }

TEST_F(WindowTest, TheRightButtonTiltsTheVirtualPhoneAndOverlaysDrawEveryFrame) {
  Window().SetGyroscopeSink(RecordTilt);
  Window().SetOverlayDrawer(CountOverlay);
  overlayFrames = 0;
  // Half a screen's height upward in one frame of 1/60 s: a quarter turn about +x, 60 times a second.
  Window().PushMouseMotion({270, 480}, {0, 0}, false);
  Steps(1);
  Window().PushRightButton(true, {270, 480});
  Window().PushMouseMotion({270, 0}, {0, -480}, true);
  Steps(1);
  EXPECT_NEAR(lastTilt.x, kPi / 2 * 60, 1e-2);
  EXPECT_NEAR(lastTilt.y, 0, 1e-4);
  Steps(1);
  EXPECT_EQ(lastTilt, (Vector3{0, 0, 0}));  // held still: no turning
  Window().PushRightButton(false, {270, 0});
  Window().PushMouseMotion({400, 0}, {130, 0}, false);
  Steps(1);
  EXPECT_EQ(lastTilt, (Vector3{0, 0, 0}));  // released: moving the mouse tilts nothing
  EXPECT_EQ(overlayFrames, 4);
  Window().SetGyroscopeSink(nullptr);
  Window().SetOverlayDrawer(nullptr);
}

}  // namespace
}  // namespace seeker::testing
