/*
 * Builds the navigation mesh of each named level ahead of time and saves it at the path
 * BakedNavMeshPath gives, reporting results to one stream and failures to the other. One World
 * loads the levels in turn, and the mesh is built from the scene that load produces. A level that
 * fails is reported and the rest are still tried.
 */
#include "app/lib/bake.h"

#include <exception>

#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "host/level_loader.h"
#include "host/navigation.h"
#include "host/world.h"

namespace seeker {

namespace {

// An existing file is taken as given. Otherwise a bare "forest" becomes levels/forest.json under
// the data root, while "forest.json" or "maps/forest" is returned unchanged.
std::filesystem::path LevelFile(const std::string& level, const std::filesystem::path& dataRoot) {
  std::filesystem::path p = level;
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return p;
  if (p.extension().empty() && p.parent_path().empty()) return dataRoot / "levels" / (level + ".json");
  return p;
}

}  // namespace

int RunBake(const std::vector<std::string>& levels, const std::filesystem::path& dataRoot, std::ostream& out,
            std::ostream& err) {
  // Becomes 1 once a level fails and is not reset; an empty list gives 0.
  int status = 0;
  WorldOptions options;
  options.dataRoot = dataRoot;
  World world(GameRegistry(), options);
  for (const std::string& level : levels) {
    const std::filesystem::path file = LevelFile(level, dataRoot);
    const std::filesystem::path baked = BakedNavMeshPath(file);
    try {
      // The level as a load makes it: the mesh a load would build is the one kept.
      world.LoadLevel(file);
      const NavMeshSource source = NavigationMesh::GatherFromScene(world.GetScene());
      std::error_code ec;
      if (source.colliders.empty()) {
        // Nothing to walk on: a load builds nothing, and keeps no file for it.
        std::filesystem::remove(baked, ec);
        out << file.string() << ": no solid colliders, no navmesh to bake\n";
        continue;
      }
      NavigationMesh mesh(world.Navigation().Settings());
      mesh.Build(source);
      // Nothing is written in this case, so a mesh baked earlier for the level stays on disk.
      if (!mesh.Problem().empty()) {
        err << "seeker: bake " << file.string() << ": " << mesh.Problem() << "\n";
        status = 1;
        continue;
      }
      std::string error;
      if (!mesh.SaveBaked(baked, source, error)) {
        err << "seeker: bake " << file.string() << ": " << error << "\n";
        status = 1;
        continue;
      }
      // If the size cannot be read, the error_code overload returns the largest value of its type
      // instead of throwing, and the line prints that.
      out << file.string() << ": baked " << mesh.TileCount() << " tiles into " << baked.string() << " ("
          << std::filesystem::file_size(baked, ec) << " bytes)\n";
    } catch (const LevelError& e) {
      err << "seeker: bake " << file.string() << ": the level does not load:\n" << e.what() << "\n";
      status = 1;
    } catch (const std::exception& e) {
      err << "seeker: bake " << file.string() << ": " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace seeker
