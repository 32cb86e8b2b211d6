#include "app/lib/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/lib/registry.h"
#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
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
void RegisterWindowScenarioCommands();

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

struct Command {
  std::string name;
  std::string usage;
  std::size_t minArgs = 0;
  std::size_t maxArgs = 0;
  ScenarioHandler handler;
};

std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}

void AddCommand(std::string name, std::string usage, ScenarioHandler handler) {
  for (const Command& c : CommandTable())
    if (c.name == name) throw std::logic_error("scenario command \"" + name + "\" is registered twice");
  Command c{std::move(name), std::move(usage), 0, 0, std::move(handler)};
  std::istringstream words(c.usage);
  for (std::string w; words >> w;) {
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

void RegisterBuiltinCommands();

void EnsureCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBuiltinCommands();
  RegisterAudioScenarioCommands();
  RegisterAdsScenarioCommands();
  RegisterEconomyScenarioCommands();
  RegisterDevicesScenarioCommands();
  RegisterWorldScenarioCommands();
  RegisterWindowScenarioCommands();
}

const Command* FindCommand(std::string_view name) {
  EnsureCommands();
  for (const Command& c : CommandTable())
    if (c.name == name) return &c;
  return nullptr;
}

// ------------------------------------------------------------------ script lines

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  std::vector<std::size_t> columns;  // where each word starts, 1-based
};

// The run's own store (ScenarioOptions::prefsPath, `--prefs`) does not open: a problem of how the
// run was started, not of the line that first needed the store.
class StoreOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments are echoed in messages: long or raw ones are cut and escaped.
std::string Echo(std::string_view arg) { return EscapeForEcho(arg, 60); }

// Splits on whitespace; a "quoted string" (JSON escapes) or a [bracketed array] is one word.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::vector<std::size_t>& columns,
                std::string& error) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i >= line.size()) return true;
    const std::size_t start = i;
    if (line[i] == '"' || line[i] == '[') {
      int depth = 0;
      bool inString = false;
      bool closed = false;
      for (; i < line.size() && !closed; ++i) {
        const char c = line[i];
        if (inString) {
          if (c == '\\') ++i;
          else if (c == '"') inString = false;
          if (!inString && depth == 0) closed = true;
        } else if (c == '"') {
          inString = true;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          if (--depth == 0) closed = true;
        }
      }
      if (!closed) {
        error = std::string(line[start] == '"' ? "unterminated string" : "unclosed [") + " at column " +
                std::to_string(start + 1);
        return false;
      }
      if (i < line.size() && !isSpace(line[i])) {
        error = "text right after the closing " + std::string(line[start] == '"' ? "quote" : "]") +
                " at column " + std::to_string(i + 1);
        return false;
      }
    } else {
      while (i < line.size() && !isSpace(line[i])) ++i;
    }
    words.emplace_back(line.substr(start, i - start));
    columns.push_back(start + 1);
  }
}

// ------------------------------------------------------------------ values and JSON

// A float field's value printed with the fewest digits that read back as that float.
double Tidy(double d) {
  const float f = static_cast<float>(d);
  if (!std::isfinite(f) || static_cast<double>(f) != d) return d;
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) return std::strtod(buf, nullptr);
  }
  return d;
}

std::string ComponentName(const Component& c) { return c.Owner().Path() + ":" + c.GetType().Name(); }

Json ToJson(const Value& v, const FieldType* type = nullptr) {
  switch (v.Kind()) {
    case ValueKind::Null: return nullptr;
    case ValueKind::Bool: return *v.As<bool>();
    case ValueKind::Int: {
      const std::int64_t i = *v.As<std::int64_t>();
      if (type)
        for (const EnumName& e : type->enumNames)
          if (e.value == i) return std::string(e.name);
      return i;
    }
    case ValueKind::Float: return Tidy(*v.As<double>());
    case ValueKind::String: return *v.As<std::string>();
    case ValueKind::Vector2: {
      const Vector2 p = *v.As<Vector2>();
      return Json::array({Tidy(p.x), Tidy(p.y)});
    }
    case ValueKind::Vector3: {
      const Vector3 p = *v.As<Vector3>();
      return Json::array({Tidy(p.x), Tidy(p.y), Tidy(p.z)});
    }
    case ValueKind::Quaternion: {
      const Quaternion q = *v.As<Quaternion>();
      return Json::array({Tidy(q.x), Tidy(q.y), Tidy(q.z), Tidy(q.w)});
    }
    case ValueKind::Object: return (*v.As<SceneObject*>())->Path();
    case ValueKind::Component: return ComponentName(**v.As<Component*>());
    case ValueKind::Asset: return (*v.As<Asset*>())->Name();
    case ValueKind::List: {
      Json list = Json::array();
      for (const Value& e : *v.As<ValueList>()) list.push_back(ToJson(e, type ? type->element : nullptr));
      return list;
    }
    case ValueKind::Bindings: {
      Json list = Json::array();
      for (const ClickBinding& b : *v.As<ClickBindings>()) {
        Component* target = b.target.Get();
        std::string s = (target ? ComponentName(*target) : std::string("(gone)")) + "." +
                        (b.operation ? b.operation->name : std::string("?"));
        list.push_back(std::move(s));
      }
      return list;
    }
  }
  return nullptr;
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Value FromJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<double>(u));
      return Value(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return Value(j.get<double>());
    case Json::value_t::string: return Value(j.get<std::string>());
    case Json::value_t::array: {
      ValueList list;
      for (const Json& e : j) list.push_back(FromJson(e));
      return Value(std::move(list));
    }
    default: throw ScenarioError("JSON objects are not scenario values");
  }
}

