// The navmesh of a level loaded by name: built by the load's worker and taken over at
// the swap by the world's own mesh (the one the components hold), unless the running
// level's colliders differ from the file's (kept objects), when it is built anew.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/lib/registry.h"
#include "core/components/physics.h"
#include "core/kernel/log.h"
#include "host/world.h"
#include "support/level_folder.h"

namespace seeker::testing {
namespace {

class LevelSwapNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    // A 40 x 40 field with a wall across its middle, open at one end.
    Write("field", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
         "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]},
        {"name": "Wall", "position": [-4, 1, 0], "scale": [32, 2, 1],
         "components": [{"type": "BoxCollider", "fields": {"layer": "Obstacle"}}]}]})");
    Write("empty", R"({"objects": [{"name": "Nothing"}]})");
    Write("broken", R"({"objects": [{"name": "Bad", "components": [{"type": "BoxCollider", "fields": {"sise": 1}}]}]})");
    // A ground, and a stone millions of units away: more than a navmesh can cover.
    Write("far", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
         "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]},
        {"name": "Stone", "position": [4000000, -0.5, 4000000],
         "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]}]})");
    WorldOptions options;
    options.dataRoot = root;
    world = std::make_unique<World>(GameRegistry(), options);
    world->LoadLevel(root / "levels" / "empty.json");
    world->Frame(kStep);
  }
  void TearDown() override {
    world.reset();
    Log::StopCapture();
  }
  void Write(const std::string& name, const std::string& text) { folder.Write(name, text); }
  void LoadByName(const std::string& name) {
    auto load = world->Loads().LoadLevelAsync(name);
    world->Frame(kStep);
    world->Frame(kStep);
    ASSERT_TRUE(load->IsDone());
  }
  NavPath Plan(INavigation& navigation, Vector3 from, Vector3 to) {
    NavPath path;
    navigation.Plan(from, to, path);
    return path;
  }
  static constexpr float kStep = 1.0f / 60;
  LevelFolder folder{"seeker_swap_nav"};
  const std::filesystem::path& root = folder.root;
  std::unique_ptr<World> world;
};

TEST_F(LevelSwapNavigation, TheWorldsMeshTakesTheLevelsMeshAndPlansAroundItsWalls) {
  INavigation* held = world->GetHost().Find<INavigation>();
  ASSERT_EQ(held, &world->Navigation());
  EXPECT_FALSE(held->Ready());
  LoadByName("field");
  ASSERT_EQ(world->LevelName(), "field");
  EXPECT_EQ(world->GetHost().Find<INavigation>(), held);
  ASSERT_TRUE(held->Ready());

  // The same mesh as one built on this thread from the running scene.
  NavigationMesh here(world->Navigation().Settings());
  here.BuildFromScene(world->GetScene());
  EXPECT_EQ(world->Navigation().TileCount(), here.TileCount());
  const NavPath around = Plan(*held, {-10, 0, -10}, {-10, 0, 10});
  ASSERT_EQ(around.status, NavMeshPathStatus::PathComplete);
  EXPECT_GT(around.corners.size(), 2u);  // round the wall's open end, not through it
  const NavPath same = Plan(here, {-10, 0, -10}, {-10, 0, 10});
  ASSERT_EQ(same.corners.size(), around.corners.size());
  for (std::size_t i = 0; i < same.corners.size(); ++i)
    EXPECT_LT(Vector3::Distance(same.corners[i], around.corners[i]), 1e-4f) << i;

  // A refused level leaves the running level's mesh as it was; so does one whose
  // colliders span more than a mesh covers, and it is told why.
  for (const char* refused : {"broken", "far"}) {
    LoadByName(refused);
    EXPECT_EQ(world->LevelName(), "field") << refused;
    EXPECT_EQ(Plan(*held, {-10, 0, -10}, {-10, 0, 10}).status, NavMeshPathStatus::PathComplete) << refused;
  }
  ASSERT_EQ(world->Loads().LastProblems().size(), 1u);
  EXPECT_NE(world->Loads().LastProblems()[0].message.find("the navmesh covers at most"), std::string::npos);
  // Loaded at once, the same level is refused with the same reason.
  EXPECT_THROW(world->LoadLevel(root / "levels" / "far.json"), LevelError);
  LoadByName("field");
  // A level without colliders leaves no mesh behind.
  LoadByName("empty");
  EXPECT_FALSE(held->Ready());
}

TEST_F(LevelSwapNavigation, CollidersOfKeptObjectsStayInTheMesh) {
  // Ground kept across levels, far from the field: the worker never saw it.
  Scene& scene = world->GetScene();
  scene.BeginBatch();
  SceneObject& kept = scene.CreateObject("KeptGround");
  kept.GetTransform().SetLocalPosition({200, -0.5f, 0});
  kept.GetTransform().SetLocalScale({20, 1, 20});
  kept.AddComponent<BoxCollider>().layer = Layer::Ground;
  kept.SetKeepAcrossLevels(true);
  scene.EndBatch();

  LoadByName("field");
  ASSERT_EQ(world->LevelName(), "field");
  ASSERT_NE(world->GetScene().FindPath("KeptGround"), nullptr);
  Vector3 onMesh;
  EXPECT_TRUE(world->Navigation().NearestPoint({200, 0, 0}, 1, onMesh));
  EXPECT_EQ(Plan(world->Navigation(), {195, 0, -5}, {205, 0, 5}).status, NavMeshPathStatus::PathComplete);
  EXPECT_EQ(Plan(world->Navigation(), {-10, 0, -10}, {-10, 0, 10}).status, NavMeshPathStatus::PathComplete);
}

TEST_F(LevelSwapNavigation, AColliderMovedOrChangedMakesAnotherSource) {
  LoadByName("field");
  const Scene& scene = world->GetScene();
  const NavMeshSource full = NavigationMesh::GatherFromScene(scene);
  const auto colliders = [&] { return NavigationMesh::GatherFromScene(scene, nullptr, /*triangles=*/false); };
  EXPECT_FALSE(full.soup.indices.empty());
  EXPECT_TRUE(colliders().soup.indices.empty());
  EXPECT_TRUE(full.SameColliders(colliders()));
  SceneObject& wall = *world->GetScene().FindPath("Wall");
  auto& box = *wall.GetComponent<BoxCollider>();
  wall.GetTransform().SetLocalPosition({-4, 1.001f, 0});
  EXPECT_FALSE(full.SameColliders(colliders()));
  wall.GetTransform().SetLocalPosition({-4, 1, 0});
  EXPECT_TRUE(full.SameColliders(colliders()));
  box.size = {1, 1, 2};
  EXPECT_FALSE(full.SameColliders(colliders()));
  box.size = {1, 1, 1};
  box.layer = Layer::Ground;
  EXPECT_FALSE(full.SameColliders(colliders()));
  box.layer = Layer::Obstacle;
  box.SetEnabled(false);
  EXPECT_FALSE(full.SameColliders(colliders()));
}

}  // namespace
}  // namespace seeker::testing
