// The sun's light in pixels: a face turned to it is brighter than one turned away (which
// the ambient light still shows), and a tree's shadow darkens the ground beside it.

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
  // Drawn, the shadow map is one draw call and the tree and the ground one each, and the sky one.
  Steps(1);
  EXPECT_EQ(Window().Timings().drawCalls, 2 + 2 + 1);
  Window().ForgetWorld();
}

}  // namespace
}  // namespace seeker::testing
