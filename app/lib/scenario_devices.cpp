// Scenario commands for the phone's gyroscope and the 2D widgets: the gyroscope (present
// or not, its attitude set or turned at a rate), the overlay's recorded lines and its
// buttons, the world rotation of an object, and the state of tweeners and sprite
// animations. The camera's are in scenario_camera.cpp.

#include <cmath>
#include <string>

#include "app/lib/scenario.h"
#include "core/components/widgets.h"
#include "host/gyroscope.h"
#include "host/recording_overlay.h"

namespace seeker {

namespace {

// Goes in two steps: ParseValue reads the word as a script value, then Convert turns that value
// into the reflected type and puts the reason in `why` when it cannot. The result keeps the length
// the script typed. The world rotation commands normalise it themselves, while gyro-attitude hands
// it on as it is.
Quaternion ParseQuaternion(ScenarioContext& ctx, std::string_view arg) {
  std::string why;
  auto v = ctx.Convert(Reflect<Quaternion>::Type(), ctx.ParseValue(arg), &why);
  if (!v) throw ScenarioError("expected a quaternion [x, y, z, w]: " + why);
  return *v->As<Quaternion>();
}

Vector3 ParseVector(ScenarioContext& ctx, std::string_view arg) {
  std::string why;
  auto v = ctx.Convert(Reflect<Vector3>::Type(), ctx.ParseValue(arg), &why);
  if (!v) throw ScenarioError("expected a vector [x, y, z]: " + why);
  return *v->As<Vector3>();
}

// Matches the whole word and its case, so "Present" is refused where "present" is meant. True
// stands for the first word given and false for the second; anything else throws, so a typo cannot
// pass for the "no" case.
bool ParseChoice(std::string_view arg, std::string_view yes, std::string_view no) {
  if (arg == yes) return true;
  if (arg == no) return false;
  throw ScenarioError("expected " + std::string(yes) + " or " + std::string(no) + ", got " + std::string(arg));
}

// Just the texts, in overlay order. expect-overlay-count gives this list as its found value, so
// that a wrong count shows which elements were there.
Value Elements(const RecordingOverlay& overlay) {
  ValueList list;
  for (const auto& e : overlay.Elements()) list.push_back(Value(e.text));
  return Value(std::move(list));
}

// Takes both ways of naming a component. A reference with a colon names the component itself,
// which must then be of `type`; one without names an object, whose component of that type is
// looked up. Either way what comes back is of `type` or the call throws. The static_casts in
// expect-tween and expect-animation rest on this, so the type passed here and the type cast to
// must stay the same.
Component& Typed(ScenarioContext& ctx, std::string_view reference, const ComponentType& type) {
  if (reference.find(':') != std::string_view::npos) {
    Component& c = ctx.FindComponent(reference);
    if (!c.GetType().IsA(type)) throw ScenarioError(std::string(reference) + " is not a " + type.Name());
    return c;
  }
  SceneObject& o = ctx.FindObject(reference);
  Component* c = ScenarioContext::ComponentOfType(o, type);
  if (!c) throw ScenarioError(o.Path() + " has no " + type.Name());
  return *c;
}

}  // namespace

void RegisterDevicesScenarioCommands() {
  // ------------------------------------------------------------ gyroscope
  RegisterScenarioCommand("gyro", "present|absent", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.GetWorld().Gyroscope().SetSupported(ParseChoice(args[0], "present", "absent"));
  });
  RegisterScenarioCommand("gyro-attitude", "QUATERNION", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.GetWorld().Gyroscope().SetAttitude(ParseQuaternion(ctx, args[0]));
  });
  RegisterScenarioCommand("gyro-turn", "AXIS DEGREES_PER_SECOND", [](ScenarioContext& ctx, ScenarioArgs args) {
    ctx.GetWorld().Gyroscope().SetTurn(ParseVector(ctx, args[0]), ctx.ParseFloat(args[1]));
  });
  RegisterScenarioCommand("gyro-state", "", [](ScenarioContext& ctx, ScenarioArgs) {
    ScriptedGyroscope& g = ctx.GetWorld().Gyroscope();
    ctx.Print({{"gyro", Value(g.IsSupported() ? "present" : "absent")},
               {"enabled", Value(g.Enabled())},
               {"attitude", Value(g.Attitude())},
               {"phone", Value(g.PhoneAttitude())}});
  });
  RegisterScenarioCommand("expect-gyro-enabled", "true|false", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Read before the gyroscope is asked, so that a misspelt word is an error in the script and
    // not a failed expectation.
    bool want = ParseChoice(args[0], "true", "false");
    bool found = ctx.GetWorld().Gyroscope().Enabled();
    ctx.Expect(want == found, "gyroscope enabled", Value(want), Value(found));
  });

  // ------------------------------------------------------------ rotations
  RegisterScenarioCommand("set-world-rotation", "OBJECT QUATERNION", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Normalised because a script may type a quaternion of any length: [0, 0, 0, 2] is set as [0,
    // 0, 0, 1].
    ctx.FindObject(args[0]).GetTransform().SetRotation(ParseQuaternion(ctx, args[1]).Normalized());
  });
  RegisterScenarioCommand("expect-world-rotation", "OBJECT QUATERNION [DEGREES]",
                          [](ScenarioContext& ctx, ScenarioArgs args) {
                            SceneObject& o = ctx.FindObject(args[0]);
                            // The same normalising as in set-world-rotation, so a quaternion typed
                            // alike in both commands stands for the same rotation.
                            Quaternion want = ParseQuaternion(ctx, args[1]).Normalized();
                            // In degrees. Without the third argument an object 0.3 degrees off
                            // fails; with a third argument of 0.5 it passes.
                            double tolerance = args.size() > 2 ? ctx.ParseNumber(args[2]) : 0.01;
                            Quaternion found = o.GetTransform().Rotation();
                            // One angle is compared instead of four components, so the tolerance
                            // has a plain meaning and the message can tell how far off the object
                            // is. Should the angle come out as NaN, the `<=` below is false and
                            // the expectation fails.
                            float angle = Quaternion::Angle(want, found);
                            ctx.Expect(angle <= tolerance, "rotation " + o.Path() + " (off by " +
                                                               std::to_string(angle) + " degrees)",
                                       Value(want), Value(found));
                          });

  // ------------------------------------------------------------ overlay
  RegisterScenarioCommand("overlay", "", [](ScenarioContext& ctx, ScenarioArgs) {
    const RecordingOverlay& overlay = ctx.GetWorld().OverlayRecord();
    for (const auto& e : overlay.Elements()) {
      // Height is printed for buttons alone. The lines come out in the order expect-overlay counts
      // in: the first one printed is its element 1.
      if (e.isButton)
        ctx.Print({{"overlay", Value("button")}, {"text", Value(e.text)}, {"height", Value(e.height)}});
      else
        ctx.Print({{"overlay", Value("line")}, {"text", Value(e.text)}});
    }
  });
  RegisterScenarioCommand("expect-overlay", "N TEXT", [](ScenarioContext& ctx, ScenarioArgs args) {
    const RecordingOverlay& overlay = ctx.GetWorld().OverlayRecord();
    // Counted from 1, and 0 is refused, so `n - 1` below cannot wrap around.
    const auto n = ctx.ParseInt(args[0], 1, 1000);
    const std::string want = ctx.ParseText(args[1]);
    auto elements = overlay.Elements();
    // Past the end, `found` is an empty Value: with 3 elements, N = 4 reads nothing from the list
    // and ends as a failed expectation, not as an error of the script.
    Value found = static_cast<std::size_t>(n) <= elements.size() ? Value(elements[n - 1].text) : Value();
    // As gives a null pointer for the empty Value, so it has to be tested before the text behind
    // it is compared.
    ctx.Expect(found.As<std::string>() && *found.As<std::string>() == want,
               "overlay element " + std::to_string(n), Value(want), found);
  });
  RegisterScenarioCommand("expect-overlay-count", "N", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Unlike expect-overlay, 0 is allowed here: a script can expect an overlay with nothing on it.
    const auto n = ctx.ParseInt(args[0], 0, 1000);
    const RecordingOverlay& overlay = ctx.GetWorld().OverlayRecord();
    // The size is made signed to compare with `n`. What was expected is shown as a number, what
    // was found as the texts.
    ctx.Expect(static_cast<std::int64_t>(overlay.Elements().size()) == n, "overlay elements", Value(n),
               Elements(overlay));
  });
  RegisterScenarioCommand("overlay-press", "TEXT", [](ScenarioContext& ctx, ScenarioArgs args) {
    World& world = ctx.GetWorld();
    const std::string prefix = ctx.ParseText(args[0]);
    // The press is queued first and takes effect in the draw that follows, so LastPressHit can be
    // asked only after DrawOverlay. With the two calls swapped, the draw would run without the
    // press.
    world.OverlayRecord().QueuePress(prefix);
    world.DrawOverlay();
    if (!world.OverlayRecord().LastPressHit())
      throw ScenarioError("the overlay has no button starting with \"" + prefix + "\"");
    // Drawn again, as the screen repaints: the overlay now shows what the press changed.
    world.DrawOverlay();
    // Reached only after a hit. It prints the prefix the script gave, which may be shorter than
    // the button's text.
    ctx.Print({{"overlay-press", Value(prefix)}});
  });

  // ------------------------------------------------------------ widgets
  RegisterScenarioCommand("expect-tween", "OBJECT[:Type] playing|stopped [FACTOR]",
                          [](ScenarioContext& ctx, ScenarioArgs args) {
                            // The cast needs no check of its own: Typed has thrown already if the
                            // component is not a Tweener.
                            auto& tween = static_cast<Tweener&>(Typed(ctx, args[0], Tweener::StaticType()));
                            bool playing = ParseChoice(args[1], "playing", "stopped");
                            ctx.Expect(tween.IsPlaying() == playing, "tween " + tween.Owner().Path(),
                                       Value(args[1]), Value(tween.IsPlaying() ? "playing" : "stopped"));
                            // The factor is an expectation of its own, made after the one on the
                            // state, so one line with a FACTOR makes two checks.
                            if (args.size() > 2) {
                              Value want = ctx.ParseValue(args[2]);
                              ctx.Expect(ScenarioValuesMatch(want, Value(tween.Factor())),
                                         "tween factor " + tween.Owner().Path(), want, Value(tween.Factor()));
                            }
                          });
  RegisterScenarioCommand("expect-animation", "OBJECT[:Type] playing|stopped [FRAME]",
                          [](ScenarioContext& ctx, ScenarioArgs args) {
                            auto& anim =
                                static_cast<SpriteAnimation&>(Typed(ctx, args[0], SpriteAnimation::StaticType()));
                            bool playing = ParseChoice(args[1], "playing", "stopped");
                            ctx.Expect(anim.IsPlaying() == playing, "animation " + anim.Owner().Path(),
                                       Value(args[1]), Value(anim.IsPlaying() ? "playing" : "stopped"));
                            if (args.size() > 2) {
                              // Frames are whole numbers and are compared exactly, where the
                              // tween's factor goes through ScenarioValuesMatch.
                              auto frame = ctx.ParseInt(args[2], 0, 100000);
                              ctx.Expect(anim.Frame() == frame, "animation frame " + anim.Owner().Path(),
                                         Value(frame), Value(anim.Frame()));
                            }
                          });
}

}  // namespace seeker
