// The window joined to the game's services: a tap goes through the collision world,
// the virtual phone's tilt turns the gyroscope, the components' overlay is drawn
// and pressed with ImGui, the widgets' pictures show and move, and the cameras
// take the screen's shape.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "ads/ads_manager.h"
#include "app/lib/trail_walker.h"
#include "core/components/layout.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"
#include "desktop/window_fixture.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker::testing {
namespace {

std::filesystem::path Level(const char* relative) { return std::filesystem::path(SEEKER_SOURCE_DIR) / relative; }

void Click(World& world, const char* path) {
  SceneObject* object = world.GetScene().FindPath(path);
  ASSERT_NE(object, nullptr) << path;
  object->GetComponent<Button>()->Click();
}

TEST_F(WindowTest, ATapOnAPickupInViewScoresItThroughTheCollisionWorld) {
  world->LoadLevel(Level("tests/scenarios/levels/world_test.json"));
  Steps(1);
  RoyalGame* game = RoyalGame::Instance.Get();
  ASSERT_NE(game, nullptr);
  game->Open(0);
  Steps(1);
  world->GetScene().FindPath("Player")->GetTransform().SetPosition({60, 1, 28});
  Steps(2);
  // The first pickup on the screen, pressed and released where the player sees it.
  const Vector2 size = Window().ScreenSize();
  Vector2 at;
  bool found = false;
  for (Component* c : world->GetScene().AllComponents()) {
    SceneObject& o = c->Owner();
    if (found || o.Name() != "PickUp" || !o.ActiveInHierarchy() || !c->GetType().IsA(Renderer::StaticType())) continue;
    Vector2 screen;
    if (WorldToScreen(*world, o.GetTransform().Position(), screen) && screen.x > 0 && screen.y > 0 &&
        screen.x < size.x && screen.y < size.y) {
      at = {screen.x, size.y - screen.y};  // the window counts from the top
      found = true;
    }
  }
  ASSERT_TRUE(found) << "no pickup in view";
  EXPECT_EQ(game->countPickUpItems, 0);
  Window().PushMouseButton(true, at);
  Window().PushMouseButton(false, at);
  Steps(1);
  EXPECT_EQ(game->countPickUpItems, 1);
  EXPECT_EQ(game->CurrentScore(), 50);
  // The pointer is where the tap was, counted from the bottom as the game reads it.
  EXPECT_NEAR(world->Pointer().position.x, at.x, 1);
  EXPECT_NEAR(world->Pointer().position.y, size.y - at.y, 1);
  // A tap on the sky hits no collider: nothing more scores.
  Window().PushMouseButton(true, {270, 5});
  Window().PushMouseButton(false, {270, 5});
  Steps(1);
  EXPECT_EQ(game->CurrentScore(), 50);
}

class GyroscopeWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    world->LoadLevel(Level("levels/spine.json"));
    world->Gyroscope().SetSupported(true);
    world->Gyroscope().SetAttitude(Quaternion::Identity());
    Steps(1);
    Click(*world, "Canvas/Select/Look/Gyro");
    Click(*world, "Canvas/Select/Search");
    Click(*world, "Canvas/Help/Go");
    Steps(200);  // the view settles on the phone's attitude
  }
  Transform& View() { return world->GetScene().FindPath("Player/View")->GetTransform(); }
};

TEST_F(GyroscopeWindow, ARightButtonDragTiltsThePhoneAndTurnsTheGyroscopeView) {
  const Quaternion phoneBefore = world->Gyroscope().PhoneAttitude();
  const Quaternion viewBefore = View().Rotation();
  // A third of the screen's height to the right, over one frame: 60 degrees about the phone's y.
  // Below the debug overlay, which takes the presses that land on it.
  Window().PushMouseMotion({100, 800}, {0, 0}, false);
  Steps(1);
  Window().PushRightButton(true, {100, 800});
  Window().PushMouseMotion({420, 800}, {320, 0}, true);
  Steps(1);
  Window().PushRightButton(false, {420, 800});
  Steps(1);
  EXPECT_NEAR(Quaternion::Angle(phoneBefore, world->Gyroscope().PhoneAttitude()), 60, 0.5);
  // Released: the phone holds still where it was tilted, and the view eases after it.
  const Quaternion phoneAfter = world->Gyroscope().PhoneAttitude();
  Steps(100);
  EXPECT_NEAR(Quaternion::Angle(phoneAfter, world->Gyroscope().PhoneAttitude()), 0, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(viewBefore, View().Rotation()), 60, 1);
}

