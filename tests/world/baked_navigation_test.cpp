// Baked navmeshes: a level's mesh is read from the file beside it when that file was
// baked from the level's colliders with the mesh's settings, and built anew, with a log
// line, when it was not (a level edited by hand still walks right). Loads at once and
// loads by name take the same path. The shipped levels' baked files are up to date.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/lib/bake.h"
#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "host/level_names.h"
#include "host/world.h"
#include "support/level_folder.h"

namespace seeker::testing {
namespace {

// A 40 x 40 field; `wallX` places a wall across its middle (open at one end), none when 0.
std::string Field(int wallX) {
  std::string text = R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]})";
  if (wallX != 0)
    text += R"(, {"name": "Wall", "position": [)" + std::to_string(wallX) + R"(, 1, 0], "scale": [32, 2, 1],
       "components": [{"type": "BoxCollider", "fields": {"layer": "Obstacle"}}]})";
  return text + "]}";
}

class BakedNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    folder.Write("start", R"({"objects": [{"name": "Nothing"}]})");
    folder.Write("field", Field(-4));
    WorldOptions options;
    options.dataRoot = folder.root;
    world = std::make_unique<World>(GameRegistry(), options);
  }
  void TearDown() override {
    world.reset();
    Log::StopCapture();
  }
  void Bake(const std::string& name) {
    std::ostringstream out, err;
    ASSERT_EQ(RunBake({name}, folder.root, out, err), 0) << err.str();
  }
  // Corners of the path from one side of the wall to the other: 2 straight across, more round it.
  std::size_t CornersAcross() {
    NavPath path;
    world->Navigation().Plan({-10, 0, -10}, {-10, 0, 10}, path);
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    return path.corners.size();
  }
  bool Logged(std::string_view text) {
    for (const LogLine& line : Log::TakeCaptured())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Writes, as field's baked file, the mesh of a field with no wall under the fingerprint of
  // field's own colliders: a load that walks straight across read the file.
  void BakeWallessMeshAsFields() {
    NavigationMesh open(world->Navigation().Settings());
    world->LoadLevel(folder.Level("field"));
    const NavMeshSource fields = NavigationMesh::GatherFromScene(world->GetScene(), nullptr, false);
    folder.Write("open", Field(0));
    world->LoadLevel(folder.Level("open"));
    open.BuildFromScene(world->GetScene());
    std::string error;
    ASSERT_TRUE(open.SaveBaked(BakedNavMeshPath(folder.Level("field")), fields, error)) << error;
  }
  LevelFolder folder{"seeker_baked_nav"};
  std::unique_ptr<World> world;
};

TEST_F(BakedNavigation, ABakedMeshIsReadAndPlansAsTheBuiltOne) {
  world->LoadLevel(folder.Level("field"));
  const std::size_t built = CornersAcross();
  const int tiles = world->Navigation().TileCount();
  EXPECT_GT(built, 2u);
  Bake("field");
  ASSERT_TRUE(std::filesystem::exists(folder.root / "levels" / "field.navmesh"));

  NavigationMesh read(world->Navigation().Settings());
  EXPECT_EQ(read.LoadBaked(BakedNavMeshPath(folder.Level("field")),
                           NavigationMesh::GatherFromScene(world->GetScene(), nullptr, false)),
            BakedNavMesh::Loaded);
  EXPECT_EQ(read.TileCount(), tiles);
  Log::TakeCaptured();
  world->LoadLevel(folder.Level("field"));
  EXPECT_EQ(world->Navigation().TileCount(), tiles);
  EXPECT_EQ(CornersAcross(), built);
  EXPECT_FALSE(Logged("navmesh"));
}

TEST_F(BakedNavigation, LoadsAtOnceAndByNameBothReadTheBakedFile) {
  BakeWallessMeshAsFields();
  world->LoadLevel(folder.Level("field"));
  EXPECT_EQ(CornersAcross(), 2u);

  world->LoadLevel(folder.Level("start"));
  auto load = world->Loads().LoadLevelAsync("field");
  world->Frame(1 / 60.0f);
  world->Frame(1 / 60.0f);
  ASSERT_TRUE(load->IsDone());
  ASSERT_EQ(world->LevelName(), "field");
  EXPECT_EQ(CornersAcross(), 2u);
}

