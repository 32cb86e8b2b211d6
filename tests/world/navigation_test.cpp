// The navmesh on Recast/Detour, the navigation agent, and the character controller.

#include <chrono>

#include "core/components/input.h"
#include "world_fixture.h"

namespace seeker::testing {
namespace {

class NavigationTest : public WorldFixture {
 protected:
  // A floor of 60 x 60 with a wall across x = 0 from z = -30 to z = 20: the way from
  // (-10, 0, 0) to (10, 0, 0) goes round its end near (0, 0, 20.5 + radius).
  void Corridor() {
    Ground({0, -0.5f, 0}, {60, 1, 60});
    Box("Wall", {0, 1.5f, -5}, {1, 3, 50});
    BuildNavMesh();
  }
  NavPath Plan(Vector3 from, Vector3 to) {
    NavPath path;
    world->Navigation().Plan(from, to, path);
    return path;
  }
  // An agent west of the wall, with its fields set before it is created.
  NavMeshAgent& Agent() {
    S().BeginBatch();
    SceneObject& o = S().CreateObject("Agent");
    o.GetTransform().SetLocalPosition({-10, 2, 0});
    auto& agent = o.AddComponent<NavMeshAgent>();
    S().EndBatch();
    return agent;
  }
};

TEST_F(NavigationTest, PathBendsRoundTheWallAtKnownCorners) {
  Corridor();
  ASSERT_TRUE(world->Navigation().Ready());
  const NavPath path = Plan({-10, 0, 0}, {10, 0, 0});
  ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_EQ(path.corners.size(), 4u);
  EXPECT_NEAR(path.corners.front().x, -10, 0.5);
  EXPECT_NEAR(path.corners.back().x, 10, 0.5);
  // Round the wall's end, one cell clear of it on either side.
  for (int i : {1, 2}) {
    EXPECT_NEAR(path.corners[i].z, 21.5f, 1.01f) << i;
    EXPECT_NEAR(std::fabs(path.corners[i].x), 1.5f, 1.01f) << i;
  }
}

TEST_F(NavigationTest, UnreachableIsPartialAndFarOffTheMeshIsInvalid) {
  Corridor();
  // An island the floor does not reach.
  Ground({100, -0.5f, 0}, {20, 1, 20});
  BuildNavMesh();
  NavPath partial = Plan({-10, 0, 0}, {100, 0, 0});
  EXPECT_EQ(partial.status, NavMeshPathStatus::PathPartial);
  ASSERT_FALSE(partial.corners.empty());
  EXPECT_LT(partial.corners.back().x, 31);
  EXPECT_EQ(Plan({-10, 0, 0}, {0, 0, 300}).status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(Plan({-10, 0, 0}, {0, 0, 300}).corners.empty());
  EXPECT_EQ(Plan({-10, 0, 0}, {-10, 40, 0}).status, NavMeshPathStatus::PathInvalid) << "high above the floor";
  Vector3 onMesh;
  EXPECT_TRUE(world->Navigation().NearestPoint({-10, 1, 0}, 2, onMesh));
  EXPECT_FALSE(world->Navigation().NearestPoint({0, 0, 200}, 2, onMesh));
}

TEST_F(NavigationTest, AgentHasItsPathOnTheFrameAfterItsDestinationWasSet) {
  Corridor();
  NavMeshAgent& agent = Agent();
  SceneObject& o = agent.Owner();
  Frames(1);
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathInvalid);
  agent.Stop();
  ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
  EXPECT_TRUE(agent.PathPending());
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathInvalid);
  Frames(1);
  EXPECT_FALSE(agent.PathPending());
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(agent.Corners().size(), 4u);
  EXPECT_EQ(o.GetTransform().Position(), (Vector3{-10, 2, 0})) << "stopped: it plans but does not walk";
  // Switched off, it drops its path; a destination needs it on.
  agent.SetEnabled(false);
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathInvalid);
  EXPECT_FALSE(agent.SetDestination({10, 0, 0}));
}

TEST_F(NavigationTest, LargeLevelBuildsInTiles) {
  Ground({0, -0.5f, 0}, {400, 1, 400});
  for (int i = 0; i < 20; ++i) Box("Block", {-180.0f + 18 * i, 2, (i % 2 ? 40.0f : -40.0f)}, {8, 4, 150});
  BuildNavMesh();
  EXPECT_GT(world->Navigation().TileCount(), 30);
  const NavPath path = Plan({-190, 0, -190}, {190, 0, 190});
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  EXPECT_GT(path.corners.size(), 2u);
}

