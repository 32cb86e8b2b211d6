#pragma once
// The walkable-surface mesh on Recast/Detour: baked beside a level file (`seeker bake`)
// and read at its load, or built from the level's solid colliders, in tiles built in
// parallel, when the baked file is missing or out of date; queried on the main thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/components/navigation.h"
#include "core/kernel/object.h"
#include "host/shapes.h"

namespace seeker {

class Scene;
class SceneObject;

/// How the mesh is built. The agent's sizes are in units, the slope in degrees.
struct NavMeshSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  /// The highest step the agent climbs.
  float stepHeight = 0.4f;
  float maxSlope = 45.0f;
  /// Horizontal cell of the voxel grid; 1 unit builds a 400 x 400 level in tens of milliseconds.
  float cellSize = 1.0f;
  float cellHeight = 0.2f;
  /// Cells along a tile's side.
  int tileSize = 64;
  /// Threads that build tiles; 0 takes the machine's cores (at most 8).
  int threads = 0;
};

/// What a mesh is built from: triangles, each with its walkable flag (the rest block).
/// Two equal sources build the same mesh.
struct NavMeshSource {
  TriangleSoup soup;
  std::vector<bool> walkable;
  /// What the triangles are made of, collider by collider: shape, sizes, layer and
  /// place in the world.
  std::vector<float> colliders;
  /// Made of the same colliders to the last bit, so that a mesh built from one
  /// stands for the other.
  bool SameColliders(const NavMeshSource& other) const;
  /// A fingerprint of the colliders and of the settings that shape the mesh (not the threads).
  std::uint64_t Fingerprint(const NavMeshSettings& settings) const;
};

/// Where a level's mesh came from when it was asked for by its file.
enum class BakedNavMesh {
  Loaded,   ///< read from the baked file
  Missing,  ///< no baked file: built
  Stale,    ///< the file was baked from other colliders or settings: built anew
  Damaged,  ///< the file could not be read as a mesh: built anew
};

/// The baked navmesh beside a level file: `levels/spine.json` keeps it in `levels/spine.navmesh`.
std::filesystem::path BakedNavMeshPath(const std::filesystem::path& levelFile);

class NavigationMesh : public INavigation {
 public:
  explicit NavigationMesh(NavMeshSettings settings = {});
  ~NavigationMesh() override;

  /// Builds from triangles whose walkable flag is given per triangle (the rest block).
  /// Triangles with a corner that is not a finite point are left out. Geometry wider or
  /// taller than the mesh can cover builds nothing and says why in Problem().
  void Build(const TriangleSoup& soup, const std::vector<bool>& walkable);
  /// Builds from every solid collider of the scene, active or not: Default and
  /// Ground are walked on; Obstacle, Water and the rest block; Player, Target,
  /// IgnoreRaycast and UI are left out.
  /// With `under`, only the colliders in that object's subtree.
  void BuildFromScene(const Scene& scene, const SceneObject* under = nullptr);
  /// The triangles BuildFromScene builds from. It reads only transforms, colliders and
  /// the MeshRenderers beside mesh colliders, so a worker may gather it from a scene
  /// of its own.
  /// Without `triangles`, only what they are made of (cheap, to compare with a source).
  static NavMeshSource GatherFromScene(const Scene& scene, const SceneObject* under = nullptr,
                                       bool triangles = true);
  void Build(const NavMeshSource& source) { Build(source.soup, source.walkable); }
  /// The mesh of a level's scene: read from the level's baked file when it was baked from
  /// the same colliders with the same settings, built otherwise (with a log line when a
  /// file was there and out of date or damaged). `source` gets what the scene's colliders
  /// are (with triangles only when the mesh was built). Safe on a worker, as GatherFromScene.
  BakedNavMesh BuildForLevel(const Scene& scene, const std::filesystem::path& levelFile, NavMeshSource& source);
  /// Reads a baked mesh in place of this one if `file` was baked from `source`'s colliders
  /// and this mesh's settings; otherwise leaves this mesh as it was.
  BakedNavMesh LoadBaked(const std::filesystem::path& file, const NavMeshSource& source);
  /// Writes this mesh, built from `source`, to `file` (through a temporary file, so that a
  /// reader never sees half of one). False with the reason in `error` when it cannot.
  bool SaveBaked(const std::filesystem::path& file, const NavMeshSource& source, std::string& error) const;
  /// Takes over the mesh `built` (made elsewhere, from the same settings) in place of
  /// this one's, which `built` gets. This object stays the one the components hold.
  /// Paths asked for and not planned yet are planned on the mesh there is then, after a
  /// build or Clear too: an agent that asked is never left waiting.
  void Adopt(NavigationMesh& built);
  void Clear();
  bool Empty() const;
  /// Why the last build made no mesh of geometry it was given (empty when it did, or had none).
  const std::string& Problem() const { return problem_; }
  int TileCount() const;
  const NavMeshSettings& Settings() const { return settings_; }

  void Plan(Vector3 from, Vector3 to, NavPath& out) override;
  bool NearestPoint(Vector3 point, float reach, Vector3& onMesh) override;
  void Request(NavMeshAgent& agent) override;
  bool Ready() const override { return !Empty(); }
  /// Plans the paths asked for since the last call (between frames).
  void PlanRequested();

 private:
  struct Impl;
  NavMeshSettings settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<Handle<NavMeshAgent>> requests_;
  std::string problem_;
};

}  // namespace seeker
