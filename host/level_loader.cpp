/*
 * Loads a level from a file or a string into a scene and words the errors. Both loads parse and
 * check the text first, then hand the document to one LevelBuilder, so they differ only in where
 * the text and names come from. A file that cannot be read and a JSON exception during the build
 * both leave as LevelError.
 */
#include "host/level_loader.h"

#include "host/json_text.h"
#include "host/level_parts.h"
#include "host/value_conversion.h"

namespace seeker {

using namespace level_detail;

namespace {

std::string JoinProblems(const std::vector<LevelProblem>& problems) {
  if (problems.empty()) return "level error";
  std::string s;
  for (const auto& p : problems) s += (s.empty() ? "" : "\n") + p.ToString();
  return s;
}

}  // namespace


// The base class is initialised first, so the text is joined before the vector is moved from.
LevelError::LevelError(std::vector<LevelProblem> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

std::string LevelProblem::ToString() const {
  std::string s;
  auto part = [&](const std::string& p) {
    if (p.empty()) return;
    if (!s.empty()) s += ": ";
    s += p;
  };
  part(file);
  part(objectPath);
  // With one of the two empty the sum is just the other, without a dot: "Door" and "speed" give
  // "Door.speed", "speed" alone gives "speed".
  part(component.empty() || field.empty() ? component + field : component + "." + field);
  part(message);
  return s;
}

namespace {

LevelInfo BuildLevel(Scene& scene, const ComponentRegistry& registry, IAssets* assets, const ParsedLevel& p) {
  try {
    return LevelBuilder(scene, registry, assets, p.file).Build(p.doc.Root(), p.duplicates, p.defaultName);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(p.file, e);
  }
}

}  // namespace

LevelInfo LoadLevelFile(Scene& scene, const ComponentRegistry& registry, IAssets* assets,
                        const std::filesystem::path& file) {
  std::string text;
  if (std::string why; !ReadTextFile(file, text, why))
    throw LevelError({LevelProblem{file.string(), "", "", "", "cannot open the level file: " + why}});
  // The parsed document may refer into `text`, which therefore has to live until the build
  // returns. For "levels/cave.json" the default name is "cave".
  LevelInfo info = BuildLevel(scene, registry, assets, ParseChecked(text, file.string(), file.stem().string()));
  info.file = file;
  return info;
}

LevelInfo LoadLevelText(Scene& scene, const ComponentRegistry& registry, IAssets* assets, std::string_view text,
                        std::string_view fileName) {
  return BuildLevel(scene, registry, assets,
                    ParseChecked(text, std::string(fileName), std::filesystem::path(fileName).stem().string()));
}

Value ResolveReference(const Scene& scene, const ComponentRegistry& registry, std::string_view path,
                       std::string* error) {
  SceneValueScope scope(scene, registry, nullptr);
  std::string why;
  Value result;
  if (path.find(':') != std::string_view::npos) {
    if (Component* c = FindComponentIn(scope, path, nullptr, why)) result = Value(c);
  } else {
    if (SceneObject* o = scope.FindObject(path, why)) result = Value(o);
  }
  // `error` may be null, and is left untouched when the path resolves.
  if (result.IsNull() && error) *error = why;
  return result;
}

}  // namespace seeker
