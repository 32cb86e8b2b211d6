#include "host/level_names.h"

#include <string>

#include "host/level_loader.h"

namespace seeker {

std::filesystem::path ResolveLevelName(const std::filesystem::path& levelsDir, std::string_view name) {
  auto refuse = [&](const std::string& why) {
    throw LevelError({LevelProblem{levelsDir.string(), "", "", "", "level \"" + std::string(name) + "\": " + why}});
  };
  if (name.empty()) refuse("the name is empty");
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    refuse("a level name has no '/', '\\' or \"..\"");
  std::filesystem::path file = levelsDir / (std::string(name) + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) refuse("no level file " + file.string());
  return file;
}

}  // namespace seeker
