/*
 * Registers the general script commands: they load a level, run frames, call operations, read and
 * write members, and check results. Each is a lambda that gets the ScenarioContext and the words
 * after the command's name. Bad input throws ScenarioError, while a check that does not hold is
 * reported through ctx.Expect. Commands about a member go through ResolveMember, whose Member then
 * reads the value and gives its type for printing and comparing. State that must outlive a line
 * sits in the context: expect-kept needs an earlier keep, expect-raised an earlier record-event,
 * and the log commands share one window of lines.
 */
#include "app/lib/scenario_parts.h"

#include <filesystem>

#include "app/lib/registry.h"
#include "core/kernel/callback.h"
#include "core/components/ui.h"
#include "core/services/device_state.h"
#include "host/level_loader.h"
#include "host/preferences.h"
#include "host/replay.h"
#include "host/value_conversion.h"

namespace seeker {

using namespace scenario_detail;

namespace {

// A reference that does not resolve in a scene with no level says so.
std::string NotFoundIn(ScenarioContext& ctx, std::string message) {
  if (ctx.GetWorld().LevelFile().empty()) message += " (no level is loaded)";
  return message;
}

// The members a command reads or writes: OBJECT:Type.field, OBJECT.field when one component
// has it, and the object's and component's switches.
enum class Flag {
  // Stands for a reflected field; Member::field is set in that case.
  None,
  Active,
  ActiveInHierarchy,
  Enabled,
  // Order matters from here on: IsTransform() takes Position and everything after it for a
  // transform property. A new switch that is not one belongs above this entry.
  Position,
  LocalPosition,
  Rotation,
  LocalRotation,
  EulerAngles,
  LocalEulerAngles,
  LocalScale,
  LossyScale
};

// The transform's properties every object has, read as the game reads them (rotations in
// degrees as Euler angles, or as quaternions).
constexpr std::pair<std::string_view, Flag> kTransformMembers[] = {
    {"position", Flag::Position},           {"localPosition", Flag::LocalPosition},
    {"rotation", Flag::Rotation},           {"localRotation", Flag::LocalRotation},
    {"eulerAngles", Flag::EulerAngles},     {"localEulerAngles", Flag::LocalEulerAngles},
    {"localScale", Flag::LocalScale},       {"lossyScale", Flag::LossyScale}};

// What ResolveMember found. Either field is set and flag is None, or field is null and flag says
// what to read. The component stays null for the object's own switches and for transform
// properties. The pointers are borrowed and meant for the one command that resolved them.
struct Member {
  SceneObject* object = nullptr;
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  Flag flag = Flag::None;
  std::string name;  // "Path:Type.member" or "Path.active"

