#pragma once
// Level names as buttons and scenarios write them ("menu"), and the files they stand for.

#include <filesystem>
#include <string_view>

namespace seeker {

/// levelsDir / (name + ".json"). Throws LevelError (host/level_loader.h) when the
/// name is empty, contains '/', '\\' or "..", or the file does not exist.
std::filesystem::path ResolveLevelName(const std::filesystem::path& levelsDir, std::string_view name);

}  // namespace seeker