TEST_F(BakedNavigation, AFileBakedFromOtherCollidersIsStaleAndTheMeshIsBuiltAnew) {
  Bake("field");
  // The level edited by hand: the wall moved (a little is enough).
  folder.Write("field", Field(-5));
  NavigationMesh probe(world->Navigation().Settings());
  world->LoadLevel(folder.Level("field"));
  EXPECT_TRUE(Logged("building the navmesh anew"));
  EXPECT_EQ(probe.LoadBaked(BakedNavMeshPath(folder.Level("field")),
                            NavigationMesh::GatherFromScene(world->GetScene(), nullptr, false)),
            BakedNavMesh::Stale);
  EXPECT_GT(CornersAcross(), 2u);

  // Other settings make the same file stale too.
  folder.Write("field", Field(-4));
  world->LoadLevel(folder.Level("field"));
  const NavMeshSource source = NavigationMesh::GatherFromScene(world->GetScene(), nullptr, false);
  EXPECT_EQ(probe.LoadBaked(BakedNavMeshPath(folder.Level("field")), source), BakedNavMesh::Loaded);
  NavigationMesh coarser(NavMeshSettings{.cellSize = 2.0f});
  EXPECT_EQ(coarser.LoadBaked(BakedNavMeshPath(folder.Level("field")), source), BakedNavMesh::Stale);
  EXPECT_TRUE(coarser.Empty());
}

TEST_F(BakedNavigation, ADamagedFileIsReportedAndTheMeshIsBuiltAnew) {
  BakeWallessMeshAsFields();
  const std::filesystem::path baked = BakedNavMeshPath(folder.Level("field"));
  std::string bytes;
  {
    std::ifstream in(baked, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 200u);
  const std::string damaged[] = {
      bytes.substr(0, bytes.size() / 2),             // cut short
      bytes.substr(0, 10),                           // cut inside the header
      std::string(bytes).replace(bytes.size() - 100, 1, 1, static_cast<char>(bytes[bytes.size() - 100] ^ 1)),
      std::string(bytes).replace(0, 4, "XXXX"),     // not a baked mesh at all
  };
  for (const std::string& text : damaged) {
    std::ofstream(baked, std::ios::binary | std::ios::trunc) << text;
    Log::TakeCaptured();
    world->LoadLevel(folder.Level("field"));
    EXPECT_TRUE(Logged("cannot be read; building the navmesh anew")) << text.size();
    EXPECT_GT(CornersAcross(), 2u) << text.size();  // the wall is there: built from the level
  }
}

TEST_F(BakedNavigation, BakingALevelWithoutCollidersLeavesNoFile) {
  Bake("field");
  std::ofstream(folder.Level("field")) << R"({"objects": [{"name": "Nothing"}]})";
  Bake("field");
  EXPECT_FALSE(std::filesystem::exists(BakedNavMeshPath(folder.Level("field"))));
  std::ostringstream out, err;
  EXPECT_EQ(RunBake({"no_such_level"}, folder.root, out, err), 1);
}

// Every shipped level with solid colliders keeps a baked mesh that its load reads.
TEST(ShippedBakedNavMeshes, MatchTheShippedLevels) {
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  const std::filesystem::path levels = std::filesystem::path(SEEKER_SOURCE_DIR) / "levels";
  int baked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(levels)) {
    if (entry.path().extension() != ".json") continue;
    world.LoadLevel(entry.path());
    const NavMeshSource source = NavigationMesh::GatherFromScene(world.GetScene(), nullptr, false);
    if (source.colliders.empty()) continue;
    NavigationMesh mesh(world.Navigation().Settings());
    EXPECT_EQ(mesh.LoadBaked(BakedNavMeshPath(entry.path()), source), BakedNavMesh::Loaded)
        << "levels/" << BakedNavMeshPath(entry.path()).filename().string() << " is missing or out of date with levels/"
        << entry.path().filename().string() << ": run `make bake` (or `seeker bake levels/"
        << entry.path().filename().string() << "`) and commit the file";
    ++baked;
  }
  EXPECT_GT(baked, 0);
}

// A load by name gathers the level's colliders before any component is created: the shipped
// levels read their baked meshes that way too.
TEST(ShippedBakedNavMeshes, AreReadByLoadsByName) {
  Log::StartCapture();
  WorldOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  World world(GameRegistry(), options);
  world.LoadLevel(std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "menu.json");
  world.Frame(1 / 60.0f);
  Log::TakeCaptured();
  auto load = world.Loads().LoadLevelAsync("spine");
  world.Frame(1 / 60.0f);
  world.Frame(1 / 60.0f);
  ASSERT_TRUE(load->IsDone());
  for (const LogLine& line : Log::TakeCaptured()) EXPECT_EQ(line.text.find("navmesh"), std::string::npos) << line.text;
  EXPECT_TRUE(world.Navigation().Ready());
  Log::StopCapture();
}

}  // namespace
}  // namespace seeker::testing