  bool IsTransform() const { return flag >= Flag::Position; }
  // The two quaternion flags must be tested before IsTransform(), which is true for them as well
  // and would call them Vector3. What is left at the end are the three switches, all bool.
  const FieldType* Type() const {
    if (field) return field->type;
    if (flag == Flag::Rotation || flag == Flag::LocalRotation) return &Reflect<Quaternion>::Type();
    if (IsTransform()) return &Reflect<Vector3>::Type();
    return &Reflect<bool>::Type();
  }
  // Reads the live object on each call, so a caller that both compares and reports a value reads
  // it once and keeps it.
  Value Get() const {
    const Transform& t = object->GetTransform();
    switch (flag) {
      case Flag::Active: return Value(object->ActiveSelf());
      case Flag::ActiveInHierarchy: return Value(object->ActiveInHierarchy());
      case Flag::Enabled: return Value(component->Enabled());
      case Flag::Position: return Value(t.Position());
      case Flag::LocalPosition: return Value(t.LocalPosition());
      case Flag::Rotation: return Value(t.Rotation());
      case Flag::LocalRotation: return Value(t.LocalRotation());
      case Flag::EulerAngles: return Value(t.Rotation().EulerAngles());
      case Flag::LocalEulerAngles: return Value(t.LocalRotation().EulerAngles());
      case Flag::LocalScale: return Value(t.LocalScale());
      case Flag::LossyScale: return Value(t.LossyScale());
      case Flag::None: break;
    }
    // Only Flag::None gets here, and ResolveMember returns that only with both field and component
    // set.
    return field->get(*component);
  }
};

std::string MemberList(const ComponentType& type) {
  std::string names;
  for (const FieldInfo& f : type.Fields()) names += (names.empty() ? "" : ", ") + f.name;
  return names.empty() ? "none" : names;
}

// Splits at the last dot, so an object's path may hold dots itself: Door.v2:Lock.open gives the
// target Door.v2:Lock and the member open. Without a component, the object's switches and the
// transform properties are tried before component fields. A component's own field named position
// is therefore reached only by naming the component.
Member ResolveMember(ScenarioContext& ctx, std::string_view text) {
  const std::size_t dot = text.rfind('.');
  // Refuses text with no dot, with nothing before it or with nothing after it: Door, .open and
  // Door. all fail here.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    throw ScenarioError("expected OBJECT[:Component].member, got " + std::string(text));
  const std::string_view target = text.substr(0, dot);
  const std::string memberName(text.substr(dot + 1));
  Member m;
  if (target.find(':') != std::string_view::npos) {
    m.component = &ctx.FindComponent(target);
    m.object = &m.component->Owner();
    m.field = m.component->GetType().FindField(memberName);
    // A reflected field named enabled wins; the component's switch is used only when the type has
    // no such field.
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
  // These names resolve without looking at any component, so they can never be ambiguous.
  for (const auto& [name, flag] : kTransformMembers)
    if (memberName == name) {
      m.flag = flag;
      return m;
    }
  // Collects each living component with such a field, not just the first, so that two candidates
  // end in an error that names them and no silent choice is made.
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

// Compares with the names LogLevelName gives, so scripts use the same words that the log command
// prints.
LogLevel ParseLevel(std::string_view word) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (LogLevelName(l) == word) return l;
  throw ScenarioError("log level must be info, warning or error, got " + std::string(word));
}

// A store keeps ints and strings apart and reads a key of the other kind as the default:
// two different defaults tell which kind a key holds.
Value ReadPreference(IPreferences& prefs, const std::string& key) {
  // A null value stands for a missing key; prefs-expect relies on that.
  if (!prefs.HasKey(key)) return Value();
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  const std::int32_t a = prefs.GetInt(key, lo);
  // A key holding 7 reads as 7 both times. A string key gives back each default in turn, so the
  // two reads differ and it is read as a string. A stored int equal to lo still passes, since the
  // second read returns it too.
  if (a == prefs.GetInt(key, hi)) return Value(static_cast<std::int64_t>(a));
  return Value(prefs.GetString(key, ""));
}

// Enumeration fields print by name, as level files write them.
Value WithEnumNames(const Value& v, const FieldType* type) {
  if (!type) return v;
  if (auto* i = v.As<std::int64_t>()) {
    // A number without a name falls through and is printed as the number it is.
    for (const EnumName& e : type->enumNames)
      if (e.value == *i) return Value(std::string(e.name));
  }
  // Lists of enumerations are converted element by element, each with the list's element type.
  if (auto* list = v.As<ValueList>(); list && type->element && type->element->kind == ValueKind::Int) {
    ValueList out;
    for (const Value& e : *list) out.push_back(WithEnumNames(e, type->element));
    return Value(std::move(out));
  }
  return v;
}

// Device and expect-sleep both go through this, so what one prints can be written in the other: a
// timeout of 30 seconds is the text 30.
std::string SleepTimeoutName(int timeout) {
  if (timeout == SleepTimeout::NeverSleep) return "never";
  if (timeout == SleepTimeout::SystemSetting) return "system";
  return std::to_string(timeout);
}

// Serves both log checks, and they treat the window differently: a wanted line uses up the window
// as far as the match, an unwanted one leaves the window as it was.
void ExpectLogLine(ScenarioContext& ctx, ScenarioArgs args, bool wantLine) {
  const LogLevel level = ParseLevel(args[0]);
  const std::string text = ctx.ParseText(args[1]);
  std::vector<LogLine>& window = ctx.LogWindow();
  const LogLine* match = nullptr;
  std::size_t matchIndex = 0;
  // Lines of the asked level, shown as the found value when none of them matches.
  ValueList ofLevel;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const LogLine& l = window[i];
    if (l.level != level) continue;
    ofLevel.push_back(Value(l.text));
    // The first line containing the text wins. It is a plain substring search, so case and spaces
    // count.
    if (!match && l.text.find(text) != std::string::npos) {
      match = &l;
      matchIndex = i;
    }
  }
  const std::string what =
      std::string(wantLine ? "log " : "no log ") + std::string(LogLevelName(level)) + " " + Dump(Json(text));
  if (wantLine) {
    // The text is taken into a value here because match points into the window, and the erase
    // below would leave it pointing at another line or at none.
    const Value found = match ? Value(match->text) : Value(std::move(ofLevel));
    ctx.Expect(match != nullptr, what, Value(text), found);
    // The window goes on after the matched line, so that lines written together
    // can be checked one after another, in order.
    if (match) {
      // With the match at index 2 of 5 lines, 0 to 2 go and 3 and 4 stay. Skipped lines of other
      // levels go as well, so a later check cannot find them.
      window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(matchIndex) + 1);
    } else {
      // After a miss, the next check sees only lines logged from now on.
      window.clear();
    }
  } else {
    // Sees only what the window still holds: lines used up by an earlier expect-log or log are not
    // looked at again.
    ctx.Expect(match == nullptr, what, Value("no such line"), match ? Value(match->text) : Value());
  }
}

// Prints a parent before its children, one line each. A dead object ends its branch, so its
// children are not printed either.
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
  // Added only for templates; ordinary objects print no such field.
  if (o.IsTemplate()) fields.emplace_back("template", Value(true));
  ctx.Print(fields);
  for (const SceneObject* child : o.Children()) PrintTree(ctx, *child);
}

}  // namespace

