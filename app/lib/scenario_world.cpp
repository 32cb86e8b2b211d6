// Scenario commands for the search world: walking and looking through the move
// input, taps, placing objects, positions, the navigation agent's path, ray
// casts, the fog, and walking the trail to its bot.

#include <cmath>
#include <string>

#include "app/lib/scenario.h"
#include "app/lib/scenario_parts.h"
#include "host/value_conversion.h"
#include "app/lib/trail_walker.h"
#include "core/components/input.h"
#include "core/components/navigation.h"
#include "core/components/physics.h"
#include "core/components/render.h"
#include "search/bot.h"
#include "search/path_creater.h"

namespace seeker {

namespace {

// The default step of the commands below, half the rate that the window commands use.
constexpr float kFrame = 1.0f / 30.0f;

// Accepts integers and floats alike, so [1, 2.5, 3] is a point. The three reads are chained with
// ||, so the first bad component stops the parse and throws.
Vector3 ParseVector(ScenarioContext& ctx, std::string_view arg) {
  const Value v = ctx.ParseValue(arg);
  const auto* list = v.As<ValueList>();
  std::string why;
  // `why` is filled only when a number does not fit a float. For a wrong kind it stays empty, and
  // the error then shows just the argument.
  auto number = [&why](const Value& e, float& out) {
    std::optional<double> d = scenario_detail::AsNumber(e);
    if (!d || !FitsFloat(*d, why)) return false;
    out = static_cast<float>(*d);
    return true;
  };
  Vector3 out;
  if (!list || list->size() != 3 || !number((*list)[0], out.x) || !number((*list)[1], out.y) ||
      !number((*list)[2], out.z))
    throw ScenarioError("expected a point [x, y, z], got " + scenario_detail::Echo(arg) +
                        (why.empty() ? "" : ": " + why));
  return out;
}

float ParseFloat(ScenarioContext& ctx, std::string_view arg) { return ctx.ParseFloat(arg); }

// Takes "PATH" or "PATH:Type". Without a colon, find gives npos and substr keeps the whole text.
// The part after a colon is ignored: the component looked up is the NavMeshAgent.
NavMeshAgent& AgentOf(ScenarioContext& ctx, std::string_view path) {
  SceneObject& object = ctx.FindObject(path.substr(0, path.find(':')));
  auto* agent = object.GetComponent<NavMeshAgent>();
  if (!agent) throw ScenarioError(object.Path() + " has no NavMeshAgent");
  return *agent;
}

Value Corners(std::span<const Vector3> corners) {
  ValueList list;
  for (const Vector3& c : corners) list.push_back(Value(c));
  return Value(std::move(list));
}

// expect-path compares these words with the script's text, so changing one breaks scripts that
// name it.
const char* StatusName(NavMeshPathStatus s) {
  switch (s) {
    case NavMeshPathStatus::PathComplete: return "PathComplete";
    case NavMeshPathStatus::PathPartial: return "PathPartial";
    default: return "PathInvalid";
  }
}

// A number is used as the bits themselves, so -1 selects all 32 layers. In a list each name sets
// the bit of its value: names with values 0 and 5 give 1 + 32 = 33. An empty list gives 0.
std::uint32_t ParseMask(ScenarioContext& ctx, std::string_view arg) {
  const Value v = ctx.ParseValue(arg);
  if (auto* i = v.As<std::int64_t>()) return static_cast<std::uint32_t>(*i);
  const auto* list = v.As<ValueList>();
  if (!list) throw ScenarioError("LAYERS is a mask (a number) or a list of layer names, got " + std::string(arg));
  std::uint32_t mask = 0;
  for (const Value& e : *list) {
    const auto* name = e.As<std::string>();
    bool known = false;
    // The comma joins both assignments under the one if, so `known` is set only together with a
    // bit.
    for (const EnumName& n : EnumNames<Layer>::names)
      if (name && n.name == *name) mask |= 1u << n.value, known = true;
    // An element that is not a string leaves `name` null, and is described in the error instead.
    if (!known) throw ScenarioError("no layer " + (name ? *name : Describe(e)));
  }
  return mask;
}

// Every object of that name, roots in creation order and each tree depth first.
std::vector<SceneObject*> Named(Scene& scene, std::string_view name, bool activeOnly) {
  std::vector<SceneObject*> matches;
  for (SceneObject* root : scene.Roots()) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      // Filters only what is collected: the children are visited either way, which costs time but
      // adds nothing, as they are inactive in the hierarchy along with their parent.
      if (o->Name() == name && (!activeOnly || o->ActiveInHierarchy())) matches.push_back(o);
      // Pushed in reverse because the stack hands back the last one first. This way the first
      // child and its whole subtree come before the second child.
      for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(*it);
    }
  }
  return matches;
}