std::optional<double> AsNumber(const Value& v) {
  if (auto* i = v.As<std::int64_t>()) return static_cast<double>(*i);
  if (auto* d = v.As<double>()) return *d;
  return std::nullopt;
}

bool NumbersClose(double expected, double found) {
  if (expected == found) return true;
  return std::fabs(expected - found) <= 1e-4 * std::max({1.0, std::fabs(expected), std::fabs(found)});
}

bool ComponentsMatch(const Value& expected, std::span<const float> found) {
  auto* list = expected.As<ValueList>();
  if (!list || list->size() != found.size()) return false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    auto n = AsNumber((*list)[i]);
    if (!n || !NumbersClose(*n, found[i])) return false;
  }
  return true;
}

}  // namespace

bool ScenarioValuesMatch(const Value& expected, const Value& found, const FieldType* foundType) {
  const std::string* text = expected.As<std::string>();
  switch (found.Kind()) {
    case ValueKind::Null: return expected.IsNull();
    case ValueKind::Bool: return expected.As<bool>() && *expected.As<bool>() == *found.As<bool>();
    case ValueKind::Int: {
      const std::int64_t i = *found.As<std::int64_t>();
      if (text && foundType) {
        for (const EnumName& e : foundType->enumNames)
          if (e.name == *text) return e.value == i;
        return false;
      }
      if (auto* e = expected.As<std::int64_t>()) return *e == i;
      auto n = AsNumber(expected);
      return n && NumbersClose(*n, static_cast<double>(i));
    }
    case ValueKind::Float: {
      auto n = AsNumber(expected);
      return n && NumbersClose(*n, *found.As<double>());
    }
    case ValueKind::String: return text && *text == *found.As<std::string>();
    case ValueKind::Vector2: {
      const Vector2 p = *found.As<Vector2>();
      const float c[] = {p.x, p.y};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Vector3: {
      const Vector3 p = *found.As<Vector3>();
      const float c[] = {p.x, p.y, p.z};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Quaternion: {
      const Quaternion q = *found.As<Quaternion>();
      const float c[] = {q.x, q.y, q.z, q.w};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Object: return text && *text == (*found.As<SceneObject*>())->Path();
    case ValueKind::Component: {
      const Component& c = **found.As<Component*>();
      return text && (*text == c.Owner().Path() || *text == ComponentName(c));
    }
    case ValueKind::Asset: {
      const std::string& name = (*found.As<Asset*>())->Name();
      return text && (*text == name || (text->size() > name.size() && text->ends_with("/" + name)));
    }
    case ValueKind::List: {
      auto* want = expected.As<ValueList>();
      const ValueList& got = *found.As<ValueList>();
      if (!want || want->size() != got.size()) return false;
      const FieldType* element = foundType ? foundType->element : nullptr;
      for (std::size_t i = 0; i < got.size(); ++i)
        if (!ScenarioValuesMatch((*want)[i], got[i], element)) return false;
      return true;
    }
    case ValueKind::Bindings: return ToJson(expected) == ToJson(found);
  }
  return false;
}

// ------------------------------------------------------------------ the run

struct ScenarioContext::State {
  ScenarioOptions options;
  const ComponentRegistry* registry = nullptr;
  std::string fileName;
  int line = 0;
  const ScriptLine* current = nullptr;  // the line running, for columns
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::unique_ptr<World> world;
  int passed = 0;
  int failed = 0;
  // Log lines captured since the last `log` or `expect-log`.
  std::vector<LogLine> logWindow;

  Json LineJson() const { return Json{{"line", line}}; }
  // Flushed line by line: what ran is on record even if the process then dies.
  void Emit(const Json& j) const { *out << Dump(j) << '\n' << std::flush; }
  void ReportError(const std::string& raw) const {
    // Handlers echo their arguments; a huge or raw one must not flood or garble the terminal.
    const std::string message = EscapeForEcho(raw, 2000);
    *err << fileName << ":" << line << ": error: " << message << '\n';
    Json j = LineJson();
    j["file"] = fileName;
    j["error"] = message;
    Emit(j);
  }
  // The column in the running line where `arg` (a view into one of its words) starts, or 0.
  std::size_t ColumnOf(std::string_view arg) const {
    if (!current) return 0;
    for (std::size_t k = 0; k < current->words.size(); ++k) {
      const std::string& w = current->words[k];
      if (arg.data() >= w.data() && arg.data() <= w.data() + w.size())
        return current->columns[k] + static_cast<std::size_t>(arg.data() - w.data());
    }
    return 0;
  }
  // Opening a store may report on the log (a damaged file moved aside): the person running
  // the script hears of it on stderr as a demo would tell them, and the log window keeps it.
  template <typename Open>
  void TellingStoreNotices(Open open) {
    TakeLog();
    const std::size_t before = logWindow.size();
    open();
    TakeLog();
    for (std::size_t i = before; i < logWindow.size(); ++i)
      if (logWindow[i].level != LogLevel::Info)
        *err << "[" << LogLevelName(logWindow[i].level) << "] " << logWindow[i].text << '\n';
  }
  void TakeLog() {
    for (LogLine& l : Log::TakeCaptured()) logWindow.push_back(std::move(l));
  }
};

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

Value ScenarioContext::ParseValue(std::string_view arg) const {
  // Checked first: the parser would throw its own error for a huge number, and values nested
  // without bound would exhaust the stack when converted.
  if (std::optional<JsonTextProblem> bad = CheckJsonText(arg)) {
    const std::size_t column = state_.ColumnOf(arg);
    throw ScenarioError("not a JSON value" +
                        (column ? " at column " + std::to_string(column + bad->column - 1) : std::string()) + ": " +
                        bad->message);
  }
  Json j;
  try {
    j = Json::parse(arg);
  } catch (const Json::exception&) {
    throw ScenarioError("not a JSON value: " + Echo(arg) + " (write strings in double quotes)");
  }
  return FromJson(j);
}

std::string ScenarioContext::ParseText(std::string_view arg) const {
  if (arg.empty() || arg.front() != '"') return std::string(arg);
  Value v = ParseValue(arg);
  return *v.As<std::string>();
}

std::int64_t ScenarioContext::ParseInt(std::string_view arg, std::int64_t min, std::int64_t max) const {
  Value v = ParseValue(arg);
  auto* i = v.As<std::int64_t>();
  if (!i) throw ScenarioError("expected an integer, got " + Echo(arg));
  if (*i < min || *i > max)
    throw ScenarioError(Echo(arg) + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) +
                        "]");
  return *i;
}

double ScenarioContext::ParseNumber(std::string_view arg) const {
  auto n = AsNumber(ParseValue(arg));
  if (!n) throw ScenarioError("expected a number, got " + Echo(arg));
  return *n;
}

namespace {
std::string NotFound(ScenarioContext& ctx, std::string_view path, const std::string& error) {
  std::string message = error.empty() ? "no object \"" + std::string(path) + "\"" : error;
  if (ctx.GetWorld().LevelFile().empty()) message += " (no level is loaded)";
  return message;
}
}  // namespace

SceneObject& ScenarioContext::FindObject(std::string_view path) {
  std::string error;
  Value v = ResolveReference(GetScene(), Registry(), path, &error);
  if (auto* o = v.As<SceneObject*>(); o && *o) return **o;
  if (auto* c = v.As<Component*>(); c && *c) return (*c)->Owner();
  throw ScenarioError(NotFound(*this, path, error));
}

Component& ScenarioContext::FindComponent(std::string_view reference) {
  if (reference.find(':') == std::string_view::npos)
    throw ScenarioError("expected PATH:Type for a component, got " + std::string(reference));
  std::string error;
  Value v = ResolveReference(GetScene(), Registry(), reference, &error);
  if (auto* c = v.As<Component*>(); c && *c) return **c;
  throw ScenarioError(NotFound(*this, reference, error));
}

Component* ScenarioContext::ComponentOfType(const SceneObject& object, const ComponentType& type) {
  for (const auto& c : object.Components())
    if (c->IsAlive() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

std::optional<Value> ScenarioContext::Convert(const FieldType& type, const Value& parsed, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<Value> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  const std::string* text = parsed.As<std::string>();
  const std::string want = TypeNameOf(type);
  switch (type.kind) {
    case ValueKind::Int:
      if (text && !type.enumNames.empty()) {
        for (const EnumName& e : type.enumNames)
          if (e.name == *text) return Value(e.value);
        std::string names;
        for (const EnumName& e : type.enumNames) names += (names.empty() ? "" : ", ") + std::string(e.name);
        return fail("\"" + *text + "\" is not a " + want + " (" + names + ")");
      }
      break;
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Quaternion: {
      const std::size_t n = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
      auto* list = parsed.As<ValueList>();
      float c[4] = {};
      bool fits = list && list->size() == n;
      for (std::size_t i = 0; fits && i < n; ++i) {
        auto x = AsNumber((*list)[i]);
        fits = x.has_value();
        if (fits) c[i] = static_cast<float>(*x);
      }
      if (!fits)
        return fail("expected " + want + " as an array of " + std::to_string(n) + " numbers, got " +
                    Dump(ToJson(parsed)));
      if (n == 2) return Value(Vector2{c[0], c[1]});
      if (n == 3) return Value(Vector3{c[0], c[1], c[2]});
      return Value(Quaternion{c[0], c[1], c[2], c[3]});
    }
    case ValueKind::Object:
      if (text) {
        std::string error;
        Value v = ResolveReference(GetScene(), Registry(), *text, &error);
        if (auto* o = v.As<SceneObject*>(); o && *o) return v;
        return fail(error.empty() ? "no object \"" + *text + "\"" : error);
      }
      break;
    case ValueKind::Component:
      if (text) {
        std::string error;
        Value v = ResolveReference(GetScene(), Registry(), *text, &error);
        const ComponentType* required = type.component ? type.component() : nullptr;
        if (auto* o = v.As<SceneObject*>(); o && *o) {
          if (!required) return fail("write \"" + *text + ":Type\" for a component");
          if (Component* c = ComponentOfType(**o, *required)) return Value(c);
          return fail("\"" + *text + "\" has no " + want);
        }
        if (auto* c = v.As<Component*>(); c && *c) {
          if (required && !(*c)->GetType().IsA(*required)) return fail("\"" + *text + "\" is not a " + want);
          return v;
        }
        return fail(error.empty() ? "no component \"" + *text + "\"" : error);
      }
      break;
    case ValueKind::Asset:
      if (text) {
        IAssets* assets = GetWorld().GetHost().Find<IAssets>();
        Asset* a = assets ? assets->Find(*text) : nullptr;
        if (!a) return fail("no asset \"" + *text + "\" (write Folder/Name)");
        if (!type.assetType.empty() && !a->IsA(type.assetType))
          return fail("\"" + *text + "\" is not a " + want);
        return Value(a);
      }
      break;
    case ValueKind::List:
      if (auto* list = parsed.As<ValueList>(); list && type.element) {
        ValueList out;
        for (std::size_t i = 0; i < list->size(); ++i) {
          std::string reason;
          auto e = Convert(*type.element, (*list)[i], &reason);
          if (!e) return fail("entry " + std::to_string(i) + ": " + reason);
          out.push_back(std::move(*e));
        }
        return Value(std::move(out));
      }
      break;
    case ValueKind::Bindings: return fail("click bindings cannot be written by a scenario");
    default: break;
  }
  if (!Accepts(type, parsed)) return fail("expected " + want + ", got " + Dump(ToJson(parsed)));
  return parsed;
}

namespace {

// ------------------------------------------------------------------ members

enum class Flag { None, Active, ActiveInHierarchy, Enabled };

struct Member {
  SceneObject* object = nullptr;
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  Flag flag = Flag::None;
  std::string name;  // "Path:Type.member" or "Path.active"

  const FieldType* Type() const { return field ? field->type : &Reflect<bool>::Type(); }
  Value Get() const {
    switch (flag) {
      case Flag::Active: return Value(object->ActiveSelf());
      case Flag::ActiveInHierarchy: return Value(object->ActiveInHierarchy());
      case Flag::Enabled: return Value(component->Enabled());
      case Flag::None: break;
    }
    return field->get(*component);
  }
};

std::string MemberList(const ComponentType& type) {
  std::string names;
  for (const FieldInfo& f : type.Fields()) names += (names.empty() ? "" : ", ") + f.name;
  return names.empty() ? "none" : names;
}

Member ResolveMember(ScenarioContext& ctx, std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    throw ScenarioError("expected OBJECT[:Component].member, got " + std::string(text));
  const std::string_view target = text.substr(0, dot);
  const std::string memberName(text.substr(dot + 1));
  Member m;
  if (target.find(':') != std::string_view::npos) {
    m.component = &ctx.FindComponent(target);
    m.object = &m.component->Owner();
    m.field = m.component->GetType().FindField(memberName);
    if (!m.field && memberName == "enabled") m.flag = Flag::Enabled;
    if (!m.field && m.flag == Flag::None)
      throw ScenarioError(ComponentName(*m.component) + " has no member \"" + memberName +
                          "\" (members: " + MemberList(m.component->GetType()) + ", enabled)");
    m.name = ComponentName(*m.component) + "." + memberName;
    return m;
  }
  m.object = &ctx.FindObject(target);
  m.name = m.object->Path() + "." + memberName;
  if (memberName == "active") {
    m.flag = Flag::Active;
    return m;
  }
  if (memberName == "activeInHierarchy") {
    m.flag = Flag::ActiveInHierarchy;
    return m;
  }
  std::vector<Component*> having;
  for (const auto& c : m.object->Components())
    if (c->IsAlive() && c->GetType().FindField(memberName)) having.push_back(c.get());
  if (having.empty()) {
    std::string types;
    for (const auto& c : m.object->Components()) types += (types.empty() ? "" : ", ") + c->GetType().Name();
    throw ScenarioError("no component of " + m.object->Path() + " has a member \"" + memberName +
                        "\" (components: " + (types.empty() ? "none" : types) + ")");
  }
  if (having.size() > 1) {
    std::string names;
    for (Component* c : having) names += (names.empty() ? "" : ", ") + ComponentName(*c);
    throw ScenarioError("several components of " + m.object->Path() + " have a member \"" + memberName +
                        "\": " + names + "; name one as OBJECT:Type." + memberName);
  }
  m.component = having.front();
  m.field = m.component->GetType().FindField(memberName);
  m.name = ComponentName(*m.component) + "." + memberName;
  return m;
}

LogLevel ParseLevel(std::string_view word) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (LogLevelName(l) == word) return l;
  throw ScenarioError("log level must be info, warning or error, got " + std::string(word));
}

// A store keeps ints and strings apart and reads a key of the other kind as the default:
// two different defaults tell which kind a key holds.
Value ReadPreference(IPreferences& prefs, const std::string& key) {
  if (!prefs.HasKey(key)) return Value();
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  const std::int32_t a = prefs.GetInt(key, lo);
  if (a == prefs.GetInt(key, hi)) return Value(static_cast<std::int64_t>(a));
  return Value(prefs.GetString(key, ""));
}

// ------------------------------------------------------------------ built-in commands

// Enumeration fields print by name, as level files write them.
Value WithEnumNames(const Value& v, const FieldType* type) {
  if (!type) return v;
  if (auto* i = v.As<std::int64_t>()) {
    for (const EnumName& e : type->enumNames)
      if (e.value == *i) return Value(std::string(e.name));
  }
  if (auto* list = v.As<ValueList>(); list && type->element && type->element->kind == ValueKind::Int) {
    ValueList out;
    for (const Value& e : *list) out.push_back(WithEnumNames(e, type->element));
    return Value(std::move(out));
  }
  return v;
}

std::string SleepTimeoutName(int timeout) {
  if (timeout == SleepTimeout::NeverSleep) return "never";
  if (timeout == SleepTimeout::SystemSetting) return "system";
  return std::to_string(timeout);
}

void ExpectLogLine(ScenarioContext& ctx, ScenarioArgs args, bool wantLine) {
  const LogLevel level = ParseLevel(args[0]);
  const std::string text = ctx.ParseText(args[1]);
  std::vector<LogLine>& window = ctx.LogWindow();
  const LogLine* match = nullptr;
  std::size_t matchIndex = 0;
  ValueList ofLevel;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const LogLine& l = window[i];
    if (l.level != level) continue;
    ofLevel.push_back(Value(l.text));
    if (!match && l.text.find(text) != std::string::npos) {
      match = &l;
      matchIndex = i;
    }
  }
  const std::string what =
      std::string(wantLine ? "log " : "no log ") + std::string(LogLevelName(level)) + " " + Dump(Json(text));
  if (wantLine) {
    const Value found = match ? Value(match->text) : Value(std::move(ofLevel));
    ctx.Expect(match != nullptr, what, Value(text), found);
    // The window goes on after the matched line, so that lines written together
    // can be checked one after another, in order.
    if (match) {
      window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(matchIndex) + 1);
    } else {
      window.clear();
    }
  } else {
    ctx.Expect(match == nullptr, what, Value("no such line"), match ? Value(match->text) : Value());
  }
}

void PrintTree(ScenarioContext& ctx, const SceneObject& o) {
  if (!o.IsAlive()) return;
  ValueList components;
  for (const auto& c : o.Components()) {
    if (!c->IsAlive()) continue;
    components.push_back(Value(c->GetType().Name() + (c->Enabled() ? "" : " (disabled)")));
  }
  std::vector<std::pair<std::string, Value>> fields = {{"object", Value(o.Path())},
                                                       {"active", Value(o.ActiveSelf())},
                                                       {"activeInHierarchy", Value(o.ActiveInHierarchy())},
                                                       {"components", Value(std::move(components))}};
  if (o.IsTemplate()) fields.emplace_back("template", Value(true));
  ctx.Print(fields);
  for (const SceneObject* child : o.Children()) PrintTree(ctx, *child);
}

void RegisterBuiltinCommands() {
  AddCommand("level", "PATH", [](ScenarioContext& ctx, ScenarioArgs args) {
    std::filesystem::path file = ctx.ParseText(args[0]);
    if (file.is_relative()) file = ctx.Options().dataRoot / file;
    if (!std::filesystem::is_regular_file(file)) throw ScenarioError("no level file " + file.string());
    ctx.GetWorld().LoadLevel(file);
  });

  AddCommand("seed", "N", [](ScenarioContext& ctx, ScenarioArgs args) {
    const auto seed = ctx.ParseInt(args[0], 0, std::numeric_limits<std::int64_t>::max());
    ctx.GetWorld().SetSeed(static_cast<std::uint64_t>(seed));
  });

  AddCommand("prefs", "PATH|:memory:", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.OpenPreferences(ctx.ParseText(args[0]));
  });

  AddCommand("frames", "N [DT]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const auto n = ctx.ParseInt(args[0], 0, 100'000'000);
    const double dt = args.size() > 1 ? ctx.ParseNumber(args[1]) : 1.0 / 60.0;
    if (!std::isfinite(dt) || dt < 0) throw ScenarioError("DT must be a number of seconds >= 0, got " + args[1]);
    World& world = ctx.GetWorld();
    ScenarioFrontEnd* frontEnd = ctx.Options().frontEnd;
    for (std::int64_t i = 0; i < n; ++i) {
      if (frontEnd)
        frontEnd->Frame(world, static_cast<float>(dt));
      else
        world.Frame(static_cast<float>(dt));
    }
  });

  AddCommand("call", "OBJECT[:Component] Operation [ARG...]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string target(args[0]);
    const std::string& opName = args[1];
    Component* component = nullptr;
    if (target.find(':') != std::string::npos) {
      component = &ctx.FindComponent(target);
      if (component->GetType().OperationsNamed(opName).empty()) {
        std::string ops;
        for (const OperationInfo& o : component->GetType().Operations())
          if (ops.find(o.name) == std::string::npos) ops += (ops.empty() ? "" : ", ") + o.name;
        throw ScenarioError(ComponentName(*component) + " has no operation \"" + opName +
                            "\" (operations: " + (ops.empty() ? "none" : ops) + ")");
      }
    } else {
      SceneObject& object = ctx.FindObject(target);
      std::vector<Component*> having;
      for (const auto& c : object.Components())
        if (c->IsAlive() && !c->GetType().OperationsNamed(opName).empty()) having.push_back(c.get());
      if (having.empty())
        throw ScenarioError("no component of " + object.Path() + " has an operation \"" + opName + "\"");
      if (having.size() > 1) {
        std::string names;
        for (Component* c : having) names += (names.empty() ? "" : ", ") + ComponentName(*c);
        throw ScenarioError("several components of " + object.Path() + " have an operation \"" + opName +
                            "\": " + names + "; name one as OBJECT:Type");
      }
      component = having.front();
    }

    std::vector<Value> parsed;
    for (std::size_t i = 2; i < args.size(); ++i) parsed.push_back(ctx.ParseValue(args[i]));
    std::string reasons;
    for (const OperationInfo* op : component->GetType().OperationsNamed(opName)) {
      std::string signature = op->name + "(";
      for (std::size_t i = 0; i < op->parameters.size(); ++i)
        signature += (i ? ", " : "") + TypeNameOf(*op->parameters[i]);
      signature += ")";
      if (op->parameters.size() != parsed.size()) {
        reasons += "; " + signature + " takes " + std::to_string(op->parameters.size()) + " argument(s)";
        continue;
      }
      std::vector<Value> arguments;
      std::string why;
      for (std::size_t i = 0; i < parsed.size(); ++i) {
        auto v = ctx.Convert(*op->parameters[i], parsed[i], &why);
        if (!v) {
          why = "argument " + std::to_string(i + 1) + ": " + why;
          break;
        }
        arguments.push_back(std::move(*v));
      }
      if (arguments.size() != parsed.size()) {
        reasons += "; " + signature + " " + why;
        continue;
      }
      Value result;
      std::string error;
      if (!InvokeOperation(*component, *op, arguments, &result, &error)) throw ScenarioError(error);
      if (!result.IsNull())
        ctx.Print({{"call", Value(ComponentName(*component) + "." + opName)}, {"result", result}});
      return;
    }
    throw ScenarioError("no overload of " + ComponentName(*component) + "." + opName +
                        " accepts these arguments" + reasons);
  });

  AddCommand("click", "OBJECT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ctx.FindObject(args[0]);
    auto* button = object.GetComponent<Button>();
    if (!button) throw ScenarioError(object.Path() + " has no Button");
    // Click() refuses for these same two reasons; checking first says which.
    const char* refused = !button->Interactable()         ? "not interactable"
                          : !button->IsActiveAndEnabled() ? "inactive"
                                                          : nullptr;
    if (refused) {
      ctx.Print({{"click", Value(object.Path())}, {"pressed", Value(false)}, {"refused", Value(refused)}});
      return;
    }
    button->Click();
    ctx.Print({{"click", Value(object.Path())}, {"pressed", Value(true)}});
  });

  AddCommand("get", "OBJECT[:Component].member", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[0]);
    ctx.Print({{"get", Value(m.name)}, {"value", WithEnumNames(m.Get(), m.Type())}});
  });

  AddCommand("set", "OBJECT[:Component].member VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[0]);
    const Value parsed = ctx.ParseValue(args[1]);
    if (m.flag == Flag::ActiveInHierarchy)
      throw ScenarioError(m.name + " is read-only; set OBJECT.active instead");
    if (m.flag != Flag::None) {
      auto* b = parsed.As<bool>();
      if (!b) throw ScenarioError(m.name + " takes true or false, got " + args[1]);
      if (m.flag == Flag::Active) m.object->SetActive(*b);
      else m.component->SetEnabled(*b);
      return;
    }
    if (m.field->isPrivate) throw ScenarioError(m.name + " is private state; scenarios only read it");
    std::string why;
    auto v = ctx.Convert(*m.field->type, parsed, &why);
    if (!v) throw ScenarioError(m.name + ": " + why);
    if (!m.field->set(*m.component, *v)) throw ScenarioError(m.name + " does not take " + args[1]);
  });

  AddCommand("expect", "OBJECT[:Component].member VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[0]);
    const Value expected = ctx.ParseValue(args[1]);
    const Value found = m.Get();
    ctx.Expect(ScenarioValuesMatch(expected, found, m.Type()), m.name, expected, found, m.Type());
  });

  AddCommand("prefs-get", "KEY", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string key = ctx.ParseText(args[0]);
    ctx.Print({{"prefs-get", Value(key)}, {"value", ReadPreference(ctx.GetWorld().Preferences(), key)}});
  });

  AddCommand("prefs-set", "KEY VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string key = ctx.ParseText(args[0]);
    const Value v = ctx.ParseValue(args[1]);
    IPreferences& prefs = ctx.GetWorld().Preferences();
    if (auto* s = v.As<std::string>()) {
      prefs.SetString(key, *s);
    } else if (auto* i = v.As<std::int64_t>();
               i && *i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max()) {
      prefs.SetInt(key, static_cast<std::int32_t>(*i));
    } else {
      throw ScenarioError("a preference is a 32-bit integer or a \"string\", got " + args[1]);
    }
  });

  AddCommand("prefs-expect", "KEY VALUE|missing", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string key = ctx.ParseText(args[0]);
    const Value found = ReadPreference(ctx.GetWorld().Preferences(), key);
    const std::string what = "prefs " + key;
    if (args[1] == "missing") {
      ctx.Expect(found.IsNull(), what, Value("missing"), found);
      return;
    }
    const Value expected = ctx.ParseValue(args[1]);
    if (expected.IsNull()) throw ScenarioError("write missing for a key that should be absent");
    // Stored values are exact: an int never matches a string, nor 12 a 12.0.
    const bool same = expected.Kind() == found.Kind() && ScenarioValuesMatch(expected, found);
    ctx.Expect(same, what, expected, found.IsNull() ? Value("missing") : found);
  });

  AddCommand("log", "", [](ScenarioContext& ctx, ScenarioArgs) {
    for (const LogLine& l : ctx.LogWindow())
      ctx.Print({{"log", Value(std::string(LogLevelName(l.level)))}, {"text", Value(l.text)}});
    ctx.LogWindow().clear();
  });

  AddCommand("expect-log", "LEVEL TEXT", [](ScenarioContext& ctx, ScenarioArgs args) {
    ExpectLogLine(ctx, args, true);
  });

  AddCommand("expect-no-log", "LEVEL TEXT", [](ScenarioContext& ctx, ScenarioArgs args) {
    ExpectLogLine(ctx, args, false);
  });

  AddCommand("reload", "", [](ScenarioContext& ctx, ScenarioArgs) {
    World& world = ctx.GetWorld();
    if (world.LevelFile().empty()) throw ScenarioError("reload needs a level: write a level line first");
    world.Reload();
  });

  AddCommand("tree", "", [](ScenarioContext& ctx, ScenarioArgs) {
    Scene& scene = ctx.GetScene();
    for (const SceneObject* root : scene.Roots()) PrintTree(ctx, *root);
    for (const SceneObject* root : scene.TemplateRoots()) PrintTree(ctx, *root);
  });

  // Objects made at run time (loop and one-shot sound objects) come and go; this
  // checks them without naming a path that may no longer resolve.
  AddCommand("expect-children", "OBJECT NAMES", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ctx.FindObject(args[0]);
    const Value want = ctx.ParseValue(args[1]);
    const auto* list = want.As<ValueList>();
    if (!list) throw ScenarioError("NAMES is an array of \"names\", got " + args[1]);
    for (const Value& v : *list)
      if (!v.As<std::string>()) throw ScenarioError("NAMES is an array of \"names\", got " + args[1]);
    ValueList found;
    for (const SceneObject* child : object.Children())
      if (child->IsAlive()) found.push_back(Value(child->Name()));
    const Value foundValue(std::move(found));
    ctx.Expect(ScenarioValuesMatch(want, foundValue), "children of " + object.Path(), want, foundValue);
  });

  AddCommand("get-time", "", [](ScenarioContext& ctx, ScenarioArgs) {
    const Time& t = ctx.GetScene().GetTime();
    // Game time is 32-bit seconds; the scene sums it in double.
    ctx.Print({{"time", Value(static_cast<float>(t.time))},
               {"unscaledTime", Value(static_cast<float>(t.unscaledTime))},
               {"realtime", Value(static_cast<float>(t.realtime))},
               {"timeScale", Value(t.timeScale)},
               {"frameCount", Value(t.frameCount)}});
  });

  // The phone's settable state: the screen's sleep timeout (seconds, or
  // "never" / "system") and the orientation.
  AddCommand("device", "", [](ScenarioContext& ctx, ScenarioArgs) {
    const DeviceState& d = ctx.GetWorld().Device();
    ctx.Print({{"sleepTimeout", Value(SleepTimeoutName(d.sleepTimeout))},
               {"orientation", Value(static_cast<int>(d.orientation))},
               {"screenWidth", Value(d.screenWidth)},
               {"screenHeight", Value(d.screenHeight)}});
  });

  AddCommand("expect-sleep", "never|system|SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string want = ctx.ParseText(args[0]);
    const std::string found = SleepTimeoutName(ctx.GetWorld().Device().sleepTimeout);
    ctx.Expect(want == found, "sleep timeout", Value(want), Value(found));
  });

  AddCommand("set-timescale", "VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.GetScene().GetTime().timeScale = static_cast<float>(ctx.ParseNumber(args[0]));
  });

  AddCommand("expect-timescale", "VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Value expected(ctx.ParseNumber(args[0]));
    const Value found(ctx.GetScene().GetTime().timeScale);
    ctx.Expect(ScenarioValuesMatch(expected, found), "timeScale", expected, found);
  });
}

}  // namespace

