#pragma once
// Level names that level files give (a level that loads another by name): they
// resolve inside the levels folder only, so that a level file can never make the
// game read a file elsewhere. Paths a user gives on the command line or in a
// scenario (`seeker run`, `level PATH`) are the user's own and do not come here.

#include <filesystem>
#include <string_view>

namespace seeker {

/// The file of level `name` under `levelsDir`: `levelsDir/NAME.json`. The name may carry
/// the extension ("menu" and "menu.json" are the same level) and may name a subfolder
/// ("bonus/cave"). Throws LevelError (host/level_loader.h), with a message naming the
/// level, when the name is empty, holds a control character, is an absolute path, holds a
/// ".." step, leads outside `levelsDir` through a symbolic link, or names no regular file.
/// Symbolic links that stay inside `levelsDir` are followed.
std::filesystem::path ResolveLevelName(const std::filesystem::path& levelsDir, std::string_view name);

}  // namespace seeker
