// The sun's light in pixels: a face turned to it is brighter than one turned away (which
// the ambient light still shows), and a tree's shadow darkens the ground beside it; and a
// model that spins for the eye.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/components/render.h"
#include "desktop/window_fixture.h"
#include "host/model_file.h"

namespace seeker::testing {
namespace {

int Brightness(const std::vector<int>& p) { return p[0] + p[1] + p[2]; }

TEST_F(WindowTest, AFaceTurnedToTheSunIsBrighterThanOneTurnedAway) {
  world->GetScene().CreateObject("Camera").AddComponent<Camera>();
  // A box turned 45 degrees shows two faces: facing -x-z (left) and +x-z (right).
  SceneObject& box = world->GetScene().CreateObject("Box");
  box.GetTransform().SetPosition({0, 0, 4});
  box.GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
  auto& r = box.AddComponent<MeshRenderer>();
  r.material.color = Color{0.8f, 0.8f, 0.8f, 1};
  RenderSettings& light = world->Render();
  light.sunDirection = {1, 0.3f, 0};  // from the right
  const auto left = Pixel(270 - 60, 480), right = Pixel(270 + 60, 480);
  EXPECT_GT(Brightness(right), Brightness(left) + 120);
  EXPECT_GT(Brightness(left), 90) << "the shaded side still gets the sky's and the ground's light";
  // The sun from the left turns it round.
  light.sunDirection = {-1, 0.3f, 0};
  EXPECT_GT(Brightness(Pixel(270 - 60, 480)), Brightness(Pixel(270 + 60, 480)) + 120);
  // The sun's colour tints the lit face.
  light.sunColor = Color{1, 0.2f, 0.2f, 1};
  const auto tinted = Pixel(270 - 60, 480);
  EXPECT_GT(tinted[0], tinted[2] + 60);
}

TEST_F(WindowTest, ATreeCastsItsShadowOnTheGroundAwayFromTheSun) {
  std::string error;
  std::unique_ptr<Mesh> pine =
      LoadModelFile(std::filesystem::path(SEEKER_SOURCE_DIR) / "assets" / "Models" / "pine.glb", error);
  ASSERT_NE(pine, nullptr) << error;
  // Looking straight down from 30 units onto a grey ground with the tree in its middle.
  SceneObject& eye = world->GetScene().CreateObject("Camera");
  eye.AddComponent<Camera>();
  eye.GetTransform().SetPosition({0, 30, 0});
  eye.GetTransform().SetRotation(Quaternion::Euler(90, 0, 0));
  SceneObject& ground = world->GetScene().CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.GetTransform().SetLocalScale({60, 1, 60});
  ground.AddComponent<MeshRenderer>().material.color = Color{0.7f, 0.7f, 0.7f, 1};
  SceneObject& tree = world->GetScene().CreateObject("Tree");
  auto& model = tree.AddComponent<MeshRenderer>();
  model.shape = ShapeKind::Mesh;
  model.mesh = pine.get();
  // The sun low in the east (+x): the shadow stretches west.
  world->Render().sunDirection = {1, 1, 0};
  // 30 units up with a 60-degree view: 27.7 pixels a unit; x = -4 is west of the crown, x = 4 east.
  const int west = 270 - 111, east = 270 + 111, y = 480;
  const int shaded = Brightness(Pixel(west, y)), sunny = Brightness(Pixel(east, y));
  EXPECT_LT(shaded, sunny * 3 / 4) << "no shadow west of the tree";
  // Ground the tree's shadow does not reach, north and south of it, is as bright as the east.
  EXPECT_NEAR(Brightness(Pixel(west, y - 200)), sunny, 6);
  // The tree taken away, its shadow goes with it.
  tree.SetActive(false);
  EXPECT_NEAR(Brightness(Pixel(west, y)), sunny, 6);
  tree.SetActive(true);
  // Moved, the tree and the ground are a draw call each, the sky one, and the shadow map one
  // (the ground, a floor, casts nothing); the map is kept while nothing that casts moves.
  tree.GetTransform().SetPosition({0, 0, 0.5f});
  Steps(1);
  EXPECT_EQ(Window().Timings().drawCalls, 2 + 1 + 1);
  Steps(1);
  EXPECT_EQ(Window().Timings().drawCalls, 2 + 1);
  EXPECT_LT(Brightness(Pixel(west, y)), sunny * 3 / 4) << "the kept map still shadows";
  Window().ForgetWorld();
}

// A spinning model turns as drawn, by the scene's unscaled time, while its transform stays.
TEST_F(WindowTest, ASpinningModelTurnsInThePictureOnly) {
  std::string error;
  std::unique_ptr<Mesh> star =
      LoadModelFile(std::filesystem::path(SEEKER_SOURCE_DIR) / "assets" / "Models" / "star.glb", error);
  ASSERT_NE(star, nullptr) << error;
  world->GetScene().CreateObject("Camera").AddComponent<Camera>();
  SceneObject& pickup = world->GetScene().CreateObject("Star");
  pickup.GetTransform().SetPosition({0, -0.6f, 2});
  auto& r = pickup.AddComponent<MeshRenderer>();
  r.mesh = star.get();
  r.spin = 90;
  // The star faces the camera: its middle covers the centre; a quarter turn later, edge-on, it does not.
  const auto facing = Pixel(270 - 60, 480);
  Steps(60);  // one second: 90 degrees
  const auto edgeOn = Pixel(270 - 60, 480);
  EXPECT_GT(std::abs(Brightness(facing) - Brightness(edgeOn)), 100);
  EXPECT_EQ(pickup.GetTransform().Rotation(), Quaternion::Identity());
  Window().ForgetWorld();
}

}  // namespace
}  // namespace seeker::testing
