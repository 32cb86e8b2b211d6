// What the merged game puts in the 3D scene, drawn: particles among the transparent
// surfaces by their sorting order, and the shipped search level's bots, arrow and
// footsteps.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/components/particles.h"
#include "core/components/render.h"
#include "core/components/ui.h"
#include "desktop/window_fixture.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker::testing {
namespace {

TEST_F(WindowTest, ParticlesDrawAsSquaresFacingTheCameraInTheirSortingOrder) {
  world->GetScene().CreateObject("Camera").AddComponent<Camera>();
  SceneObject& sparks = world->GetScene().CreateObject("Sparks");
  sparks.GetTransform().SetPosition({0, 0, 3});
  auto& system = sparks.AddComponent<ParticleSystem>();
  system.speed = 0;  // every particle stays where it was born
  system.emissionRate = 100;
  auto& particles = sparks.AddComponent<ParticleSystemRenderer>();
  particles.material.color = Color{1, 0, 0, 1};
  // Nearer, a half-transparent blue sheet.
  SceneObject& sheet = world->GetScene().CreateObject("Sheet");
  sheet.GetTransform().SetPosition({0, 0, 2});
  auto& quad = sheet.AddComponent<MeshRenderer>();
  quad.shape = ShapeKind::Quad;
  quad.material.color = Color{0, 0, 1, 0.5f};
  Steps(5);
  ASSERT_GT(system.ParticleCount(), 0);
  // The sheet over the sky alone, where no particle is.
  const int sheetRed = Pixel(270 + 60, 480)[0];
  // A higher sorting order draws later: the particles over the sheet, though behind it.
  particles.sortingOrder = 1;
  auto p = Pixel(270, 480);
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[2], 40);
  // A lower one first: the sheet blends over them.
  particles.sortingOrder = -1;
  p = Pixel(270, 480);
  EXPECT_LT(p[0], 170);
  EXPECT_GT(p[2], 90);
  // Switched off, the renderer draws none.
  particles.SetEnabled(false);
  EXPECT_NEAR(Pixel(270, 480)[0], sheetRed, 3);
}

// The shipped level with a search running: the trail's footsteps only while vision is on.
TEST_F(WindowTest, TheSearchLevelDrawsItsFootstepsOnlyWithVisionOn) {
  world->LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json");
  Steps(1);
  world->GetScene().FindPath("Canvas/Select/Search")->GetComponent<Button>()->Click();
  world->GetScene().FindPath("Canvas/Help/Go")->GetComponent<Button>()->Click();
  Steps(90);  // the trail is laid
  int shownSteps = 0, hiddenSteps = 0;
  const auto countSteps = [&] {
    shownSteps = hiddenSteps = 0;
    for (Component* c : world->GetScene().AllComponents())
      if (&c->GetType() == &SpriteRenderer::StaticType() && c->Owner().Name() != "PickUp")
        (c->IsActiveAndEnabled() ? shownSteps : hiddenSteps)++;
  };
  countSteps();
  const int callsWithout = (Steps(1), Window().Timings().drawCalls);
  EXPECT_EQ(shownSteps, 0);
  ASSERT_GT(hiddenSteps, 0) << "no trail laid";
  // Looking down at the trail's first footstep: what lies outside the view is not drawn.
  Vector3 firstStep{};
  for (Component* c : world->GetScene().AllComponents())
    if (&c->GetType() == &SpriteRenderer::StaticType() && c->Owner().Name() != "PickUp") {
      firstStep = c->GetTransform().Position();
      break;
    }
  world->GetScene().FindPath("Player/View")->GetTransform().LookAt(firstStep);
  // Two frames: by the second the shadow map is kept, as it is after vision comes on.
  const int callsLooking = (Steps(2), Window().Timings().drawCalls);
  RoyalGame::Instance->BtnVision();
  Steps(2);
  countSteps();
  // The trail's footsteps are sprites: with vision on, they are drawn in batches of their own.
  ASSERT_GT(shownSteps, 0);
  EXPECT_GT(Window().Timings().drawCalls, callsLooking);
  EXPECT_GT(callsWithout, 0);
}

}  // namespace
}  // namespace seeker::testing
