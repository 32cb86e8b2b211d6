// The settings holder kept across level loads, and the gyroscope choice's checks.

#include <gtest/gtest.h>

#include "controls/game_settings.h"
#include "controls/gyro_checker.h"
#include "controls/gyro_controller.h"
#include "core/components/physics.h"
#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "host/gyroscope.h"

namespace seeker::testing {
namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // All tests share one process, so program-wide state is reset first; the test without a
    // settings holder depends on starting with none.
    ProgramState::Reset();
    Log::StartCapture();
    host.Provide<IGyroscope>(&gyro);
  }
  void TearDown() override { Log::StopCapture(); }

  GameSettings& NewSettings(bool dontDestroy) {
    // The batch holds back the creation step until EndBatch, so that step already sees the chosen
    // dontDestroy. The 4 in selectedCar is a marker: reading 0 later shows that creation reset it.
    scene.BeginBatch();
    auto& s = scene.CreateObject("Settings").AddComponent<GameSettings>();
    s.dontDestroy = dontDestroy;
    s.selectedCar = 4;
    scene.EndBatch();
    return s;
  }

  // Members are destroyed in reverse order, so the gyroscope outlives the host that was given its
  // address, and the host outlives the scene built on it.
  ScriptedGyroscope gyro;
  Host host;
  Scene scene{host, 1};
};

TEST_F(Controls, TheFirstKeptSettingsHolderSurvivesLevelLoadsAndALaterOneGoes) {
  GameSettings& first = NewSettings(true);
  EXPECT_EQ(GameSettings::Instance.Get(), &first);
  EXPECT_EQ(first.selectedCar, 0) << "reset at creation";
  first.controlsType = ControlsType::Accelerometer;

  scene.DestroyLevelObjects();  // the next level loads
  ASSERT_TRUE(first.IsAlive());
  // A handle, not a reference, because this holder is expected to destroy its object: the handle
  // then turns empty and can still be asked, while a reference would dangle.
  Handle<GameSettings> second(&NewSettings(true));
  scene.Frame(0.1f);
  EXPECT_FALSE(second) << "a later holder destroys its own object";
  EXPECT_EQ(GameSettings::Instance.Get(), &first);
  // The choice made before the level change is still there, so the slot holds the same component
  // and not a fresh one with default values.
  EXPECT_EQ(GameSettings::Instance->controlsType, ControlsType::Accelerometer);

  GameSettings& unkept = NewSettings(false);
  EXPECT_EQ(GameSettings::Instance.Get(), &unkept) << "without dontDestroy the newest takes the slot";
  EXPECT_FALSE(unkept.Owner().KeepAcrossLevels());
}

TEST_F(Controls, ChoosingWithoutAHolderIsRefusedWithALine) {
  scene.BeginBatch();
  SceneObject& panel = scene.CreateObject("Panel");
  auto& chooser = scene.CreateObject("Chooser").AddComponent<ControlsChooser>();
  chooser.controlsContainer = &panel;
  scene.EndBatch();
  // Opening and closing only switch the container object, so both work with no holder present;
  // only the selection needs one.
  chooser.CloseControlsChooser();
  EXPECT_FALSE(panel.ActiveSelf());
  chooser.OpenControlsChooser();
  EXPECT_TRUE(panel.ActiveSelf());
  chooser.SelectAcceleration();
  auto lines = Log::TakeCaptured();
  // This must be an ASSERT, since calling back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "ControlsChooser: no GameSettings holder to keep the choice");
}

TEST_F(Controls, WithoutAGyroscopeTheChoiceIsShutAndTheNoticeShows) {
  gyro.SetSupported(false);
  scene.BeginBatch();
  auto& checker = scene.CreateObject("Game").AddComponent<GyroChecker>();
  SceneObject& choice = scene.CreateObject("Gyro");
  auto& button = choice.AddComponent<Button>();
  auto& collider = choice.AddComponent<BoxCollider>();
  SceneObject& notice = scene.CreateObject("NoGyro");
  // The notice starts hidden, so finding it active after the frame shows that the checker switched
  // it on.
  notice.SetActive(false);
  SceneObject& view = scene.CreateObject("View");
  auto& controller = view.AddComponent<GyroController>();
  controller.SetEnabled(false);
  checker.gyroScript = &controller;
  checker.touchScript = &scene.CreateObject("Touch");
  checker.gyroObject = &choice;
  checker.gyroLabel = &notice;
  scene.EndBatch();
  scene.Frame(0.1f);
  EXPECT_TRUE(notice.ActiveSelf());
  EXPECT_FALSE(collider.Enabled()) << "the choice can no longer be tapped";
  EXPECT_FALSE(button.Interactable());
  // Click reports whether the press was accepted; a button that is not interactable refuses it and
  // returns false.
  EXPECT_FALSE(button.Click());
  EXPECT_FALSE(checker.IsGyro());
  // Quitting with the gyroscope chosen switches the device gyroscope off.
  checker.SelectGyro();
  // The direct call goes past the shut button. The scripted gyroscope turns on although it was
  // marked unsupported, which gives the quit step below something to switch off.
  EXPECT_TRUE(gyro.Enabled());
  scene.NotifyApplicationQuit();
  EXPECT_FALSE(gyro.Enabled());
}

TEST_F(Controls, ParentRotationIsTheBaseWhenAskedAndAViewFacingUpHasNoHeading) {
  // With an identity attitude the device adds no turn of its own: the target is the base rotation
  // times a fixed 90 degrees about X, the product compared at the end.
  gyro.SetAttitude(Quaternion::Identity());
  scene.BeginBatch();
  SceneObject& body = scene.CreateObject("Body");
  SceneObject& view = scene.CreateObject("View", &body);
  // Facing straight up at attach: no heading to keep, the base is the identity.
  view.GetTransform().SetLocalRotation(Quaternion::AboutX(-90));
  auto& controller = view.AddComponent<GyroController>();
  controller.takeParentRotation = true;
  scene.EndBatch();
  scene.Frame(0.1f);
  EXPECT_EQ(controller.CameraBase(), Quaternion::Identity());
  // The parent turns: the same frame's target turns with it.
  body.GetTransform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  // These 300 frames of 0.1 s give the view 30 s to settle on its target, so the comparison does
  // not depend on how fast it follows.
  for (int i = 0; i < 300; ++i) scene.Frame(0.1f);
  EXPECT_LT(Quaternion::Angle(view.GetTransform().Rotation(),
                              Quaternion::AngleAxis(90, Vector3::Up()) * Quaternion::AboutX(90)),
            0.1f);  // acos near 1 in single precision
}

TEST_F(Controls, TakingTheParentRotationWithoutAParentIsRefusedAtLoad) {
  scene.BeginBatch();
  auto& controller = scene.CreateObject("View").AddComponent<GyroController>();
  controller.takeParentRotation = true;
  scene.EndBatch();
  std::vector<std::string> problems;
  // Validate appends to the list it is given, so the list starts empty and its size is the number
  // of problems found for this one controller.
  controller.GetType().Validate(controller, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "takeParentRotation: is set but View has no parent");
}

}  // namespace
}  // namespace seeker::testing
