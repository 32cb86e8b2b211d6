#pragma once
// A headless world with real collision (Bullet) and navigation (Detour), and
// helpers that build level geometry in code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "core/components/navigation.h"
#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/kernel/log.h"
#include "host/world.h"

namespace seeker::testing {

/// Records the trigger entries and taps its object hears.
class ContactRecorder : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<ContactRecorder>("ContactRecorder").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnTriggerEnter(Collider& other) override { entries.push_back(other.Owner().Name()); }
  void OnTapRelease() override { ++taps; }
  void OnBecameInvisible() override { ++invisible; }
  std::vector<std::string> entries;
  int taps = 0;
  int invisible = 0;
};

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    world = std::make_unique<World>(GameRegistry(), options);
  }
  void TearDown() override {
    world.reset();
    Log::StopCapture();
  }
  Scene& S() { return world->GetScene(); }

  SceneObject& Box(std::string name, Vector3 position, Vector3 scale, Layer layer = Layer::Obstacle,
                   bool trigger = false) {
    // A batch, so that the collider enters the world with its fields set.
    S().BeginBatch();
    SceneObject& o = S().CreateObject(std::move(name));
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalScale(scale);
    auto& c = o.AddComponent<BoxCollider>();
    c.layer = layer;
    c.isTrigger = trigger;
    S().EndBatch();
    return o;
  }
  SceneObject& Ground(Vector3 centre, Vector3 size) { return Box("Ground", centre, size, Layer::Ground); }
  void BuildNavMesh() { world->Navigation().BuildFromScene(S()); }
  void Frames(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) world->Frame(dt);
  }

  std::unique_ptr<World> world;
};

}  // namespace seeker::testing