TEST_F(GyroscopeWindow, AScriptedTurnIsLeftAloneWhileThePlayerDoesNotTilt) {
  world->Gyroscope().SetTurn(Vector3::Up(), 60);
  const Quaternion before = world->Gyroscope().PhoneAttitude();
  Steps(30);  // half a second
  EXPECT_NEAR(Quaternion::Angle(before, world->Gyroscope().PhoneAttitude()), 30, 0.5);
  world->Gyroscope().SetTurn(Vector3::Up(), 0);
}

TEST_F(GyroscopeWindow, TheOverlaysButtonsArePressedWithTheMouseAndTheComponentSeesIt) {
  // The debug view's first button switches the gyroscope off. Its place: below the five value
  // lines; the overlay window sits at the top left. Found by reading the colour of ImGui's button.
  ASSERT_TRUE(world->Gyroscope().Enabled());
  ASSERT_EQ(world->OverlayRecord().Elements().size(), 11u);
  Steps(2);
  // ImGui's default button colour is a blue of about (66, 150, 250) at 40 % over the window.
  int buttonY = -1;
  for (int y = 10; y < 400 && buttonY < 0; ++y) {
    const auto p = Pixel(40, y);
    if (p[2] > p[0] + 40 && p[2] > 100) buttonY = y;
  }
  ASSERT_GE(buttonY, 0) << "no overlay button drawn";
  const Vector2 at{40, static_cast<float>(buttonY + 10)};
  Window().PushMouseMotion(at, {0, 0}, false);
  Steps(1);
  Window().PushMouseButton(true, at);
  Steps(1);
  Window().PushMouseButton(false, at);
  Steps(2);
  EXPECT_FALSE(world->Gyroscope().Enabled());
  // A press beside the overlay is the game's again: the phone's tilt by the right button.
  const Quaternion before = world->Gyroscope().PhoneAttitude();
  Window().PushRightButton(true, {100, 800});
  Window().PushMouseMotion({100, 640}, {0, -160}, true);
  Steps(1);
  Window().PushRightButton(false, {100, 640});
  Steps(1);
  EXPECT_GT(Quaternion::Angle(before, world->Gyroscope().PhoneAttitude()), 10);
}

TEST_F(WindowTest, TheOverlayCostsNothingWhileNoComponentDrawsOnIt) {
  world->LoadLevel(Level("levels/spine.json"));
  Steps(2);
  ASSERT_TRUE(world->OverlayRecord().Elements().empty());
  // Nothing of ImGui at the top left: the selection screen's own pixels.
  const auto before = Pixel(20, 20);
  Steps(1);
  EXPECT_EQ(Pixel(20, 20), before);
}

