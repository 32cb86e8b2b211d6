// The collision world on Bullet: ray casts, layers, and trigger entries.

#include <cmath>
#include <limits>

#include "world_fixture.h"

namespace seeker::testing {
namespace {

using PhysicsTest = WorldFixture;

TEST_F(PhysicsTest, RayHitsTheNearestColliderOnTheMaskWithPointAndCollider) {
  Ground({0, -0.5f, 0}, {100, 1, 100});
  SceneObject& wall = Box("Wall", {0, 1, 10}, {10, 2, 1});
  Box("Hidden", {0, 1, 5}, {10, 2, 1}, Layer::IgnoreRaycast);
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(&hit.collider->Owner(), &wall);  // the default mask passes through IgnoreRaycast
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 9, hit)) << "beyond the maximum distance";
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit, kAllLayers));
  EXPECT_EQ(hit.collider->Owner().Name(), "Hidden");
  // Only the ground's layer: the ray from above lands on the floor.
  ASSERT_TRUE(world->Physics().Raycast({3, 50, 3}, {0, -1, 0}, 100, hit, LayerBit(Layer::Ground)));
  EXPECT_NEAR(hit.point.y, 0, 1e-3);
  EXPECT_FALSE(world->Physics().Raycast({3, 50, 3}, {0, -1, 0}, 100, hit, LayerBit(Layer::Water)));
}

// A negative size or radius is the same shape, as a negative scale is (an inside-out
// one would let every ray through, while the navmesh still has it).
TEST_F(PhysicsTest, NegativeSizesAreTheSameShapes) {
  S().BeginBatch();
  SceneObject& box = S().CreateObject("Box");
  box.GetTransform().SetLocalPosition({0, 1, 10});
  box.AddComponent<BoxCollider>().size = {-10, 2, -1};
  SceneObject& ball = S().CreateObject("Ball");
  ball.GetTransform().SetLocalPosition({0, 1, 30});
  ball.AddComponent<SphereCollider>().radius = -2;
  S().EndBatch();
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({4, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(&hit.collider->Owner(), &box);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3);
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 20}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(&hit.collider->Owner(), &ball);
  EXPECT_NEAR(hit.point.z, 28, 1e-3);
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformAndTheirFlags) {
  SceneObject& wall = Box("Wall", {0, 1, 10}, {10, 2, 1});
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  wall.GetTransform().SetPosition({0, 1, 20});
  Frames(1);
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.point.z, 19.5f, 1e-3);
  wall.GetTransform().SetLocalScale({10, 2, 3});
  Frames(1);
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.point.z, 18.5f, 1e-3);

  wall.GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  wall.GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  wall.SetActive(false);
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  wall.SetActive(true);
  EXPECT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  S().Destroy(wall);
  Frames(1);
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(world->Physics().ColliderCount(), 0u);
}

