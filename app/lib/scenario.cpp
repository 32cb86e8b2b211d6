/*
 * Runs scenario scripts against a World, writing results as JSON records and ending with a count
 * of passes and failures. Commands sit in one table that fills itself on first use; a script is
 * parsed whole before its first line runs, and each line then goes to its command's handler.
 * Handlers work through a ScenarioContext, a front for the run's single State, which holds the
 * world, the counters and the steps left for the end. A failed expectation is counted and the
 * script goes on, whereas an exception from a handler stops it.
 */
#include "app/lib/scenario_parts.h"

#include <cstdio>
#include <optional>
#include <fstream>
#include <sstream>

#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "host/json_text.h"
#include "host/level_loader.h"
#include "host/preferences.h"

namespace seeker {

// Commands of other subsystems, each defined in its own app/lib/scenario_*.cpp. They are
// called by name because a static library drops object files that nothing refers to, so
// self-registering statics there would never run.
void RegisterAudioScenarioCommands();
void RegisterAdsScenarioCommands();
void RegisterEconomyScenarioCommands();
void RegisterDevicesScenarioCommands();
void RegisterWorldScenarioCommands();
void RegisterReplayScenarioCommands();
void RegisterWindowScenarioCommands();
void RegisterStepsScenarioCommands();
void RegisterCameraScenarioCommands();

using namespace scenario_detail;

namespace scenario_detail {

// A local static exists from the first call on, whatever order other statics are set up in. Adding
// a command can move the vector's elements, so a pointer from FindCommand is good only until the
// next registration.
std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}

// Works out the argument limits from the usage text: a word that starts with '[' is optional, any
// other is required, and "..." lifts the upper limit. "PATH [N]" takes 1 or 2 arguments,
// "LEVEL..." takes 1 or more. An optional argument must be written as one word, since in "[A B]"
// the second word would count as required. A name already in the table throws.
void AddCommand(std::string name, std::string usage, ScenarioHandler handler) {
  for (const Command& c : CommandTable())
    if (c.name == name) throw std::logic_error("scenario command \"" + name + "\" is registered twice");
  Command c{std::move(name), std::move(usage), 0, 0, std::move(handler)};
  std::istringstream words(c.usage);
  for (std::string w; words >> w;) {
    // Checked before the counting below, because kUnbounded is a marker and must not be
    // incremented.
    if (w.find("...") != std::string::npos) c.maxArgs = kUnbounded;
    if (w.front() == '[') {
      if (c.maxArgs != kUnbounded) ++c.maxArgs;
    } else {
      ++c.minArgs;
      if (c.maxArgs != kUnbounded) ++c.maxArgs;
    }
  }
  CommandTable().push_back(std::move(c));
}

void EnsureCommands() {
  static bool done = false;
  if (done) return;
  // Set before the registrations: RegisterScenarioCommand calls this function too, and would
  // otherwise start them all over again.
  done = true;
  RegisterBuiltinCommands();
  RegisterAudioScenarioCommands();
  RegisterAdsScenarioCommands();
  RegisterEconomyScenarioCommands();
  RegisterDevicesScenarioCommands();
  RegisterWorldScenarioCommands();
  RegisterReplayScenarioCommands();
  RegisterWindowScenarioCommands();
  RegisterStepsScenarioCommands();
  RegisterCameraScenarioCommands();
}

const Command* FindCommand(std::string_view name) {
  EnsureCommands();
  for (const Command& c : CommandTable())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace scenario_detail

// The world is made when a command first asks for it, so a script that needs none opens no store.
// A store that fails here becomes a StoreOptionError, which tells the run's own store apart from
// one that a command opens later.
World& ScenarioContext::GetWorld() {
  if (!state_.world) {
    WorldOptions wo;
    wo.prefsPath = state_.options.prefsPath;
    wo.seed = state_.options.seed;
    wo.dataRoot = state_.options.dataRoot;
    wo.audio = HeadlessAudioChoice();
    try {
      state_.TellingStoreNotices([&] { state_.world = std::make_unique<World>(*state_.registry, std::move(wo)); });
    } catch (const PreferencesError& e) {
      throw StoreOptionError(e.what());
    }
  }
  return *state_.world;
}

// GetWorld comes first, so the run's own store is opened before this one if no world exists yet.
void ScenarioContext::OpenPreferences(const std::string& path) {
  World& world = GetWorld();
  state_.TellingStoreNotices([&] { world.OpenPreferences(path); });
}

const ComponentRegistry& ScenarioContext::Registry() const { return *state_.registry; }
const ScenarioOptions& ScenarioContext::Options() const { return state_.options; }
const std::string& ScenarioContext::FileName() const { return state_.fileName; }
int ScenarioContext::Line() const { return state_.line; }

void ScenarioContext::Print(const std::vector<std::pair<std::string, Value>>& fields) {
  Json j = state_.LineJson();
  for (const auto& [key, value] : fields) j[key] = ToJson(value);
  state_.Emit(j);
}

// A failure is written to err and counted but does not throw, so later lines still run and the
// exit code becomes 1. Both values are converted with the type of the found field, so that they
// print in the same form and can be compared by eye.
void ScenarioContext::Expect(bool passed, std::string_view what, const Value& expected, const Value& found,
                             const FieldType* foundType) {
  Json j = state_.LineJson();
  j["expect"] = std::string(what);
  j["passed"] = passed;
  if (passed) {
    ++state_.passed;
    j["value"] = ToJson(found, foundType);
  } else {
    ++state_.failed;
    const Json e = ToJson(expected, foundType);
    const Json f = ToJson(found, foundType);
    j["file"] = state_.fileName;
    j["expected"] = e;
    j["found"] = f;
    *state_.err << state_.fileName << ":" << state_.line << ": failed: " << what << ": expected " << Dump(e)
                << ", found " << Dump(f) << '\n';
  }
  state_.Emit(j);
}

namespace {
std::string NotFound(ScenarioContext& ctx, std::string_view path, const std::string& error) {
  std::string message = error.empty() ? "no object \"" + std::string(path) + "\"" : error;
  if (ctx.GetWorld().LevelFile().empty()) message += " (no level is loaded)";
  return message;
}
}  // namespace

namespace {
// "NAME#K": K, when the text after the last '#' is a number; copies share their name.
std::optional<std::pair<std::string_view, std::string_view>> SplitCopyIndex(std::string_view path) {
  // "Bot#2" splits into "Bot" and "2", while "#2", "Bot#" and "Bot#x" give nothing and are treated
  // as plain paths. Both views point into the caller's text, which must outlive them.
  const std::size_t hash = path.rfind('#');
  if (hash == std::string_view::npos || hash == 0 || hash + 1 == path.size()) return std::nullopt;
  for (char c : path.substr(hash + 1))
    if (c < '0' || c > '9') return std::nullopt;
  return std::pair{path.substr(0, hash), path.substr(hash + 1)};
}

// Every object at that path (or of that name, for a name without '/'), roots in creation
// order and each tree depth first.
std::vector<SceneObject*> ObjectsAt(Scene& scene, std::string_view path) {
  const bool byName = path.find('/') == std::string_view::npos;
  std::vector<SceneObject*> matches;
  for (SceneObject* root : scene.Roots()) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (byName ? o->Name() == path : o->Path() == path) matches.push_back(o);
      // The stack hands back the last object pushed, so children go on in reverse to come off in
      // their own order. The K of a copy index depends on this order.
      for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(*it);
    }
  }
  return matches;
}
}  // namespace

