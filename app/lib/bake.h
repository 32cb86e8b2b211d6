#pragma once
// `seeker bake LEVEL...`: writes each level's navmesh beside it, as the level's load
// builds it, so that loads read it instead of building it.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace seeker {

/// LEVEL is a level file, or the name of one in DATA/levels/ ("spine"). Says on `out`
/// what each level got; returns the process exit code (1 when a level could not be baked).
int RunBake(const std::vector<std::string>& levels, const std::filesystem::path& dataRoot, std::ostream& out,
            std::ostream& err);

}  // namespace seeker