// One collider moved to a value that is no finite number, or beyond the world's reach,
// once made every ray cast miss every collider: now it stays where it last was, with
// one warning, and the rest of the world answers as before.
TEST_F(PhysicsTest, AColliderMovedBeyondReachStaysWhereItWasAndRaysStillHit) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vector3 position, scale;
  };
  const Case cases[] = {
      {"an infinite position", {inf, 0, 0}, {10, 2, 1}},
      {"a position that is not a number", {0, std::nanf(""), 0}, {10, 2, 1}},
      {"a position beyond reach", {0, 1, 3e38f}, {10, 2, 1}},
      {"an infinite scale", {0, 1, 10}, {inf, 2, 1}},
      {"a scale beyond reach", {0, 1, 10}, {10, -3e38f, 1}},
  };
  Ground({0, -0.5f, 0}, {100, 1, 100});
  SceneObject& far = Box("Far", {20, 1, 40}, {10, 2, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& wall = Box("Wall", {0, 1, 10}, {10, 2, 1});
    Frames(1);
    Log::TakeCaptured();
    wall.GetTransform().SetPosition(c.position);
    wall.GetTransform().SetLocalScale(c.scale);
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(&hit.collider->Owner(), &wall) << "it stays where it was";
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3);
    ASSERT_TRUE(world->Physics().Raycast({20, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(&hit.collider->Owner(), &far);
    ASSERT_TRUE(world->Physics().Raycast({3, 50, 3}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Ground");
    std::vector<LogLine> lines = Log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("Physics: the collider of Wall at "), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("it stays at (0.00000, 1.00000, 10.00000)"), std::string::npos) << lines[0].text;

    // Back within reach, it follows its transform again.
    wall.GetTransform().SetPosition({0, 1, 20});
    wall.GetTransform().SetLocalScale({10, 2, 1});
    Frames(1);
    ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.point.z, 19.5f, 1e-3);
    S().Destroy(wall);
    Frames(1);
  }
  // Made beyond reach, a collider stays out of the world until it comes within it.
  SceneObject& late = Box("Late", {inf, 1, 10}, {10, 2, 1});
  Frames(1);
  RaycastHit hit;
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  ASSERT_TRUE(world->Physics().Raycast({20, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(&hit.collider->Owner(), &far);
  late.GetTransform().SetPosition({0, 1, 10});
  Frames(1);
  ASSERT_TRUE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(&hit.collider->Owner(), &late);
}

TEST_F(PhysicsTest, TriggerEntryIsToldOncePerEntryWhateverTheVolumesComponentsFlags) {
  SceneObject& volume = Box("Volume", {0, 1, 10}, {4, 2, 4}, Layer::Trigger, true);
  auto& recorder = volume.AddComponent<ContactRecorder>();
  SceneObject& walker = Box("Walker", {0, 1, 0}, {1, 1, 1}, Layer::Player);
  Frames(1);
  EXPECT_TRUE(recorder.entries.empty());
  // A trigger is never hit by rays.
  RaycastHit hit;
  EXPECT_FALSE(world->Physics().Raycast({0, 1, 0}, {0, 0, 1}, 100, hit, kAllLayers & ~LayerBit(Layer::Player)));

  walker.GetTransform().SetPosition({0, 1, 9});
  Frames(1);
  ASSERT_EQ(recorder.entries, std::vector<std::string>{"Walker"});
  walker.GetTransform().SetPosition({0, 1, 10});
  Frames(3);
  EXPECT_EQ(recorder.entries.size(), 1u) << "staying inside is one entry";

  // A switched-off component still hears its volume.
  recorder.SetEnabled(false);
  walker.GetTransform().SetPosition({0, 1, 30});
  Frames(1);
  walker.GetTransform().SetPosition({0, 1, 10.5f});
  Frames(1);
  EXPECT_EQ(recorder.entries.size(), 2u) << "leaving and coming back is a new entry";

  // Switching the walker off and on inside the volume: a new entry too.
  walker.SetActive(false);
  Frames(1);
  walker.SetActive(true);
  Frames(1);
  EXPECT_EQ(recorder.entries.size(), 3u);

  // A volume that moves onto a standing collider.
  walker.GetTransform().SetPosition({50, 1, 50});
  Frames(1);
  volume.GetTransform().SetPosition({50, 1, 51});
  Frames(1);
  EXPECT_EQ(recorder.entries.size(), 4u);

  // Just out of reach: the boxes' faces 0.1 apart do not touch.
  walker.GetTransform().SetPosition({50, 1, 48.4f});
  Frames(1);
  walker.GetTransform().SetPosition({50, 1, 48.4f});
  Frames(1);
  EXPECT_EQ(recorder.entries.size(), 4u);
}

TEST_F(PhysicsTest, TapReachesTheObjectWhoseColliderTheMainCameraRayHitsFirst) {
  S().BeginBatch();
  SceneObject& eye = S().CreateObject("Eye");
  eye.GetTransform().SetLocalPosition({0, 1, 0});
  eye.AddComponent<Camera>();
  S().EndBatch();
  SceneObject& near = Box("Near", {0, 1, 10}, {1, 1, 1}, Layer::Target);
  SceneObject& far = Box("Far", {0, 1, 20}, {4, 4, 1}, Layer::Target);
  auto& nearTaps = near.AddComponent<ContactRecorder>();
  auto& farTaps = far.AddComponent<ContactRecorder>();
  Frames(1);
  const Vector2 centre{world->Device().screenWidth / 2.0f, world->Device().screenHeight / 2.0f};
  EXPECT_EQ(world->Tap(centre), &near);
  EXPECT_EQ(nearTaps.taps, 1);
  EXPECT_EQ(farTaps.taps, 0);
  EXPECT_EQ(world->Pointer().position, centre);
  // A little to the right: past the near box, onto the far one.
  EXPECT_EQ(world->Tap({centre.x + 150, centre.y}), &far);
  EXPECT_EQ(farTaps.taps, 1);
  EXPECT_EQ(world->Tap({0, 0}), nullptr);
}

TEST_F(PhysicsTest, BecameInvisibleOnceWhenTheRenderersLeaveEveryCamera) {
  S().BeginBatch();
  SceneObject& eye = S().CreateObject("Eye");
  eye.AddComponent<Camera>();
  SceneObject& thing = S().CreateObject("Thing");
  thing.GetTransform().SetLocalPosition({0, 0, 10});
  SceneObject& model = S().CreateObject("Model", &thing);
  model.AddComponent<MeshRenderer>();
  auto& recorder = thing.AddComponent<ContactRecorder>();
  S().EndBatch();
  world->GetHost().Find<IVisibility>()->Watch(thing);
  Frames(2);
  EXPECT_EQ(recorder.invisible, 0);
  eye.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));  // turns away
  Frames(3);
  EXPECT_EQ(recorder.invisible, 1);
  eye.GetTransform().SetRotation(Quaternion::Identity());
  Frames(1);
  model.SetActive(false);  // nothing left to draw: out of view as well
  Frames(1);
  EXPECT_EQ(recorder.invisible, 2);
  // Never seen: never told.
  thing.GetTransform().SetPosition({0, 0, -10});
  model.SetActive(true);
  Frames(2);
  EXPECT_EQ(recorder.invisible, 2);
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

// A ray that meets a box reports the normal of the face it meets, pointing back toward
// where the ray came from, from every side of a box turned or not.
TEST_F(PhysicsTest, ABoxHitReportsTheNormalOfTheFaceMet) {
  SceneObject& box = Box("Crate", {0, 0, 0}, {2, 2, 2});
  Frames(1);
  const Vector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& d : directions) {
    RaycastHit hit;
    ASSERT_TRUE(world->Physics().Raycast(d * -10.0f, d, 100, hit)) << d.x << d.y << d.z;
    EXPECT_EQ(&hit.collider->Owner(), &box);
    EXPECT_NEAR(Vector3::Distance(hit.normal, d * -1.0f), 0, 1e-4f) << d.x << " " << d.y << " " << d.z;
    EXPECT_NEAR(hit.distance, 9, 1e-3f);
  }
  // Turned a quarter round the vertical: the face met still faces the ray.
  box.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({-10, 0, 0.3f}, {1, 0, 0}, 100, hit));
  EXPECT_NEAR(Vector3::Distance(hit.normal, {-1, 0, 0}), 0, 1e-4f);
}

struct CapsuleCase {
  const char* name;
  float radius;
  float height;
  Vector3 scale;
  float top;   // the height of its top above its centre
  float side;  // its radius across
};
class CapsuleShape : public PhysicsTest, public ::testing::WithParamInterface<CapsuleCase> {};

// The height of a capsule is its whole height, the rounded ends included.
TEST_P(CapsuleShape, IsAsTallAsItsHeightAndAsWideAsItsRadius) {
  const CapsuleCase& c = GetParam();
  S().BeginBatch();
  SceneObject& o = S().CreateObject("Pill");
  o.GetTransform().SetLocalScale(c.scale);
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.radius = c.radius;
  capsule.height = c.height;
  S().EndBatch();
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(world->Physics().Raycast({0, 50, 0}, {0, -1, 0}, 100, hit));
  EXPECT_NEAR(hit.point.y, c.top, 0.01f);
  ASSERT_TRUE(world->Physics().Raycast({-50, 0, 0}, {1, 0, 0}, 100, hit));
  EXPECT_NEAR(hit.point.x, -c.side, 0.01f);  // the collision margin
}

INSTANTIATE_TEST_SUITE_P(Cases, CapsuleShape,
                         ::testing::Values(CapsuleCase{"Default", 0.5f, 2, {1, 1, 1}, 1, 0.5f},
                                           CapsuleCase{"Tall", 0.5f, 4, {1, 1, 1}, 2, 0.5f},
                                           CapsuleCase{"Scaled", 1, 3, {1, 2, 1}, 3, 1},
                                           CapsuleCase{"WiderThanTallIsABall", 1, 1, {1, 1, 1}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace seeker::testing