// Copies count from 0: with three objects named Bot, "Bot#2" is the last and "Bot#3" is refused
// with the number found. A reference without an index may also name a component, and its owner is
// then returned.
SceneObject& ScenarioContext::FindObject(std::string_view path) {
  if (auto copy = SplitCopyIndex(path)) {
    const auto k = ParseInt(copy->second, 0, 1'000'000);
    const std::vector<SceneObject*> matches = ObjectsAt(GetScene(), copy->first);
    if (k >= static_cast<std::int64_t>(matches.size()))
      throw ScenarioError(NotFound(*this, path, "no object " + std::string(path) + ": " +
                                                    std::to_string(matches.size()) + " at " + std::string(copy->first)));
    return *matches[static_cast<std::size_t>(k)];
  }
  std::string error;
  Value v = ResolveReference(GetScene(), Registry(), path, &error);
  if (auto* o = v.As<SceneObject*>(); o && *o) return **o;
  if (auto* c = v.As<Component*>(); c && *c) return (*c)->Owner();
  throw ScenarioError(NotFound(*this, path, error));
}

Component& ScenarioContext::FindComponent(std::string_view reference) {
  if (reference.find(':') == std::string_view::npos)
    throw ScenarioError("expected PATH:Type for a component, got " + std::string(reference));
  const std::size_t colon = reference.rfind(':');
  // A copy index is understood by FindObject, so such a reference is resolved in two steps, the
  // object first and then the type on it. Other references go to ResolveReference whole.
  if (SplitCopyIndex(reference.substr(0, colon))) {
    SceneObject& object = FindObject(reference.substr(0, colon));
    const std::string_view typeName = reference.substr(colon + 1);
    const ComponentType* type = Registry().Find(typeName);
    if (!type) throw ScenarioError("no component type \"" + std::string(typeName) + "\"");
    if (Component* c = ComponentOfType(object, *type)) return *c;
    throw ScenarioError(object.Path() + " (" + std::string(reference.substr(0, colon)) + ") has no " +
                        std::string(typeName));
  }
  std::string error;
  Value v = ResolveReference(GetScene(), Registry(), reference, &error);
  if (auto* c = v.As<Component*>(); c && *c) return **c;
  throw ScenarioError(NotFound(*this, reference, error));
}

