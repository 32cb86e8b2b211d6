// Particle systems advanced by hand: emission that carries fractions over, the cap on
// the living, the lifetime and the movement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/components/particles.h"
#include "core/kernel/log.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

struct EmitCase {
  const char* name;
  float emissionRate;
  float lifetime;
  int maxParticles;
  float step;
  int steps;
  int alive;
};

class Emission : public SceneTest, public ::testing::WithParamInterface<EmitCase> {};

TEST_P(Emission, LeavesTheParticlesDueAliveAfterTheSteps) {
  const EmitCase& c = GetParam();
  auto& system = scene.CreateObject("Sparks").AddComponent<ParticleSystem>();
  system.emissionRate = c.emissionRate;
  system.lifetime = c.lifetime;
  system.maxParticles = c.maxParticles;
  for (int i = 0; i < c.steps; ++i) system.Simulate(c.step, false);
  EXPECT_EQ(system.ParticleCount(), c.alive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Emission,
    ::testing::Values(
        // 1.5 due each step: the half left over is emitted with the next.
        EmitCase{"FractionsCarryOver", 3, 100, 100, 0.5f, 4, 6},
        EmitCase{"LowRateStillEmits", 0.75f, 100, 100, 0.5f, 8, 3},
        // One particle a second, each living one second: the one whose age lands on its
        // lifetime is gone when the next is emitted.
        EmitCase{"AgeOnTheLifetimeEnds", 1, 1, 100, 0.5f, 4, 1},
        EmitCase{"AgeJustShortOfTheLifetimeLives", 1, 1.0625f, 100, 0.5f, 4, 2},
        // The living count against the cap: a full system emits nothing more.
        EmitCase{"FullSystemEmitsNoMore", 10, 100, 5, 1, 3, 5},
        EmitCase{"RoomLeftIsFilledOnly", 3, 100, 5, 1, 2, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ParticlesMoveAtTheirVelocityAwayFromWhereTheyWereEmitted) {
  SceneObject& o = scene.CreateObject("Sparks");
  o.GetTransform().SetLocalPosition({3, 4, 5});
  auto& system = o.AddComponent<ParticleSystem>();
  system.emissionRate = 4;
  system.speed = 2;
  system.lifetime = 100;
  system.Simulate(0.25f, false);
  ASSERT_EQ(system.ParticleCount(), 1);
  EXPECT_EQ(system.Particles()[0].position, Vector3(3, 4, 5));
  system.Simulate(0.125f, false);
  system.Simulate(0.125f, false);  // emits the second, which has not moved yet
  ASSERT_EQ(system.ParticleCount(), 2);
  const auto& first = system.Particles()[0];
  // Outward and upward at two units a second or more (the rise adds to the spread).
  EXPECT_GE(first.velocity.Magnitude(), 2 - 1e-5f);
  EXPECT_GE(first.velocity.y, 0);
  const Vector3 moved = first.position - Vector3(3, 4, 5);
  EXPECT_NEAR(Vector3::Distance(moved, first.velocity * 0.25f), 0, 1e-5f);
  EXPECT_GT(moved.Magnitude(), 0.5f - 1e-5f);
  EXPECT_EQ(system.Particles()[1].position, Vector3(3, 4, 5));
}

// 500 systems at their most held five million particles: the scene's budget stops
// emission, says so once, and lets systems emit again as particles die.
TEST_F(SceneTest, ManySystemsAtTheirMostStayWithinTheSceneBudgetWithOneLine) {
  Log::StartCapture();
  const int before = ParticleSystem::SceneParticleCount();
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 500; ++i) {
    auto& system = scene.CreateObject("Sparks" + std::to_string(i)).AddComponent<ParticleSystem>();
    system.emissionRate = 1e6f;
    system.lifetime = 1;
    system.maxParticles = 10000;
    systems.push_back(&system);
  }
  for (int frame = 0; frame < 3; ++frame)
    for (ParticleSystem* s : systems) s->Simulate(0.25f, false);
  int alive = 0;
  for (ParticleSystem* s : systems) alive += s->ParticleCount();
  EXPECT_EQ(alive, kSceneParticleBudget - before);
  EXPECT_EQ(ParticleSystem::SceneParticleCount(), kSceneParticleBudget);
  std::vector<LogLine> lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].text.find(std::to_string(kSceneParticleBudget)), std::string::npos) << lines[0].text;

  // Those that die make room for new ones; systems that go take their particles along.
  for (ParticleSystem* s : systems) s->Simulate(1, false);
  EXPECT_EQ(ParticleSystem::SceneParticleCount(), kSceneParticleBudget);
  for (const auto& p : systems.front()->Particles()) EXPECT_LT(p.age, 1);
  scene.DestroyLevelObjects();
  EXPECT_EQ(ParticleSystem::SceneParticleCount(), before);
  Log::StopCapture();
}

}  // namespace
}  // namespace seeker::testing