// Handlers index their required words directly and ask args.size() only about optional ones, so
// the usage text next to each name has to agree with what the handler reads.
void scenario_detail::RegisterBuiltinCommands() {
  AddCommand("level", "PATH", [](ScenarioContext& ctx, ScenarioArgs args) {
    std::filesystem::path file = ctx.ParseText(args[0]);
    // Relative paths start at the data root, not at the working directory; an absolute path is
    // used as written.
    if (file.is_relative()) file = ctx.Options().dataRoot / file;
    // Checked before LoadLevel, so a mistyped path leaves the current world as it is.
    if (!std::filesystem::is_regular_file(file)) throw ScenarioError("no level file " + file.string());
    ctx.GetWorld().LoadLevel(file);
  });

  AddCommand("seed", "N", [](ScenarioContext& ctx, ScenarioArgs args) {
    // The lower bound of 0 makes the cast to unsigned below keep the number as written.
    const auto seed = ctx.ParseInt(args[0], 0, std::numeric_limits<std::int64_t>::max());
    ctx.GetWorld().SetSeed(static_cast<std::uint64_t>(seed));
  });

  AddCommand("prefs", "PATH|:memory:", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.OpenPreferences(ctx.ParseText(args[0]));
  });

  AddCommand("frames", "N [DT]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::int64_t n = ParseFrameCount(ctx, args[0]);
    const float dt = args.size() > 1 ? ParseFrameStep(ctx, args[1], true) : 1.0f / 60.0f;
    World& world = ctx.GetWorld();
    ScenarioFrontEnd* frontEnd = ctx.Options().frontEnd;
    const std::int64_t until = ctx.Options().untilFrame;
    // The limit is tested before each frame against the scene's own frame count, not against i.
    // With a limit of 100 and the scene at frame 95, frames 10 runs five and then throws. A limit
    // of 0 means none.
    for (std::int64_t i = 0; i < n; ++i) {
      if (until > 0 && world.GetScene().GetTime().frameCount >= until)
        throw RunStopped("at frame " + std::to_string(until) + ", as asked");
      // A front end runs the frame in place of the direct call, so a frame is never run twice.
      if (frontEnd)
        frontEnd->Frame(world, dt);
      else
        world.Frame(dt);
    }
  });

  AddCommand("call", "OBJECT[:Component] Operation [ARG...]", [](ScenarioContext& ctx, ScenarioArgs args) {
    std::vector<Value> written;
    // The first two words are the target and the operation; arguments start at the third.
    for (std::size_t i = 2; i < args.size(); ++i) written.push_back(ctx.ParseValue(args[i]));
    SceneValueScope scope(ctx.GetScene(), ctx.Registry(), ctx.GetWorld().GetHost().Find<IAssets>());
    std::string error;
    std::optional<ResolvedCall> call = ResolveCall(args[0], args[1], written, scope, error);
    // Only a failed lookup gets the hint about a missing level. An operation that was found but
    // failed reports its own error.
    if (!call) throw ScenarioError(NotFoundIn(ctx, error));
    Value result;
    if (!InvokeOperation(*call->target, *call->operation, call->arguments, &result, &error))
      throw ScenarioError(error);
    // A null result prints no line, so an operation that returns nothing stays quiet.
    if (!result.IsNull())
      ctx.Print({{"call", Value(ComponentName(*call->target) + "." + args[1])}, {"result", result}});
  });

  AddCommand("click", "OBJECT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ctx.FindObject(args[0]);
    auto* button = object.GetComponent<Button>();
    if (!button) throw ScenarioError(object.Path() + " has no Button");
    // Click() refuses for these same two reasons; checking first says which.
    const char* refused = !button->Interactable()         ? "not interactable"
                          : !button->IsActiveAndEnabled() ? "inactive"
                                                          : nullptr;
    // A refused click is a printed result, not an error, and the script goes on. It is not
    // recorded for replay either.
    if (refused) {
      ctx.Print({{"click", Value(object.Path())}, {"pressed", Value(false)}, {"refused", Value(refused)}});
      return;
    }
    // The recorder is told first, so the click is noted before anything the press sets off.
    if (ReplayRecorder* recorder = ctx.GetWorld().Recorder()) recorder->Click(*button);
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
    // Both refusals come before any write. After them the flag can only be Active, Enabled or
    // None.
    if (m.flag == Flag::ActiveInHierarchy)
      throw ScenarioError(m.name + " is read-only; set OBJECT.active instead");
    if (m.IsTransform()) throw ScenarioError(m.name + " is read-only; move objects with place");
    if (m.flag != Flag::None) {
      auto* b = parsed.As<bool>();
      if (!b) throw ScenarioError(m.name + " takes true or false, got " + args[1]);
      // Any flag but Active is Enabled at this point, and that one comes with a component set.
      if (m.flag == Flag::Active) m.object->SetActive(*b);
      else m.component->SetEnabled(*b);
      return;
    }
    // Private fields can still be read by get and expect; only writing is refused.
    if (m.field->isPrivate) throw ScenarioError(m.name + " is private state; scenarios only read it");
    std::string why;
    // The written value is first brought to the field's type, with why holding the reason on
    // failure. The setter may still turn down a value of the right type, hence the second check.
    auto v = ctx.Convert(*m.field->type, parsed, &why);
    if (!v) throw ScenarioError(m.name + ": " + why);
    if (!m.field->set(*m.component, *v)) throw ScenarioError(m.name + " does not take " + args[1]);
  });

  AddCommand("expect", "OBJECT[:Component].member VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[0]);
    const Value expected = ctx.ParseValue(args[1]);
    // Read once, so the value compared is also the one reported. The member's type goes along for
    // the comparison and for the report.
    const Value found = m.Get();
    ctx.Expect(ScenarioValuesMatch(expected, found, m.Type()), m.name, expected, found, m.Type());
  });

  // TYPE.member: a member of the component type itself.
  auto staticMember = [](ScenarioContext& ctx, std::string_view text) {
    // The last dot splits type from member, so a type name may hold dots: Game.Score.total asks
    // for total of Game.Score.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
      throw ScenarioError("expected Type.member, got " + std::string(text));
    const ComponentType* type = ctx.Registry().Find(text.substr(0, dot));
    if (!type) throw ScenarioError("no component type \"" + std::string(text.substr(0, dot)) + "\"");
    const StaticInfo* info = type->FindStatic(text.substr(dot + 1));
    if (!info) {
      std::string names;
      for (const StaticInfo& s : type->Statics()) names += (names.empty() ? "" : ", ") + s.name;
      throw ScenarioError(type->Name() + " has no static member \"" + std::string(text.substr(dot + 1)) +
                          "\" (static members: " + (names.empty() ? "none" : names) + ")");
    }
    return info;
  };
  AddCommand("get-static", "Type.member", [staticMember](ScenarioContext& ctx, ScenarioArgs args) {
    const StaticInfo* info = staticMember(ctx, args[0]);
    ctx.Print({{"get-static", Value(args[0])}, {"value", WithEnumNames(info->get(), info->type)}});
  });
  AddCommand("expect-static", "Type.member VALUE", [staticMember](ScenarioContext& ctx, ScenarioArgs args) {
    const StaticInfo* info = staticMember(ctx, args[0]);
    const Value expected = ctx.ParseValue(args[1]);
    const Value found = info->get();
    ctx.Expect(ScenarioValuesMatch(expected, found, info->type), args[0], expected, found, info->type);
  });

  // Type.Event: an event the component type raises.
  auto typeEvent = [](ScenarioContext& ctx, std::string_view text) {
    // Split in the same way as for static members, at the last dot.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
      throw ScenarioError("expected Type.Event, got " + std::string(text));
    const ComponentType* type = ctx.Registry().Find(text.substr(0, dot));
    if (!type) throw ScenarioError("no component type \"" + std::string(text.substr(0, dot)) + "\"");
    const EventInfo* info = type->FindEvent(text.substr(dot + 1));
    if (!info) {
      std::string names;
      for (const EventInfo& e : type->Events()) names += (names.empty() ? "" : ", ") + e.name;
      throw ScenarioError(type->Name() + " raises no event \"" + std::string(text.substr(dot + 1)) +
                          "\" (events: " + (names.empty() ? "none" : names) + ")");
    }
    return info;
  };
  AddCommand("record-event", "Type.Event", [typeEvent](ScenarioContext& ctx, ScenarioArgs args) {
    const EventInfo* info = typeEvent(ctx, args[0]);
    // The counter is shared by the context's table and the subscribed callback, so it stays alive
    // as long as either holds it, well past the end of this command.
    auto count = std::make_shared<std::int64_t>(0);
    // Recording the same event again puts a fresh counter at 0 here. The earlier callback goes on
    // adding to its own counter, so nothing is counted twice.
    ctx.Raised()[args[0]] = count;
    info->event->Subscribe(Callback::FromFunction([count] { ++*count; }));
    ctx.Print({{"record-event", Value(args[0])}});
  });
  AddCommand("expect-raised", "Type.Event N", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Found by the text as written, so this line must spell the event just as record-event did.
    const auto it = ctx.Raised().find(args[0]);
    if (it == ctx.Raised().end()) throw ScenarioError("no record-event line listens to " + Echo(args[0]));
    const std::int64_t want = ctx.ParseInt(args[1], 0, 1'000'000'000);
    ctx.Expect(*it->second == want, "raised " + args[0], Value(want), Value(*it->second));
  });

  AddCommand("expect-between", "OBJECT[:Component].member MIN MAX", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[0]);
    const double lo = ctx.ParseNumber(args[1]), hi = ctx.ParseNumber(args[2]);
    // Written as a negation so that a NaN bound, which compares false with everything, is refused
    // too.
    if (!(lo <= hi)) throw ScenarioError("MIN must not be above MAX, got " + args[1] + " and " + args[2]);
    const Value found = m.Get();
    const std::optional<double> n = AsNumber(found);
    if (!n) throw ScenarioError(m.name + " is no number: " + Dump(ToJson(found, m.Type())));
    // Both ends belong to the range: between 1 and 3, a value of 3 passes.
    ctx.Expect(*n >= lo && *n <= hi, m.name + " between", Value(ValueList{Value(lo), Value(hi)}), found, m.Type());
  });

  // Blocks: the runner itself runs the lines between `repeat N` and its `end` N times.
  AddCommand("repeat", "N", [](ScenarioContext&, ScenarioArgs) {});
  AddCommand("end", "", [](ScenarioContext&, ScenarioArgs) {});

  AddCommand("keep", "NAME OBJECT[:Component].member", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Member m = ResolveMember(ctx, args[1]);
    const Value v = m.Get();
    // The value itself is stored, not the member, so later changes in the game do not touch it.
    // Keeping under the same name again replaces it.
    ctx.Kept()[ctx.ParseText(args[0])] = v;
    ctx.Print({{"keep", Value(ctx.ParseText(args[0]))}, {"get", Value(m.name)}, {"value", WithEnumNames(v, m.Type())}});
  });
  // Compares a member now with the value kept under NAME: the same, different, or by how much it grew.
  AddCommand("expect-kept", "NAME same|changed|grew|shrank OBJECT[:Component].member [BY]",
             [](ScenarioContext& ctx, ScenarioArgs args) {
               const std::string name = ctx.ParseText(args[0]);
               const auto it = ctx.Kept().find(name);
               if (it == ctx.Kept().end()) throw ScenarioError("nothing is kept as " + Echo(name));
               const std::string how = args[1];
               const Member m = ResolveMember(ctx, args[2]);
               const Value found = m.Get();
               const Value& kept = it->second;
               bool passed = false;
               // The report shows the kept value as expected, unless BY is given and an exact
               // target can be worked out.
               Value expected = kept;
               if (how == "same") {
                 passed = ScenarioValuesMatch(kept, found, m.Type());
               } else if (how == "changed") {
                 passed = !ScenarioValuesMatch(kept, found, m.Type());
               } else if (how == "grew" || how == "shrank") {
                 const std::optional<double> before = AsNumber(kept), now = AsNumber(found);
                 if (!before || !now) throw ScenarioError(m.name + " or the value kept as " + Echo(name) + " is no number");
                 // One formula serves both directions. For shrank with 10 kept and 7 now, -1 * (7
                 // - 10) is 3, which is above 0 and passes; with BY 3 the target is 10 - 3 = 7.
                 const double sign = how == "grew" ? 1 : -1;
                 if (args.size() > 3) {
                   const double by = ctx.ParseNumber(args[3]);
                   expected = Value(*before + sign * by);
                   passed = ScenarioValuesMatch(expected, Value(*now));
                 } else {
                   // Strictly above 0, so an unchanged value has neither grown nor shrunk.
                   passed = sign * (*now - *before) > 0;
                 }
               } else {
                 throw ScenarioError("expected same, changed, grew or shrank, got " + Echo(how));
               }
               ctx.Expect(passed, m.name + " " + how + " from " + name, expected, found, m.Type());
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
      // The range was tested in the condition above, so the cast loses nothing. A number such as
      // 3000000000 goes to the error below and is not cut to 32 bits.
      prefs.SetInt(key, static_cast<std::int32_t>(*i));
    } else {
      throw ScenarioError("a preference is a 32-bit integer or a \"string\", got " + args[1]);
    }
  });

  AddCommand("prefs-expect", "KEY VALUE|missing", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string key = ctx.ParseText(args[0]);
    const Value found = ReadPreference(ctx.GetWorld().Preferences(), key);
    const std::string what = "prefs " + key;
    // The bare word is tested before ParseValue sees it, and it passes only when the key does not
    // exist.
    if (args[1] == "missing") {
      ctx.Expect(found.IsNull(), what, Value("missing"), found);
      return;
    }
    const Value expected = ctx.ParseValue(args[1]);
    // A missing key reads as null, so a null here would pass as a match; the script has to use the
    // word instead.
    if (expected.IsNull()) throw ScenarioError("write missing for a key that should be absent");
    // Stored values are exact: an int never matches a string, nor 12 a 12.0.
    const bool same = expected.Kind() == found.Kind() && ScenarioValuesMatch(expected, found);
    ctx.Expect(same, what, expected, found.IsNull() ? Value("missing") : found);
  });

  AddCommand("log", "", [](ScenarioContext& ctx, ScenarioArgs) {
    for (const LogLine& l : ctx.LogWindow())
      ctx.Print({{"log", Value(std::string(LogLevelName(l.level)))}, {"text", Value(l.text)}});
    // Printing uses the lines up: an expect-log after this does not see them.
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
    // Reload works on the file of the loaded level, so without one there is nothing to load again.
    if (world.LevelFile().empty()) throw ScenarioError("reload needs a level: write a level line first");
    world.Reload();
  });

  AddCommand("tree", "", [](ScenarioContext& ctx, ScenarioArgs) {
    Scene& scene = ctx.GetScene();
    // Objects in the scene come first, then the templates, which are kept under roots of their
    // own.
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
    // Each element is checked before comparing, so a number in the list is an error of the script
    // and not a mismatch with the children.
    for (const Value& v : *list)
      if (!v.As<std::string>()) throw ScenarioError("NAMES is an array of \"names\", got " + args[1]);
    // Direct children only, and only living ones: an object already destroyed but still listed is
    // left out.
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
    // The sleep timeout prints as a word or a number of seconds, the orientation as the plain
    // number of its enumeration.
    const DeviceState& d = ctx.GetWorld().Device();
    ctx.Print({{"sleepTimeout", Value(SleepTimeoutName(d.sleepTimeout))},
               {"orientation", Value(static_cast<int>(d.orientation))},
               {"screenWidth", Value(d.screenWidth)},
               {"screenHeight", Value(d.screenHeight)}});
  });

  AddCommand("expect-sleep", "never|system|SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string want = ctx.ParseText(args[0]);
    // Compared as text, after the timeout has been turned into the same words the script uses.
    const std::string found = SleepTimeoutName(ctx.GetWorld().Device().sleepTimeout);
    ctx.Expect(want == found, "sleep timeout", Value(want), Value(found));
  });

  AddCommand("set-timescale", "VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Goes through the scene's setter and does not write to its Time directly.
    ctx.GetScene().SetTimeScale(ParseTimeScale(ctx, args[0]));
  });

  AddCommand("expect-timescale", "VALUE", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Parsed as a number whatever its form, so 1 and 1.0 state the same expectation.
    const Value expected(ctx.ParseNumber(args[0]));
    const Value found(ctx.GetScene().GetTime().timeScale);
    ctx.Expect(ScenarioValuesMatch(expected, found), "timeScale", expected, found);
  });
}

}  // namespace seeker