// Returns the first live component that is of the type or derived from it, so asking for a base
// type finds a subclass. Null when there is none.
Component* ScenarioContext::ComponentOfType(const SceneObject& object, const ComponentType& type) {
  for (const auto& c : object.Components())
    if (c->IsAlive() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

// The steps run in the order they were added once the script is over, after an error as well,
// provided a world was made.
void ScenarioContext::AtEnd(std::function<void(World&)> step) { state_.atEnd.push_back(std::move(step)); }

// Calls TakeLog first, so that the window includes what has been logged up to this moment.
std::vector<LogLine>& ScenarioContext::LogWindow() {
  state_.TakeLog();
  return state_.logWindow;
}
std::map<std::string, Value>& ScenarioContext::Kept() { return state_.kept; }
std::map<std::string, std::shared_ptr<std::int64_t>>& ScenarioContext::Raised() { return state_.raised; }

// The table is filled first, so a name that a command of the program already uses is refused here
// and not later.
void RegisterScenarioCommand(std::string name, std::string usage, ScenarioHandler handler) {
  EnsureCommands();
  AddCommand(std::move(name), std::move(usage), std::move(handler));
}

std::vector<ScenarioCommandInfo> ScenarioCommands() {
  EnsureCommands();
  std::vector<ScenarioCommandInfo> out;
  for (const Command& c : CommandTable()) out.push_back({c.name, c.usage});
  return out;
}

namespace {

// Scenario runs read the log themselves (`log`, `expect-log`); nothing goes to stderr meanwhile.
class LogCapture {
 public:
  LogCapture() {
    Log::SetSink(nullptr);
    Log::StartCapture();
  }
  // Going out of scope installs this stderr sink, whatever sink was set before the capture.
  ~LogCapture() {
    Log::StopCapture();
    Log::SetSink([](const LogLine& line) {
      std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level).data(), line.text.c_str());
    });
  }
};

void ReportLevelError(const ScenarioContext::State& s, const LevelError& e) {
  Json problems = Json::array();
  for (const LevelProblem& p : e.Problems()) {
    // Object names and paths come from the file as written: raw bytes stay off the terminal.
    *s.err << s.fileName << ":" << s.line << ": error: " << EscapeForEcho(p.ToString(), 2000) << '\n';
    problems.push_back(p.ToString());
  }
  Json j = s.LineJson();
  j["file"] = s.fileName;
  j["error"] = "the level does not load";
  j["problems"] = std::move(problems);
  s.Emit(j);
}

}  // namespace