TEST_F(WindowTest, ATextureWidgetShowsItsPictureAndALiveOneEachNewFrame) {
  SceneObject& canvas = world->GetScene().CreateObject("Canvas");
  SceneObject& picture = world->GetScene().CreateObject("Picture", &canvas);
  auto& layout = picture.AddComponent<RectLayout>();
  layout.size = {400, 400};  // 200 x 200 pixels in the middle of a 540 x 960 window
  auto& widget = picture.AddComponent<TextureWidget>();
  // Left half red, right half green.
  Texture halves("Halves", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  widget.mainTexture = &halves;
  widget.material.color = Color{1, 1, 1, 1};
  EXPECT_GT(Pixel(270 - 60, 480)[0], 200);
  EXPECT_GT(Pixel(270 + 60, 480)[1], 200);
  // Tinted by its material.
  widget.material.color = Color{0, 0, 1, 1};
  EXPECT_LT(Pixel(270 - 60, 480)[0], 20);
  widget.material.color = Color{1, 1, 1, 1};

  // A camera's live texture: its pixels change in place, the window shows each new frame.
  class LiveTexture : public CameraTexture {
   public:
    LiveTexture() : CameraTexture("Live", 1, 1, 30) {}
    void Play() override {}
    void Stop() override {}
    bool IsPlaying() const override { return true; }
    void Show(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
      pixels_ = {r, g, b, 255};
      ++frameCount_;
    }
  } live;
  widget.mainTexture = &live;
  live.Show(0, 0, 255);
  EXPECT_GT(Pixel(270, 480)[2], 200);
  live.Show(255, 255, 0);
  const auto yellow = Pixel(270, 480);
  EXPECT_GT(yellow[0], 200);
  EXPECT_LT(yellow[2], 40);
  widget.mainTexture = Handle<Texture>();
  Window().ForgetWorld();
}

TEST_F(WindowTest, TweenersMoveAndScaleTheirWidgetsAndSpriteAnimationsSwitchThePicture) {
  SceneObject& picture = world->GetScene().CreateObject("Picture");
  auto& layout = picture.AddComponent<RectLayout>();
  layout.size = {200, 200};  // 100 x 100 pixels, centred
  auto& widget = picture.AddComponent<TextureWidget>();
  widget.material.color = Color{1, 1, 1, 1};
  Sprite red("Red", 1, 1, {255, 0, 0, 255}), blue("Blue", 1, 1, {0, 0, 255, 255});
  auto& animation = picture.AddComponent<SpriteAnimation>();
  animation.frames = {Handle<Sprite>(&red), Handle<Sprite>(&blue)};
  animation.framesPerSecond = 10;
  animation.loop = true;
  animation.Play();
  Steps(1);
  EXPECT_GT(Pixel(270, 480)[0], 200);
  Steps(6);  // a tenth of a second on: the second frame
  EXPECT_GT(Pixel(270, 480)[2], 200);
  animation.SetEnabled(false);

  // Moved 300 reference units (150 pixels) up the screen by its position tweener.
  auto& move = picture.AddComponent<TweenPosition>();
  move.from = {0, 0, 0};
  move.to = {0, 300, 0};
  move.duration = 0;
  move.PlayForward();
  Steps(1);
  EXPECT_LT(Pixel(270, 480)[2], 40);
  EXPECT_GT(Pixel(270, 480 - 150)[2], 200);
  // Scaled to nothing by its scale tweener: gone.
  auto& scale = picture.AddComponent<TweenScale>();
  scale.from = {1, 1, 1};
  scale.to = {0, 0, 1};
  scale.duration = 0;
  scale.PlayForward();
  Steps(1);
  EXPECT_LT(Pixel(270, 480 - 150)[2], 40);
  Window().ForgetWorld();
}

// A full-screen ad that comes up while a press is held takes its release: the button
// behind it is not clicked.
TEST_F(WindowTest, APressHeldWhileAFullScreenAdComesUpClicksNothingBehindIt) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  Steps(40);  // the test service's first interstitial loads
  SceneObject* harbour = world->GetScene().FindPath("Canvas/Select/Carousel/Harbour");
  ASSERT_NE(harbour, nullptr);
  ASSERT_FALSE(harbour->ActiveSelf());
  const Vector2 right{480, 355};  // the carousel's Right button
  Window().PushMouseButton(true, right);
  Steps(1);
  AdsManager::ShowInterstitial(true);
  Steps(1);
  ASSERT_TRUE(world->AdService().Shown().has_value());
  Window().PushMouseButton(false, right);
  Steps(1);
  EXPECT_FALSE(harbour->ActiveSelf()) << "the hidden button was clicked";
  world->AdService().HideShownInterstitial();
  Steps(1);
  Window().PushMouseButton(true, right);
  Steps(1);
  Window().PushMouseButton(false, right);
  Steps(1);
  EXPECT_TRUE(harbour->ActiveSelf()) << "with the ad gone, the button works";
}

// A mesh's shape written at run time may be any number: it draws as a box, never past
// the renderer's table of shapes.
TEST_F(WindowTest, AnUnknownShapeWrittenAtRunTimeDrawsAsABox) {
  SceneObject& eye = world->GetScene().CreateObject("Main");
  eye.AddComponent<Camera>();
  SceneObject& o = world->GetScene().CreateObject("Odd");
  o.GetTransform().SetPosition({0, 0, 5});
  auto& r = o.AddComponent<MeshRenderer>();
  r.material.color = Color{1, 0, 0, 1};
  r.shape = static_cast<ShapeKind>(100000000);
  EXPECT_GT(Pixel(270, 480)[0], 120);
}

TEST_F(WindowTest, EveryCameraTakesTheScreensShapeBeforeTheFrame) {
  SceneObject& a = world->GetScene().CreateObject("Main");
  auto& main = a.AddComponent<Camera>();
  SceneObject& b = world->GetScene().CreateObject("Second");
  auto& second = b.AddComponent<Camera>();
  second.isMain = false;
  Window().Resize(800, 400);
  Steps(2);
  EXPECT_NEAR(main.aspect, 2.0f, 1e-3);
  EXPECT_NEAR(second.aspect, 2.0f, 1e-3);
}

}  // namespace
}  // namespace seeker::testing