// "PATH", or "NAME#K": the K-th (from 0) of the copies that share a name (spawned pickups, bots).
SceneObject& WorldObject(ScenarioContext& ctx, std::string_view path) { return ctx.FindObject(path); }

// Fetched anew for each command and not kept, since the instance may be gone after a level change.
PathCreater& Trail() {
  PathCreater* path = PathCreater::Instance.Get();
  if (!path) throw ScenarioError("no PathCreater has been created (is the level open?)");
  return *path;
}

// Bots in play: those still hidden and those found (their model shows). A bot put away
// (switched off until a later trail needs one) is in neither.
std::pair<int, int> CountBots(Scene& scene) {
  int hidden = 0, found = 0;
  for (Component* c : scene.AllComponents()) {
    auto* bot = dynamic_cast<Bot*>(c);
    // Skips destroyed bots and those switched off, directly or through a parent.
    if (!bot || !bot->IsAlive() || !bot->Owner().ActiveInHierarchy()) continue;
    SceneObject* model = bot->model.Get();
    // A bot without a model counts as hidden, the same as one whose model is switched off.
    if (model && model->ActiveSelf()) ++found;
    else ++hidden;
  }
  return {hidden, found};
}

}  // namespace

// The handlers capture nothing and fetch the world or scene through ctx on each call, so no
// pointer to an object outlives its command. Optional arguments are read only after a look at
// args.size().
void RegisterWorldScenarioCommands() {
  RegisterScenarioCommand("expect-objects", "NAME N", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string name = ctx.ParseText(args[0]);
    // The upper bound keeps the wanted count within int for the cast in the report.
    const auto want = ctx.ParseInt(args[1], 0, 1'000'000);
    const int found = static_cast<int>(Named(ctx.GetScene(), name, true).size());
    ctx.Expect(found == want, "active objects named " + name, Value(static_cast<int>(want)), Value(found));
  });

  RegisterScenarioCommand("trail", "", [](ScenarioContext& ctx, ScenarioArgs) {
    PathCreater& path = Trail();
    ValueList steps;
    // Entries that no longer resolve are left out, so first and last come from steps that still
    // exist. The printed count is the size of path.steps and does include such entries.
    for (const auto& s : path.steps)
      if (s) steps.push_back(Value(s->GetTransform().Position()));
    Bot* bot = HiddenBot(ctx.GetScene());
    ctx.Print({{"trail", Value(path.Owner().Path())},
               {"laid", Value(path.isEndPath)},
               {"steps", Value(static_cast<int>(path.steps.size()))},
               {"first", steps.empty() ? Value() : steps.front()},
               {"last", steps.empty() ? Value() : steps.back()},
               {"bot", bot ? Value(bot->GetTransform().Position()) : Value()}});
  });

  RegisterScenarioCommand("expect-trail", "STEPS [FIRST] [LAST] [TOLERANCE]", [](ScenarioContext& ctx,
                                                                               ScenarioArgs args) {
    PathCreater& path = Trail();
    const auto want = ctx.ParseInt(args[0], 0, 1'000'000);
    const int count = static_cast<int>(path.steps.size());
    // The trail must also be marked as finished. An unfinished one fails even when the count fits,
    // and the report then shows two equal numbers.
    ctx.Expect(path.isEndPath && count == want, "trail steps", Value(static_cast<int>(want)), Value(count));
    const float tolerance = args.size() > 3 ? ParseFloat(ctx, args[3]) : 0.01f;
    // k is both the argument's index and the choice of end: 1 checks the first footstep, 2 the
    // last. Either may be left off, from the right.
    for (std::size_t k = 1; k < 3 && k < args.size(); ++k) {
      const Vector3 p = ParseVector(ctx, args[k]);
      // The count is tested first because front() and back() on an empty list are undefined. With
      // no step the check fails and reports null as found.
      SceneObject* step = count ? (k == 1 ? path.steps.front() : path.steps.back()).Get() : nullptr;
      const Vector3 found = step ? step->GetTransform().Position() : Vector3{NAN, NAN, NAN};
      ctx.Expect(step && Vector3::Distance(p, found) <= tolerance, k == 1 ? "first footstep" : "last footstep",
                 Value(p), step ? Value(found) : Value());
    }
  });

  RegisterScenarioCommand("expect-bots", "HIDDEN FOUND", [](ScenarioContext& ctx, ScenarioArgs args) {
    const auto [hidden, found] = CountBots(ctx.GetScene());
    // Both counts must fit. They are compared as a pair and reported as [hidden, found], so one
    // failure shows both.
    const auto wantHidden = ctx.ParseInt(args[0], 0, 1000), wantFound = ctx.ParseInt(args[1], 0, 1000);
    ctx.Expect(hidden == wantHidden && found == wantFound, "bots hidden, found",
               Value(ValueList{Value(static_cast<int>(wantHidden)), Value(static_cast<int>(wantFound))}),
               Value(ValueList{Value(hidden), Value(found)}));
  });

  RegisterScenarioCommand("expect-bot-at", "[X,Y,Z] TOLERANCE", [](ScenarioContext& ctx, ScenarioArgs args) {
    Bot* bot = HiddenBot(ctx.GetScene());
    const Vector3 want = ParseVector(ctx, args[0]);
    const float tolerance = ParseFloat(ctx, args[1]);
    // NaN only fills the variable when there is no bot; the test on `bot` below fails before the
    // distance is worked out.
    const Vector3 found = bot ? bot->GetTransform().Position() : Vector3{NAN, NAN, NAN};
    ctx.Expect(bot && Vector3::Distance(want, found) <= tolerance, "hidden bot", Value(want),
               bot ? Value(found) : Value());
  });

  RegisterScenarioCommand("move", "X Y SECONDS [DT]", [](ScenarioContext& ctx, ScenarioArgs args) {
    World& world = ctx.GetWorld();
    // Parsed in full before the input is touched, so a bad argument here leaves the world as it
    // was.
    const Vector2 move{ParseFloat(ctx, args[0]), ParseFloat(ctx, args[1])};
    const float dt = args.size() > 3 ? scenario_detail::ParseFrameStep(ctx, args[3], false) : kFrame;
    const std::int64_t n = scenario_detail::FramesFor(ctx, args[2], dt);
    // Held for the whole run of frames and then cleared, or the player would go on walking in the
    // frames of later commands. The frames go straight to the world, not through a window front
    // end.
    world.Input().move = move;
    for (std::int64_t i = 0; i < n; ++i) world.Frame(dt);
    world.Input().move = {};
  });

  RegisterScenarioCommand("look", "DX DY", [](ScenarioContext& ctx, ScenarioArgs args) {
    World& world = ctx.GetWorld();
    world.Input().look = {ParseFloat(ctx, args[0]), ParseFloat(ctx, args[1])};
    // One frame only, so DX and DY are the look input of a single 1/30 second step. To turn for
    // longer, repeat the command.
    world.Frame(kFrame);
  });

  RegisterScenarioCommand("tap", "OBJECT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = WorldObject(ctx, args[0]);
    World& world = ctx.GetWorld();
    Vector2 screen;
    // Aims at the object's transform position, not at the middle of its shape. A point behind the
    // camera has no usable screen position, so it is refused before the bounds are checked.
    if (!WorldToScreen(world, object.GetTransform().Position(), screen))
      throw ScenarioError(object.Path() + " is not in front of the main camera");
    if (screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(world.Device().screenWidth) ||
        screen.y > static_cast<float>(world.Device().screenHeight))
      throw ScenarioError(object.Path() + " is off the screen");
    // What was hit is printed beside the object aimed at, since something else may be in the way.
    // The command itself does not fail then.
    SceneObject* hit = world.Tap(screen);
    ctx.Print({{"tap", Value(object.Path())}, {"screen", Value(screen)}, {"hit", Value(hit)}});
  });

  RegisterScenarioCommand("tap-screen", "X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Vector2 screen{ParseFloat(ctx, args[0]), ParseFloat(ctx, args[1])};
    // Passes the point on without tap's check against the screen's size.
    SceneObject* hit = ctx.GetWorld().Tap(screen);
    ctx.Print({{"tap", Value(screen)}, {"hit", Value(hit)}});
  });

  RegisterScenarioCommand("place", "OBJECT [X,Y,Z]", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Sets the world position and runs no frame, so work done once per frame has not yet seen the
    // move when the next command starts.
    WorldObject(ctx, args[0]).GetTransform().SetPosition(ParseVector(ctx, args[1]));
  });

  RegisterScenarioCommand("position", "OBJECT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = WorldObject(ctx, args[0]);
    ctx.Print({{"position", Value(object.Path())}, {"value", Value(object.GetTransform().Position())}});
  });

  RegisterScenarioCommand("expect-position", "OBJECT [X,Y,Z] TOLERANCE", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = WorldObject(ctx, args[0]);
    const Vector3 expected = ParseVector(ctx, args[1]);
    const float tolerance = ParseFloat(ctx, args[2]);
    const Vector3 found = object.GetTransform().Position();
    // The tolerance is a radius, not a limit per axis: being off by 0.1 on all three axes is a
    // distance of 0.173 and fails a tolerance of 0.15.
    ctx.Expect(Vector3::Distance(expected, found) <= tolerance, "position " + object.Path(), Value(expected),
               Value(found));
  });

  RegisterScenarioCommand("path", "AGENT", [](ScenarioContext& ctx, ScenarioArgs args) {
    NavMeshAgent& agent = AgentOf(ctx, args[0]);
    // Reads the path as the agent holds it now; no frame is run to bring it up to date.
    ctx.Print({{"path", Value(agent.Owner().Path())},
               {"status", Value(StatusName(agent.PathStatus()))},
               {"corners", Corners(agent.Corners())}});
  });

  RegisterScenarioCommand("expect-path", "AGENT STATUS [CORNERS] [TOLERANCE]", [](ScenarioContext& ctx,
                                                                                  ScenarioArgs args) {
    NavMeshAgent& agent = AgentOf(ctx, args[0]);
    const std::string status = ctx.ParseText(args[1]);
    // The status is compared as text, so a misspelt one fails the expectation and is not reported
    // as a bad argument.
    bool passed = status == StatusName(agent.PathStatus());
    Value expected(status);
    if (args.size() > 2) {
      const float tolerance = args.size() > 3 ? ParseFloat(ctx, args[3]) : 0.6f;
      const Value parsed = ctx.ParseValue(args[2]);
      const auto* list = parsed.As<ValueList>();
      if (!list) throw ScenarioError("CORNERS is a list of points [[x, y, z], ...]");
      const auto corners = agent.Corners();
      // Must come before the loop: `passed` is what keeps corners[i] in range when the script
      // lists more points than the path has.
      passed = passed && list->size() == corners.size();
      ValueList want;
      // Goes through the whole list even after a mismatch, so that a malformed point is still an
      // error and the report holds each wanted corner.
      for (std::size_t i = 0; i < list->size(); ++i) {
        // Turns the element back into text so that ParseVector can check it. This relies on
        // Describe writing a list in a form that ParseValue reads.
        const Vector3 p = ParseVector(ctx, Describe((*list)[i]));
        want.push_back(Value(p));
        if (passed && Vector3::Distance(p, corners[i]) > tolerance) passed = false;
      }
      expected = Value(ValueList{Value(status), Value(std::move(want))});
      ctx.Expect(passed, "path " + agent.Owner().Path(), expected,
                 Value(ValueList{Value(StatusName(agent.PathStatus())), Corners(corners)}));
      return;
    }
    ctx.Expect(passed, "path " + agent.Owner().Path(), expected, Value(StatusName(agent.PathStatus())));
  });

  RegisterScenarioCommand("raycast", "[X,Y,Z] [DX,DY,DZ] MAXDISTANCE [LAYERS]", [](ScenarioContext& ctx,
                                                                                   ScenarioArgs args) {
    const Vector3 origin = ParseVector(ctx, args[0]);
    const Vector3 direction = ParseVector(ctx, args[1]);
    const float maxDistance = ParseFloat(ctx, args[2]);
    // The default mask applies only when LAYERS is left off; an empty list is taken as written and
    // selects no layer.
    const std::uint32_t mask = args.size() > 3 ? ParseMask(ctx, args[3]) : kDefaultRaycastLayers;
    RaycastHit hit;
    // `hit` is read only when the cast succeeds, as a miss gives no collider to follow.
    if (ctx.GetWorld().Physics().Raycast(origin, direction, maxDistance, hit, mask)) {
      ctx.Print({{"raycast", Value(true)},
                 {"collider", Value(&hit.collider->Owner())},
                 {"point", Value(hit.point)},
                 {"distance", Value(hit.distance)}});
    } else {
      ctx.Print({{"raycast", Value(false)}});
    }
  });

  RegisterScenarioCommand("expect-raycast", "[X,Y,Z] [DX,DY,DZ] MAXDISTANCE OBJECT|none [LAYERS]",
                          [](ScenarioContext& ctx, ScenarioArgs args) {
                            const Vector3 origin = ParseVector(ctx, args[0]);
                            const Vector3 direction = ParseVector(ctx, args[1]);
                            const float maxDistance = ParseFloat(ctx, args[2]);
                            const std::string want = ctx.ParseText(args[3]);
                            const std::uint32_t mask =
                                args.size() > 4 ? ParseMask(ctx, args[4]) : kDefaultRaycastLayers;
                            RaycastHit hit;
                            const bool any =
                                ctx.GetWorld().Physics().Raycast(origin, direction, maxDistance, hit, mask);
                            // A miss becomes the word none, so hit and miss share one text
                            // comparison. A hit must be written as the full path that Path()
                            // gives; a bare name does not match an object further down the tree.
                            const std::string found = any ? hit.collider->Owner().Path() : "none";
                            ctx.Expect(found == want, "raycast", Value(want), Value(found));
                          });

  RegisterScenarioCommand("fog", "", [](ScenarioContext& ctx, ScenarioArgs) {
    const RenderSettings& fog = ctx.GetWorld().Render();
    const Color& c = fog.fogColor;
    ctx.Print({{"fog", Value(fog.fog)},
               {"color", Value(ValueList{Value(c.r), Value(c.g), Value(c.b), Value(c.a)})},
               {"density", Value(fog.fogDensity)}});
  });

  RegisterScenarioCommand("expect-fog", "[R,G,B,A] DENSITY [TOLERANCE]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Value parsed = ctx.ParseValue(args[0]);
    const auto* list = parsed.As<ValueList>();
    if (!list || list->size() != 4) throw ScenarioError("the colour is [r, g, b, a]");
    const float density = ParseFloat(ctx, args[1]);
    // One tolerance serves the density and the four colour components alike.
    const float tolerance = args.size() > 2 ? ParseFloat(ctx, args[2]) : 1e-3f;
    const RenderSettings& fog = ctx.GetWorld().Render();
    const float found[4] = {fog.fogColor.r, fog.fogColor.g, fog.fogColor.b, fog.fogColor.a};
    bool passed = std::fabs(fog.fogDensity - density) <= tolerance;
    ValueList want, got;
    for (int i = 0; i < 4; ++i) {
      const Value& e = (*list)[static_cast<std::size_t>(i)];
      // Whole numbers count as floats here, so 1 and 1.0 are the same. Anything else becomes NaN,
      // whose comparison is false, so the expectation fails without throwing.
      const float v = e.As<double>() ? static_cast<float>(*e.As<double>())
                                     : e.As<std::int64_t>() ? static_cast<float>(*e.As<std::int64_t>()) : NAN;
      passed = passed && std::fabs(v - found[i]) <= tolerance;
      want.push_back(Value(v));
      got.push_back(Value(found[i]));
    }
    // The density goes last in both lists, so the report reads [r, g, b, a, density].
    want.push_back(Value(density));
    got.push_back(Value(fog.fogDensity));
    ctx.Expect(passed, "fog", Value(std::move(want)), Value(std::move(got)));
  });

  RegisterScenarioCommand("walk-trail", "[SECONDS]", [](ScenarioContext& ctx, ScenarioArgs args) {
    // The limit is in game time: 120 seconds at this step is 3600 frames at most.
    const float seconds = args.empty() ? 120 : ParseFloat(ctx, args[0]);
    const TrailWalkResult r = WalkTrail(ctx.GetWorld(), seconds, kFrame);
    if (r.noBot) throw ScenarioError("walk-trail: no hidden bot to walk to (is a trail laid?)");
    // Running out of time prints "not reached" and does not fail the scenario; only a missing bot
    // throws. A script that needs the bot found can follow with expect-bots.
    ctx.Print({{"walk-trail", Value(r.found ? "found" : "not reached")}, {"seconds", Value(r.seconds)}});
  });
}

}  // namespace seeker