// Geometry the mesh cannot cover is refused whole, promptly and with the reason, rather
// than built in part (or, two colliders millions of units apart, not at all in a lifetime).
TEST_F(NavigationTest, GeometryTooWideOrTooTallBuildsNoMeshAndSaysWhy) {
  struct Case {
    const char* what;
    Vector3 farAway;
    const char* says;
  };
  for (const Case& c : {Case{"far across", {4e6f, -0.5f, 4e6f}, "the navmesh covers at most 16384 tiles"},
                        Case{"far below", {0, -3000, 0}, "the navmesh covers at most 1638 units of height"}}) {
    S().DestroyLevelObjects();
    Ground({0, -0.5f, 0}, {60, 1, 60});
    Box("Far", c.farAway, {2, 1, 2});
    BuildNavMesh();
    EXPECT_FALSE(world->Navigation().Ready()) << c.what;
    EXPECT_NE(world->Navigation().Problem().find(c.says), std::string::npos) << c.what << ": " << world->Navigation().Problem();
  }
  S().DestroyLevelObjects();
  Ground({0, -0.5f, 0}, {60, 1, 60});
  Box("Lost", {NAN, 0, 0}, {2, 1, 2});
  BuildNavMesh();
  EXPECT_TRUE(world->Navigation().Problem().empty());
  EXPECT_EQ(Plan({-10, 0, 0}, {10, 0, 10}).status, NavMeshPathStatus::PathComplete)
      << "a collider at no finite point is left out, the rest is built";
}

// An agent that asked for a path just before the mesh was built again is planned on
// the new mesh, and can ask again later.
TEST_F(NavigationTest, APathAskedForBeforeARebuildIsPlannedOnTheNewMesh) {
  Corridor();
  NavMeshAgent& agent = Agent();
  agent.Stop();
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
  BuildNavMesh();
  Frames(1);
  EXPECT_FALSE(agent.PathPending());
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
  ASSERT_TRUE(agent.SetDestination({-20, 0, 0}));
  Frames(1);
  EXPECT_FALSE(agent.PathPending());
  EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
}

class WalkTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Ground({0, -0.5f, 0}, {60, 1, 60});
    S().BeginBatch();
    player = &S().CreateObject("Player");
    player->SetTag("Player");
    player->GetTransform().SetLocalPosition({0, 1, 0});
    auto& capsule = player->AddComponent<CapsuleCollider>();
    capsule.layer = Layer::Player;
    controller = &player->AddComponent<CharacterController>();
    SceneObject& stick = S().CreateObject("JoyStick");
    stick.AddComponent<Joystick>().controller = controller;
    joystick = &stick;
    SceneObject& look = S().CreateObject("Look");
    look.AddComponent<TouchLook>().body = player;
    S().EndBatch();
    Frames(1);
  }
  Vector3 At() const { return player->GetTransform().Position(); }
  SceneObject* player = nullptr;
  SceneObject* joystick = nullptr;
  CharacterController* controller = nullptr;
};

TEST_F(WalkTest, WalksAtItsSpeedOnTheGroundAndIsHeldByWalls) {
  EXPECT_NEAR(At().y, 1, 0.05);
  EXPECT_TRUE(controller->IsGrounded());
  world->Input().move = {0, 1};
  Frames(30);  // one second at 6 units a second
  EXPECT_NEAR(At().z, 6, 0.1);
  EXPECT_NEAR(At().y, 1, 0.05);
  Box("Wall", {0, 1.5f, 10}, {20, 3, 1});
  Frames(60);
  EXPECT_NEAR(At().z, 9.5f - 0.5f, 0.1) << "held by the wall";
  // Along the wall, at an angle: it slides.
  world->Input().move = {1, 1};
  Frames(30);
  EXPECT_GT(At().x, 3);
  EXPECT_LT(At().z, 9.01f);
  // The joystick switched off: no walking.
  world->Input().move = {1, 0};
  joystick->SetActive(false);
  const Vector3 before = At();
  Frames(10);
  EXPECT_EQ(At(), before);
}

TEST_F(WalkTest, ClimbsStepsWithinItsLimitAndFallsOffEdges) {
  Box("Kerb", {0, 0.15f, 5}, {10, 0.3f, 4}, Layer::Ground);
  Box("Ledge", {0, 0.5f, -8}, {10, 1, 4}, Layer::Ground);
  world->Input().move = {0, 1};
  Frames(30);
  EXPECT_NEAR(At().y, 1.3f, 0.05) << "on the kerb";
  world->Input().move = {0, -1};
  Frames(70);
  EXPECT_LT(At().z, -3.5f);
  EXPECT_GT(At().z, -6.5f) << "held by the higher ledge";
  EXPECT_NEAR(At().y, 1, 0.05);
  // Walking off the floor's edge: it falls.
  world->Input().move = {1, 0};
  Frames(200);
  EXPECT_LT(At().y, -5);
}

