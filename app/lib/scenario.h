#pragma once
// `seeker run SCENARIO`: runs a script of lines against a headless world and
// prints one JSON object per output line. docs/scenarios.md describes the format.
//
// Commands live in one table. A subsystem adds its own from its own file:
//
//   void RegisterAdsScenarioCommands() {
//     RegisterScenarioCommand("ad-loaded", "UNIT", [](ScenarioContext& ctx, ScenarioArgs args) {
//       ...
//     });
//   }
//
// declared and called in EnsureCommands (scenario.cpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kernel/log.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "host/world.h"

namespace seeker {

/// What steps a scenario's frames besides the world: the window front-end handles input
/// and draws each frame. Its own commands (app/lib/scenario_window.cpp) find it here.
class ScenarioFrontEnd {
 public:
  virtual ~ScenarioFrontEnd() = default;
  /// One frame of `unscaledDeltaTime` seconds; must call world.Frame once.
  virtual void Frame(World& world, float unscaledDeltaTime) = 0;
  /// The run is over and its world about to go.
  virtual void WorldGoing(World& world) {}
  /// A replay runs: the script is the player, the window's own input does not reach the game.
  virtual void SetReplaying(bool replaying) {}
  /// Leaves the window open on the world as it stands, the inspector shown, until it is closed.
  virtual void Hold(World& world) {}
};

struct ScenarioOptions {
  /// Where `level` paths and assets/ are found.
  std::filesystem::path dataRoot = ".";
  /// The store the run starts with; a `prefs` line switches to another.
  std::string prefsPath = ":memory:";
  /// The seed the run starts with; a `seed` line changes it.
  std::uint64_t seed = 1;
  /// The component types levels may use; null means GameRegistry().
  const ComponentRegistry* registry = nullptr;
  /// Null for a headless run; the window's front-end under `seeker run --window`.
  ScenarioFrontEnd* frontEnd = nullptr;
  /// Stops the run, as passed, when the game reaches this frame (0: runs the whole script).
  std::int64_t untilFrame = 0;
};

/// Runs the script in `file`. Returns 0 when every line ran and every expectation held,
/// 1 on a failed expectation or a bad line, 2 when the file cannot be read or the run's own
/// store (`prefsPath`) does not open.
int RunScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                std::ostream& err);
/// The same, for a script held in memory; `fileName` names it in messages.
int RunScenarioText(std::string_view text, std::string_view fileName, const ScenarioOptions& options,
                    std::ostream& out, std::ostream& err);

/// Thrown by a command's handler for a bad line; the run reports it with file and line and stops.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The words of a line after the command: raw text, "quoted strings" and [arrays] still quoted.
using ScenarioArgs = std::span<const std::string>;

/// What a command's handler works with while its line runs.
class ScenarioContext {
 public:
  struct State;
  explicit ScenarioContext(State& state) : state_(state) {}

  /// The world, created on first use with the run's seed and preferences store.
  World& GetWorld();
  Scene& GetScene() { return GetWorld().GetScene(); }
  const ComponentRegistry& Registry() const;
  const ScenarioOptions& Options() const;
  const std::string& FileName() const;
  int Line() const;

  /// Prints {"line":N, key: value, ...}, keys in this order. Values print as JSON:
  /// objects and components by path, assets by name, vectors as arrays.
  void Print(const std::vector<std::pair<std::string, Value>>& fields);
  /// Counts an expectation and prints it; a failed one also goes to err with file and line.
  /// `foundType` (when known) prints enumeration values by name.
  void Expect(bool passed, std::string_view what, const Value& expected, const Value& found,
              const FieldType* foundType = nullptr);

  /// Switches the run to the store at `path` (or ":memory:"); what opening it reports (a
  /// damaged file moved aside) also goes to err.
  void OpenPreferences(const std::string& path);

  /// Runs `step` when the run ends, before its world goes (whatever ended it), once.
  void AtEnd(std::function<void(World&)> step);

  /// Log lines captured since the last `log` or `expect-log` (those two empty it).
  std::vector<LogLine>& LogWindow();
  /// Values the script kept (`keep NAME ...`) to compare later ones with, by name.
  std::map<std::string, Value>& Kept();
  /// Raises of the events a `record` line listens to, by "Type.Event".
  std::map<std::string, std::shared_ptr<std::int64_t>>& Raised();

  // Reading arguments; each throws ScenarioError naming the bad argument.
  /// A JSON value: number, true/false, null, "string", [array].
  Value ParseValue(std::string_view arg) const;
  /// A bare word, or a "quoted string" with JSON escapes.
  std::string ParseText(std::string_view arg) const;
  std::int64_t ParseInt(std::string_view arg, std::int64_t min, std::int64_t max) const;
  double ParseNumber(std::string_view arg) const;
  /// "PATH" (an object) or "PATH:Type" (a component of that type on it); "PATH#K" is the K-th
  /// (from 0) object at that path, or of that name for a name without '/'.
  SceneObject& FindObject(std::string_view path);
  Component& FindComponent(std::string_view reference);
  /// The component of `object` that is a `type`, or null.
  static Component* ComponentOfType(const SceneObject& object, const ComponentType& type);
  /// Converts a parsed value to what a field or parameter of `type` holds: paths to objects and
  /// components, asset names to assets, number arrays to vectors, names to enumeration values.
  /// Returns nothing and says why when it does not fit.
  std::optional<Value> Convert(const FieldType& type, const Value& parsed, std::string* why);
  /// A number that a float holds (finite, within the float range); throws ScenarioError.
  float ParseFloat(std::string_view arg) const;

 private:
  State& state_;
};

using ScenarioHandler = std::function<void(ScenarioContext&, ScenarioArgs)>;

/// Adds a command. `usage` names its arguments ("N [DT]", "OBJECT CLIP [loop|once]", "[ARG...]");
/// lines are checked against it before anything runs: words in brackets are optional, "..." repeats.
/// Throws std::logic_error when the name is taken.
void RegisterScenarioCommand(std::string name, std::string usage, ScenarioHandler handler);

struct ScenarioCommandInfo {
  std::string name;
  std::string usage;
};
/// Every command, in registration order (for help text).
std::vector<ScenarioCommandInfo> ScenarioCommands();

/// Whether a found value matches an expected (parsed) one: floats within 1e-4 relative (absolute
/// near zero), references by path, assets by name, lists and vectors element-wise.
bool ScenarioValuesMatch(const Value& expected, const Value& found, const FieldType* foundType = nullptr);

/// The source tree this program was built from (levels/, assets/): the default data root.
std::filesystem::path SourceTreeRoot();
/// The program's version, "MAJOR.MINOR.PATCH".
std::string_view ProgramVersion();

}  // namespace seeker