// Returns 0 when nothing failed, 1 for bad lines, a failed expectation or an error that stopped
// the script, and 2 when the run's preferences store does not open.
int RunScenarioText(std::string_view text, std::string_view fileName, const ScenarioOptions& options,
                    std::ostream& out, std::ostream& err) {
  // Before the state, so that the world's last log lines (as it goes) are still captured.
  LogCapture capture;
  ScenarioContext::State s;
  s.options = options;
  s.registry = options.registry ? options.registry : &GameRegistry();
  s.fileName = std::string(fileName);
  s.out = &out;
  s.err = &err;

  std::vector<ScriptLine> lines;
  if (!ParseScript(text, s, lines)) {
    out << "0 passed, 0 failed; nothing ran: the script has bad lines\n";
    return 1;
  }

  ScenarioContext ctx(s);
  int stoppedAt = 0;
  const std::vector<std::size_t> partner = BlockPartners(lines);
  // The passes left of each `repeat` block running, innermost last.
  std::vector<std::int64_t> passesLeft;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ScriptLine& line = lines[i];
    s.line = line.number;
    s.current = &line;
    const Command& c = *FindCommand(line.words.front());
    try {
      // The loop's own ++i follows each jump. With a count of 0, i moves to the matching end and
      // the next line run is the one after it.
      if (c.name == "repeat") {
        const std::int64_t n = ctx.ParseInt(line.words[1], 0, 1'000'000);
        if (n == 0) i = partner[i];
        else passesLeft.push_back(n);
        continue;
      }
      if (c.name == "end") {
        // Jumping to the repeat line lands on the first line of its body after ++i, so the count
        // is not pushed again. For "repeat 3" the count goes 3, 2, 1, 0 and the body runs three
        // times.
        if (--passesLeft.back() > 0) i = partner[i];
        else passesLeft.pop_back();
        continue;
      }
      c.handler(ctx, ScenarioArgs(line.words).subspan(1));
      continue;
    } catch (const StoreOptionError& e) {
      // The world could not be made, so this returns at once: there is nothing for the end steps
      // or the front end to work on.
      err << "seeker: the run's preferences store (--prefs " << EscapeForEcho(options.prefsPath, 200)
          << ") does not open: " << e.what() << '\n';
      Json j;
      j["prefs"] = options.prefsPath;
      j["error"] = e.what();
      s.Emit(j);
      out << s.passed << " passed, " << s.failed << " failed; stopped: the preferences store does not open\n";
      return 2;
    } catch (const RunStopped& e) {
      // Stopped where it was asked to (--until): what ran passed or failed as it did.
      Json j = s.LineJson();
      j["stopped"] = e.what();
      s.Emit(j);
      if (options.frontEnd && s.world) options.frontEnd->Hold(*s.world);
      // stoppedAt stays 0, so stopping on request does not by itself turn the exit code into 1.
      break;
    } catch (const LevelError& e) {
      ReportLevelError(s, e);
    } catch (const std::exception& e) {
      s.ReportError(e.what());
    }
    // What follows a bad line would run against a state the script did not mean.
    stoppedAt = line.number;
    break;
  }
  // The end steps and then the front end get the world while it is still alive; it goes with the
  // state when this function returns.
  if (s.world)
    for (auto& step : s.atEnd) step(*s.world);
  s.atEnd.clear();
  if (options.frontEnd && s.world) options.frontEnd->WorldGoing(*s.world);
  out << s.passed << " passed, " << s.failed << " failed";
  if (stoppedAt) out << "; stopped by the error at line " << stoppedAt;
  out << '\n';
  return stoppedAt || s.failed ? 1 : 0;
}

// Defined by CMake for this library.
std::filesystem::path SourceTreeRoot() { return SEEKER_SOURCE_DIR; }
std::string_view ProgramVersion() { return SEEKER_VERSION; }

// An unreadable file returns 2 before anything runs. Otherwise the path as given becomes the file
// name in the run's messages.
int RunScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                std::ostream& err) {
  std::string text;
  if (std::string why; !ReadTextFile(file, text, why)) {
    err << file.string() << ": error: cannot read the scenario file: " << why << '\n';
    return 2;
  }
  return RunScenarioText(text, file.string(), options, out, err);
}

}  // namespace seeker
