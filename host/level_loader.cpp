#include "host/level_loader.h"

namespace seeker {

LevelError::LevelError(std::vector<LevelProblem> problems)
    : std::runtime_error(problems.empty() ? "level error" : problems.front().ToString()), problems_(std::move(problems)) {}

std::string LevelProblem::ToString() const { return file + ": " + message; }

LevelInfo LoadLevelFile(Scene&, const ComponentRegistry&, IAssets*, const std::filesystem::path& file) {
  throw LevelError({LevelProblem{file.string(), "", "", "", "level loading is not built yet"}});
}
LevelInfo LoadLevelText(Scene&, const ComponentRegistry&, IAssets*, std::string_view, std::string_view fileName) {
  throw LevelError({LevelProblem{std::string(fileName), "", "", "", "level loading is not built yet"}});
}
Value ResolveReference(const Scene&, const ComponentRegistry&, std::string_view, std::string* error) {
  if (error) *error = "not built yet";
  return {};
}

}  // namespace seeker