// Off the ground the fall speeds up by gravity: over two half-seconds of fall the second
// drops g x (half a second) squared more than the first; on the ground it stands.
TEST_F(WalkTest, AFallAcceleratesAtGravityAndStopsOnTheGround) {
  player->GetTransform().SetPosition({0, 40, 0});
  const float y0 = At().y;
  Frames(15);
  const float y1 = At().y;
  Frames(15);
  const float y2 = At().y;
  EXPECT_FALSE(controller->IsGrounded());
  EXPECT_NEAR((y1 - y2) - (y0 - y1), controller->gravity * 0.25f, 0.05f * controller->gravity * 0.25f);
  Frames(90);
  EXPECT_TRUE(controller->IsGrounded());
  EXPECT_NEAR(At().y, 1, 0.05);
  Frames(30);
  EXPECT_NEAR(At().y, 1, 0.05);
}

TEST_F(WalkTest, LookTurnsTheBodyAndNothingWalksAtTimeScaleZero) {
  world->Input().look = {90, 0};
  Frames(1);
  EXPECT_NEAR(player->GetTransform().Forward().x, 1, 1e-3);
  Frames(1);
  EXPECT_NEAR(player->GetTransform().Forward().x, 1, 1e-3) << "the look input is one frame's drag";
  world->Input().move = {0, 1};
  Frames(30);
  EXPECT_NEAR(At().x, 6, 0.1);
  S().GetTime().timeScale = 0;
  const Vector3 before = At();
  Frames(10);
  EXPECT_EQ(At(), before);
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

// A trigger volume across the floor is no wall: the way through it is straight.
TEST_F(NavigationTest, TriggerVolumesAreNoNavmeshGeometry) {
  Ground({0, -0.5f, 0}, {60, 1, 60});
  Box("Gate", {0, 1.5f, 0}, {1, 3, 60}, Layer::Default, true);
  BuildNavMesh();
  const NavPath path = Plan({-10, 0, 0}, {10, 0, 0});
  ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
  EXPECT_EQ(path.corners.size(), 2u);
  for (const Vector3& c : path.corners) EXPECT_LT(c.y, 0.5f);
}

// A point finds the mesh within its reach across and twice its reach above it (the
// mesh lies a little above the floor's top).
TEST_F(NavigationTest, APointReachesTheMeshTwiceAsFarVerticallyAsAcross) {
  Ground({0, -0.5f, 0}, {60, 1, 60});
  BuildNavMesh();
  struct Case {
    Vector3 point;
    bool found;
  };
  for (const Case& c : {Case{{0, 1.5f, 0}, true}, Case{{0, 4.5f, 0}, true}, Case{{0, 5.5f, 0}, false}, Case{{31.5f, 0, 0}, true}, Case{{32.5f, 0, 0}, false}}) {
    Vector3 onMesh;
    EXPECT_EQ(world->Navigation().NearestPoint(c.point, 2, onMesh), c.found) << c.point.x << " " << c.point.y;
  }
}

// A way of more polygons than the path buffer holds (1,024) comes back cut short: it reads as
// partial, never as complete, or the search game would lay its trail of footsteps to the cut
// end as if it led to the bot (it lays trails on complete paths only).
TEST(NavigationPathBuffer, AWayOfMorePolygonsThanThePathHoldsIsPartial) {
  NavMeshSettings settings;
  settings.cellSize = 0.5f;
  settings.tileSize = 8;  // tiles of 4 units: a polygon at least every 4 units along the strip
  NavigationMesh mesh(settings);
  // A floor strip 4 units wide and 4,800 long: 1,200 tiles in a row.
  TriangleSoup soup;
  soup.vertices = {{0, 0, 0}, {4800, 0, 0}, {4800, 0, 4}, {0, 0, 4}};
  soup.indices = {0, 2, 1, 0, 3, 2};
  mesh.Build(soup, {true, true});
  ASSERT_TRUE(mesh.Ready()) << mesh.Problem();
  ASSERT_GE(mesh.TileCount(), 1200);
  struct Case {
    float toX;
    NavMeshPathStatus status;
  };
  for (const Case& c : {Case{2000, NavMeshPathStatus::PathComplete}, Case{4790, NavMeshPathStatus::PathPartial}}) {
    NavPath path;
    mesh.Plan({10, 0, 2}, {c.toX, 0, 2}, path);
    EXPECT_EQ(path.status, c.status) << c.toX;
    ASSERT_FALSE(path.corners.empty()) << c.toX;
    if (c.status == NavMeshPathStatus::PathComplete)
      EXPECT_NEAR(path.corners.back().x, c.toX, 0.5f);
    else
      EXPECT_LT(path.corners.back().x, 10 + 1024 * 4.0f + 1) << "ends where the polygons it kept end";
  }
}

}  // namespace
}  // namespace seeker::testing