std::vector<LogLine>& ScenarioContext::LogWindow() {
  state_.TakeLog();
  return state_.logWindow;
}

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

// Checks every line's words and command before anything runs.
bool ParseScript(std::string_view text, ScenarioContext::State& s, std::vector<ScriptLine>& lines) {
  bool ok = true;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    const std::size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || raw[first] == '#') continue;

    ScriptLine line{number, {}};
    std::string problem;
    s.line = number;
    if (!SplitWords(raw, line.words, line.columns, problem)) {
      s.ReportError(problem);
      ok = false;
      continue;
    }
    const Command* c = FindCommand(line.words.front());
    const std::size_t n = line.words.size() - 1;
    if (!c) {
      s.ReportError("unknown command \"" + Echo(line.words.front()) + "\"");
      ok = false;
    } else if (n < c->minArgs || n > c->maxArgs) {
      s.ReportError("wrong number of arguments; usage: " + c->name + (c->usage.empty() ? "" : " ") + c->usage);
      ok = false;
    } else {
      lines.push_back(std::move(line));
    }
  }
  return ok;
}

}  // namespace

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
  for (const ScriptLine& line : lines) {
    s.line = line.number;
    s.current = &line;
    const Command& c = *FindCommand(line.words.front());
    try {
      c.handler(ctx, ScenarioArgs(line.words).subspan(1));
      continue;
    } catch (const StoreOptionError& e) {
      err << "seeker: the run's preferences store (--prefs " << EscapeForEcho(options.prefsPath, 200)
          << ") does not open: " << e.what() << '\n';
      Json j;
      j["prefs"] = options.prefsPath;
      j["error"] = e.what();
      s.Emit(j);
      out << s.passed << " passed, " << s.failed << " failed; stopped: the preferences store does not open\n";
      return 2;
    } catch (const LevelError& e) {
      ReportLevelError(s, e);
    } catch (const std::exception& e) {
      s.ReportError(e.what());
    }
    // What follows a bad line would run against a state the script did not mean.
    stoppedAt = line.number;
    break;
  }
  if (options.frontEnd && s.world) options.frontEnd->WorldGoing(*s.world);
  out << s.passed << " passed, " << s.failed << " failed";
  if (stoppedAt) out << "; stopped by the error at line " << stoppedAt;
  out << '\n';
  return stoppedAt || s.failed ? 1 : 0;
}

// Defined by CMake for this library.
std::filesystem::path SourceTreeRoot() { return SEEKER_SOURCE_DIR; }
std::string_view ProgramVersion() { return SEEKER_VERSION; }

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
