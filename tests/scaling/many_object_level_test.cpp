// A level of 100,000 objects, and one of 100,000 colliders, loads, steps and is torn
// down whole.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/components/physics.h"
#include "core/components/ui.h"
#include "host/level_loader.h"
#include "host/physics_world.h"
#include "tests/support/generated_level.h"

namespace {

using namespace seeker;

const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(TextLabel::StaticType());
    r.Add(BoxCollider::StaticType());
    return r;
  }();
  return registry;
}

// Loads `text` into a fresh scene with a collision world, steps the world once, checks
// what both hold, and tears the scene down: the world must be left empty.
void LoadStepAndTearDown(const std::string& text, std::size_t objects, std::size_t colliders) {
  Host host;
  PhysicsWorld physics;
  host.Provide<IPhysics>(&physics);
  {
    Scene scene(host);
    LoadLevelText(scene, Registry(), nullptr, text, "large.json");
    physics.Step(scene);
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(physics.ColliderCount(), colliders);
  }
  EXPECT_EQ(physics.ColliderCount(), 0u);
}

// How the time grows with the size is measured by BM_ManyObjectLevel in
// bench/scale_bench.cpp, 10,000 against 100,000 in one run; here the large levels must
// load and go whole.
TEST(ManyObjectLevel, LoadsAndTearsDownWhole) {
  LoadStepAndTearDown(seeker::testing::GroupedLevel(100'000), 100'000, 0);
  const std::string box = R"({"type": "BoxCollider"})";
  LoadStepAndTearDown(seeker::testing::GroupedLevel(100'000, box, box), 100'000, 100'000);
}

}  // namespace
