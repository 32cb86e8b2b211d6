#pragma once
// Level files (JSON; docs/levels.md describes the format). The loader checks
// every field name and type and every required reference and reports all that
// is wrong at once, before any component of the level runs.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/audio_source.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/asset_store.h"

namespace seeker {

struct LevelProblem {
  std::string file;
  std::string objectPath;  // empty for problems of the file as a whole
  std::string component;   // empty for problems of an object
  std::string field;       // empty for problems of a component
  std::string message;
  /// "FILE: OBJECT: COMPONENT.FIELD: MESSAGE", leaving out the parts that are empty.
  std::string ToString() const;
};

class LevelError : public std::runtime_error {
 public:
  explicit LevelError(std::vector<LevelProblem> problems);
  const std::vector<LevelProblem>& Problems() const { return problems_; }

 private:
  std::vector<LevelProblem> problems_;
};

struct LevelInfo {
  std::string name;  // the level's "name", or the file's stem
  std::filesystem::path file;
};

/// Loads a level file into `scene`: creates its objects, templates and components
/// with their field values, then runs their creation and enabled steps (all of
/// them before any before-first-frame step). On any problem nothing of the file
/// stays in the scene and LevelError lists every problem found.
/// `assets` may be null when the level names no assets.
LevelInfo LoadLevelFile(Scene& scene, const ComponentRegistry& registry, IAssets* assets,
                        const std::filesystem::path& file);
/// The same, from text; `fileName` names it in messages.
LevelInfo LoadLevelText(Scene& scene, const ComponentRegistry& registry, IAssets* assets, std::string_view text,
                        std::string_view fileName);

/// Resolves a reference path as level files and scenario scripts write them:
/// "A/B" for an object, "A/B:Type" for a component of that type on it,
/// "$T/C" inside a template. Returns null Value and sets `error` when it does not resolve.
Value ResolveReference(const Scene& scene, const ComponentRegistry& registry, std::string_view path,
                       std::string* error);

}  // namespace seeker
